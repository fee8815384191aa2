#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/RuntimeSystem.h"

namespace Engine {

// The persistent key-value store of integers, floats and strings, kept in an SQLite database in
// the data folder.
//
// Values live in memory; Set/Delete change only memory, and Save commits every change since the
// last save in one transaction (synchronous, journaled): a process killed at any moment reopens
// with exactly the state of its last completed Save. Changes never saved are lost at exit.
//
// One running game per data folder: the store holds an exclusive lock on a file beside the
// database for its whole life, and a second game opening the same folder gets
// PreferenceStoreInUseError instead of a shared, corrupted store.
//
// A database that SQLite cannot read is moved aside (renamed with a ".damaged-<time>" suffix)
// with a warning, and a fresh, empty store takes its place; WasReset() then tells the game to
// let the player know, once.
//
// A read of a key that holds another kind of value gives the default, as does a missing key.
class PreferenceStore : public RuntimeSystem {
public:
    static constexpr const char* DefaultFileName = "preferences.sqlite3";

    // Opens (creating when missing) the store in `dataFolder`, which is created when missing.
    // Throws PreferenceStoreInUseError, or PlatformError when the folder or database cannot
    // be used at all.
    explicit PreferenceStore(const std::filesystem::path& dataFolder, std::string fileName = DefaultFileName);
    ~PreferenceStore() override;
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    bool HasKey(std::string_view key) const;
    // Every key, in byte order.
    std::vector<std::string> Keys() const;

    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Commits every change since the last save. False (with the error logged) when the disk
    // refused it; the changes then stay pending and the next Save tries again. Inside a batch
    // the save waits for the batch's commit (and says true).
    bool Save();

    // Writes that belong together (a reward's coins and its exp): while a batch is open, Save
    // only waits, and the outermost batch's Commit saves every change in one transaction, so
    // the disk holds all of them or none. A batch that ends without Commit (an exception
    // between its writes) puts every value back as it was when the outermost batch began, so
    // no later save can store half of it. Batches nest; only the outermost one commits.
    class Batch {
    public:
        explicit Batch(PreferenceStore& store);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        // Saves (outermost batch) and ends the batch; false when the disk refused the save (the
        // changes then stay pending, as with Save).
        bool Commit();

    private:
        PreferenceStore& store;
        bool open = true;
    };
    bool HasUnsavedChanges() const { return clearAllPending || !dirtyKeys.empty(); }

    // True when this open found a damaged database and started afresh.
    bool WasReset() const { return wasReset; }
    // Where the damaged database was moved (empty when nothing was reset).
    const std::filesystem::path& DamagedFilePath() const { return damagedFile; }
    const std::filesystem::path& DatabasePath() const { return databasePath; }

private:
    using Value = std::variant<int32_t, float, std::string>;
    struct Database;

    void OpenOrReset();
    void LoadAll();
    void MoveDamagedAside(const std::string& reason);
    void MarkDirty(std::string_view key);

    std::filesystem::path databasePath;
    std::filesystem::path lockPath;
    int lockFd = -1;
    std::unique_ptr<Database> database;
    std::map<std::string, Value, std::less<>> values;
    std::set<std::string, std::less<>> dirtyKeys;
    bool clearAllPending = false;
    // The open batches, and the state the outermost one began from.
    int batchDepth = 0;
    bool batchAbandoned = false;
    std::map<std::string, Value, std::less<>> batchValues;
    std::set<std::string, std::less<>> batchDirtyKeys;
    bool batchClearAllPending = false;
    bool saveFailing = false;  // a failure is logged once, until a save succeeds again
    bool wasReset = false;
    std::filesystem::path damagedFile;
};

}  // namespace Engine
