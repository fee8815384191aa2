/*
 * Holds typed values in a map and writes the changed ones to an SQLite table. The constructor
 * takes the file lock, opens and checks the database and loads its rows; from then on getters read
 * only the map, while setters change it and note the key in `dirtyKeys`. Save writes a pending
 * clear and then those keys in one transaction. A Batch holds Save back through `batchDepth` and
 * keeps a copy of the state to restore. Nothing here takes a mutex, so calls on one store must not
 * overlap between threads.
 */
#include "engine/platform/PreferenceStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <ctime>
#include <limits>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/PlatformError.h"
#include "engine/platform/PreferenceStoreInUseError.h"

namespace Engine {

namespace {

// Stored kinds; the numbers are in players' files and must never change.
constexpr int KindInt = 0;
constexpr int KindFloat = 1;
constexpr int KindString = 2;

// SQLite stores a NaN as NULL; this text stands for it instead.
constexpr std::string_view NaNText = "NaN";

// The database said its file is not a readable database: the only case in which the player's
// store is set aside. Anything else (disk full, no permission) is reported, not "repaired".
class DamagedDatabase : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// When a failure happens: while the file is opened and read in (its header, schema and rows
// are all it has to go on), or later, in use.
enum class Stage { Opening, InUse };

// An extended code carries its primary code in the low byte: SQLITE_CORRUPT_VTAB is 267, and 267 &
// 0xff gives 11, SQLITE_CORRUPT.
bool IsDamageCode(int code, Stage stage) {
    const int primary = code & 0xff;
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) return true;
    // Our statements are fixed and sound, so a plain SQL error while the file is read in comes
    // from its content: a header SQLite does not know ("unsupported file format"), a table of
    // another shape. Failures of the disk have codes of their own (I/O, permission, full).
    return stage == Stage::Opening && primary == SQLITE_ERROR;
}

// The exception type chosen here decides what OpenOrReset does: DamagedDatabase makes it start
// afresh, PlatformError passes through to the caller. `db` must still be open, as the message is
// read from it.
[[noreturn]] void Throw(sqlite3* db, int code, const std::string& what, Stage stage = Stage::InUse) {
    const std::string message = what + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
    if (IsDamageCode(code, stage)) throw DamagedDatabase(message);
    throw PlatformError(message);
}

// Owns one prepared statement. It must be destroyed before its connection is closed, and it cannot
// be copied because two owners would finalize the same handle.
class Statement {
public:
    Statement(sqlite3* db, const char* sql, Stage stage = Stage::InUse) {
        const int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        if (rc != SQLITE_OK) Throw(db, rc, std::string("cannot prepare '") + sql + "'", stage);
    }
    ~Statement() { sqlite3_finalize(statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* Get() const { return statement; }
    // Runs a statement that returns no rows; resets it for the next use.
    int Run() {
        // The result is taken first, then the statement is reset, since SQLite refuses new
        // bindings on one that has been stepped and not reset. Clearing the bindings also drops
        // the pointers that Save binds without a copy. A returned row counts as a failure, because
        // only SQLITE_DONE becomes SQLITE_OK.
        const int rc = sqlite3_step(statement);
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

private:
    sqlite3_stmt* statement = nullptr;
};

void Exec(sqlite3* db, const char* sql, Stage stage = Stage::InUse) {
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        // SQLite allocated `error`, so its text is copied before sqlite3_free, which also accepts
        // null.
        const std::string message = std::string(sql) + ": " + (error ? error : sqlite3_errstr(rc));
        sqlite3_free(error);
        if (IsDamageCode(rc, stage)) throw DamagedDatabase(message);
        throw PlatformError(message);
    }
}

// Eight digits, a dash and six digits make 15 characters, well within the buffer. Two calls in the
// same second give the same stamp, which is why MoveDamagedAside still looks for a free name.
std::string LocalStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

}  // namespace

// The connection with the statements Save uses. The constructor only opens the file; the
// statements stay null until Prepare has succeeded.
struct PreferenceStore::Database {
    sqlite3* db = nullptr;
    std::unique_ptr<Statement> upsert, remove, removeAll, begin, commit, rollback;

    explicit Database(const std::filesystem::path& path) {
        // NOMUTEX means SQLite does not serialize calls on this connection; the callers have to.
        const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                       nullptr);
        if (rc != SQLITE_OK) {
            // SQLite usually hands out a connection even when the open fails, and it holds the
            // error text. The message is therefore built before the close, and the close is done
            // here because a throwing constructor never reaches the destructor.
            const std::string message = "cannot open the preference store '" + path.string() + "': " +
                                        (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
            sqlite3_close(db);
            db = nullptr;
            if (IsDamageCode(rc, Stage::InUse)) throw DamagedDatabase(message);
            throw PlatformError(message);
        }
        // From here on result codes are the extended ones, so the number Save logs is more
        // precise; IsDamageCode masks them back.
        sqlite3_extended_result_codes(db, 1);
    }
    ~Database() {
        // sqlite3_close refuses a connection that still has unfinalized statements, and members
        // would be destroyed only after this body, so they are released by hand first.
        upsert.reset();
        remove.reset();
        removeAll.reset();
        begin.reset();
        commit.reset();
        rollback.reset();
        sqlite3_close(db);
    }

    // Settings that make a finished COMMIT durable (the write-ahead log is flushed to disk on
    // every commit), a check that the file is sound, and the table.
    void Prepare() {
        Exec(db, "PRAGMA journal_mode=WAL", Stage::Opening);
        Exec(db, "PRAGMA synchronous=FULL", Stage::Opening);
        sqlite3_stmt* check = nullptr;
        int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
        if (rc != SQLITE_OK) Throw(db, rc, "cannot check the preference store", Stage::Opening);
        std::string verdict;
        // A sound file yields the single row "ok", a damaged one a row for each problem. The first
        // row is kept for the message, and the loop still runs to the end to learn the final
        // result code.
        while ((rc = sqlite3_step(check)) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
            if (verdict.empty() && text) verdict = text;
        }
        // Finalized before either throw below, or the open statement would keep the connection
        // from closing.
        sqlite3_finalize(check);
        if (rc != SQLITE_DONE) Throw(db, rc, "cannot check the preference store", Stage::Opening);
        if (verdict != "ok") throw DamagedDatabase("integrity check failed: " + verdict);
        // `value` has no declared type, so SQLite keeps each value in the form it was bound, which
        // LoadAll checks against `kind`. The table must exist before the statements below are
        // prepared, since preparing resolves its name.
        Exec(db,
             "CREATE TABLE IF NOT EXISTS preferences("
             "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID",
             Stage::Opening);
        upsert = std::make_unique<Statement>(db, "INSERT OR REPLACE INTO preferences(key, kind, value) VALUES(?1, ?2, ?3)",
                                             Stage::Opening);
        remove = std::make_unique<Statement>(db, "DELETE FROM preferences WHERE key = ?1", Stage::Opening);
        removeAll = std::make_unique<Statement>(db, "DELETE FROM preferences", Stage::Opening);
        // IMMEDIATE takes the write lock at once, so a lock conflict shows up at "begin" and not
        // halfway through the writes.
        begin = std::make_unique<Statement>(db, "BEGIN IMMEDIATE", Stage::Opening);
        commit = std::make_unique<Statement>(db, "COMMIT", Stage::Opening);
        rollback = std::make_unique<Statement>(db, "ROLLBACK", Stage::Opening);
    }
};

PreferenceStore::PreferenceStore(const std::filesystem::path& dataFolder, std::string fileName) {
    DataFolder folder(dataFolder);
    databasePath = folder.PathOf(fileName);
    lockPath = folder.PathOf(fileName + ".lock");
    // Comes before the open below, which can create the lock file but not its folder.
    folder.EnsureCreated();

    // The lock is on a file of its own because the database file may be renamed by
    // MoveDamagedAside. O_CLOEXEC keeps a program started by the game from inheriting the
    // descriptor, which would hold the lock after this store is gone.
    lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd < 0)
        throw PlatformError("cannot open the lock file '" + lockPath.string() + "': " + std::system_category().message(errno));
    if (::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        // Saved at once, as close may overwrite errno.
        const int error = errno;
        ::close(lockFd);
        lockFd = -1;
        if (error == EWOULDBLOCK)
            throw PreferenceStoreInUseError("the saved data in '" + dataFolder.string() +
                                            "' is in use by another running game; close it and start again");
        throw PlatformError("cannot lock '" + lockPath.string() + "': " + std::system_category().message(error));
    }
    // The destructor does not run when the constructor throws, so the database and the lock are
    // released here, in the same order as there.
    try {
        OpenOrReset();
    } catch (...) {
        database.reset();
        ::close(lockFd);
        lockFd = -1;
        throw;
    }
}

PreferenceStore::~PreferenceStore() {
    // The database is closed while the lock is still held, so another game cannot open it before
    // this one has finished with it.
    database.reset();
    if (lockFd >= 0) ::close(lockFd);  // releases the lock
}

// Tries at most twice. Only DamagedDatabase leads to the second try; a PlatformError from the
// first leaves the file where it is.
void PreferenceStore::OpenOrReset() {
    try {
        database = std::make_unique<Database>(databasePath);
        database->Prepare();
        LoadAll();
        return;
    } catch (const DamagedDatabase& e) {
        // The connection must be closed before its file is renamed, and LoadAll may have read some
        // rows before it met the damage.
        database.reset();
        values.clear();
        MoveDamagedAside(e.what());
    }
    // A fresh store in place of the damaged one; failing again is not a damage we can repair.
    try {
        database = std::make_unique<Database>(databasePath);
        database->Prepare();
        LoadAll();
    } catch (const DamagedDatabase& e) {
        // DamagedDatabase is known only inside this source file, so callers get the public type.
        throw PlatformError(std::string("cannot create a fresh preference store: ") + e.what());
    }
}

// Expects `values` to be empty, since emplace does not replace an entry that is already there.
void PreferenceStore::LoadAll() {
    Statement select(database->db, "SELECT key, kind, value FROM preferences", Stage::Opening);
    int rc;
    size_t skipped = 0;
    while ((rc = sqlite3_step(select.Get())) == SQLITE_ROW) {
        sqlite3_stmt* s = select.Get();
        const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        // The length comes from SQLite and not from a terminator, so a key with a zero byte inside
        // survives; the order matters too, as the text is fetched before its size.
        std::string key(keyText ? keyText : "", static_cast<size_t>(sqlite3_column_bytes(s, 0)));
        const int kind = sqlite3_column_int(s, 1);
        const int type = sqlite3_column_type(s, 2);
        if (kind == KindInt && type == SQLITE_INTEGER) {
            const sqlite3_int64 v = sqlite3_column_int64(s, 2);
            // An integer outside 32 bits, such as 2147483648, is not cut down but falls through to
            // the skipped rows.
            if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()) {
                values.emplace(std::move(key), static_cast<int32_t>(v));
                continue;
            }
        } else if (kind == KindFloat && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
            // Save stores a float as a double, which holds every float exactly, so narrowing it
            // gives the same value back.
            values.emplace(std::move(key), static_cast<float>(sqlite3_column_double(s, 2)));
            continue;
        } else if (kind == KindFloat && type == SQLITE_TEXT &&
                   std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(s, 2))) == NaNText) {
            values.emplace(std::move(key), std::numeric_limits<float>::quiet_NaN());
            continue;
        } else if (kind == KindString && (type == SQLITE_TEXT || type == SQLITE_BLOB)) {
            // For a zero-length blob SQLite returns null, which becomes an empty string.
            const auto* text = static_cast<const char*>(sqlite3_column_blob(s, 2));
            values.emplace(std::move(key), std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(s, 2))));
            continue;
        }
        // Reached only by rows that no branch above accepted, as each of those ends in `continue`.
        ++skipped;
    }
    if (rc != SQLITE_DONE) Throw(database->db, rc, "cannot read the preference store", Stage::Opening);
    // A row we cannot read (written by a newer build, or edited by hand) is left alone on
    // disk: resetting the whole store for it would cost the player everything else.
    if (skipped > 0)
        Debug::LogWarning("the preference store holds " + std::to_string(skipped) +
                          " value(s) of an unknown form; they read as their defaults");
}

// Call only with the database closed. It throws before anything is changed when the main file
// cannot be renamed; failures on the two side files are ignored, as those files may not exist.
void PreferenceStore::MoveDamagedAside(const std::string& reason) {
    const std::string base = databasePath.string() + ".damaged-" + LocalStamp();
    std::filesystem::path target = base;
    // With the plain name taken the next tries end in "-2", then "-3", so an earlier damaged file
    // is not overwritten.
    for (int n = 2; std::filesystem::exists(target); ++n) target = base + "-" + std::to_string(n);
    std::error_code ec;
    std::filesystem::rename(databasePath, target, ec);
    if (ec) throw PlatformError("the preference store is damaged and cannot be moved aside: " + ec.message());
    // Its log belongs to the damaged file, never to the fresh one.
    std::filesystem::rename(databasePath.string() + "-wal", target.string() + "-wal", ec);
    // SQLite rebuilds this index from the log, so it is deleted and not kept.
    std::filesystem::remove(databasePath.string() + "-shm", ec);
    damagedFile = target;
    wasReset = true;
    Debug::LogWarning("the preference store was damaged (" + reason + "); it was moved to '" + target.string() +
                      "' and a fresh store was started");
}

int PreferenceStore::GetInt(std::string_view key, int defaultValue) const {
    const auto it = values.find(key);
    if (it == values.end()) return defaultValue;
    // There is no conversion between kinds: a key set with SetFloat to 5 gives the default here.
    const auto* v = std::get_if<int32_t>(&it->second);
    return v ? *v : defaultValue;
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
    const auto it = values.find(key);
    if (it == values.end()) return defaultValue;
    const auto* v = std::get_if<float>(&it->second);
    return v ? *v : defaultValue;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const auto it = values.find(key);
    if (it == values.end()) return std::string(defaultValue);
    const auto* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string(defaultValue);
}

// True for a value of any kind, so a getter of another kind can still return its default.
bool PreferenceStore::HasKey(std::string_view key) const { return values.find(key) != values.end(); }

std::vector<std::string> PreferenceStore::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(values.size());
    for (const auto& [key, value] : values) keys.push_back(key);
    return keys;
}

// Only the key is noted. Save looks up the value at that time, so a key set three times is written
// once, and one set and then deleted becomes a delete.
void PreferenceStore::MarkDirty(std::string_view key) {
    if (dirtyKeys.find(key) == dirtyKeys.end()) dirtyKeys.emplace(key);
}

void PreferenceStore::SetInt(std::string_view key, int value) {
    // Assigning replaces the kind as well, so a key that held a string holds an integer
    // afterwards. The key is marked even when the value stays the same.
    if (auto it = values.find(key); it != values.end())
        it->second = static_cast<int32_t>(value);
    else
        values.emplace(std::string(key), static_cast<int32_t>(value));
    MarkDirty(key);
}

void PreferenceStore::SetFloat(std::string_view key, float value) {
    if (auto it = values.find(key); it != values.end())
        it->second = value;
    else
        values.emplace(std::string(key), value);
    MarkDirty(key);
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
    if (auto it = values.find(key); it != values.end())
        it->second = std::string(value);
    else
        values.emplace(std::string(key), std::string(value));
    MarkDirty(key);
}

void PreferenceStore::DeleteKey(std::string_view key) {
    // A missing key is not marked, so deleting it causes no write.
    if (auto it = values.find(key); it != values.end()) {
        values.erase(it);
        MarkDirty(key);
    }
}

// The earlier marks are covered by the full delete. Keys set after this call are marked again, and
// Save writes them after the delete.
void PreferenceStore::DeleteAll() {
    values.clear();
    dirtyKeys.clear();
    clearAllPending = true;
}

PreferenceStore::Batch::Batch(PreferenceStore& store) : store(store) {
    // Only the step from depth 0 to 1 takes the copy. It includes changes made before the batch
    // and not yet saved, so putting it back keeps those pending.
    if (store.batchDepth++ > 0) return;
    store.batchAbandoned = false;
    store.batchValues = store.values;
    store.batchDirtyKeys = store.dirtyKeys;
    store.batchClearAllPending = store.clearAllPending;
}

PreferenceStore::Batch::~Batch() {
    if (!open) return;
    // Left without a commit: nothing of the batch may be saved later, not even by an outer one.
    store.batchAbandoned = true;
    // An inner batch, say going from depth 2 to 1, only leaves the abandoned flag; the restore
    // waits for the outermost destructor.
    if (--store.batchDepth > 0) return;
    store.values = std::move(store.batchValues);
    store.dirtyKeys = std::move(store.batchDirtyKeys);
    store.clearAllPending = store.batchClearAllPending;
    // A moved-from container has an unspecified content, so both are emptied explicitly.
    store.batchValues.clear();
    store.batchDirtyKeys.clear();
    Debug::LogWarning("changes to the preference store that belong together were interrupted; none of them is kept");
}

bool PreferenceStore::Batch::Commit() {
    if (!open) return false;
    // An inner commit closes its own level and writes nothing; true here does not yet mean the
    // changes are on disk.
    if (store.batchDepth > 1) {
        open = false;
        --store.batchDepth;
        return true;
    }
    if (store.batchAbandoned) return false;  // the destructor puts the values back
    open = false;
    // Must be zero before Save, which otherwise returns at once without writing. The copies go
    // too, so after a failed save the new values stay in memory.
    store.batchDepth = 0;
    store.batchValues.clear();
    store.batchDirtyKeys.clear();
    return store.Save();
}

bool PreferenceStore::Save() {
    if (batchDepth > 0) return true;
    if (!HasUnsavedChanges()) return true;
    Database& d = *database;
    auto fail = [&](int rc, const char* step) {
        // The error text is read before the rollback, which would replace it.
        const std::string message = std::string("cannot save the preference store (") + step +
                                    "): " + sqlite3_errmsg(d.db) + " [" + std::to_string(rc) + "]";
        // Autocommit is on when no transaction is open: BEGIN itself failed, or SQLite has already
        // rolled back on its own, as it may on a full disk. ROLLBACK would then be an error.
        if (!sqlite3_get_autocommit(d.db)) d.rollback->Run();
        if (!saveFailing) Debug::LogError(message + "; the changes are kept and saved with the next save");
        saveFailing = true;
        return false;
    };
    if (const int rc = d.begin->Run(); rc != SQLITE_OK) return fail(rc, "begin");
    // Must come before the keys below, or it would delete the rows just written.
    if (clearAllPending)
        if (const int rc = d.removeAll->Run(); rc != SQLITE_OK) return fail(rc, "delete all");
    for (const std::string& key : dirtyKeys) {
        sqlite3_stmt* s;
        int rc;
        const auto it = values.find(key);
        // A marked key without a value was deleted in memory. If it was never saved, the DELETE
        // simply matches no row.
        if (it == values.end()) {
            s = d.remove->Get();
            // SQLITE_STATIC makes no copy; the key stays alive in `dirtyKeys` until Run has
            // stepped the statement and cleared the binding.
            sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            rc = d.remove->Run();
        } else {
            s = d.upsert->Get();
            sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            if (const auto* i = std::get_if<int32_t>(&it->second)) {
                sqlite3_bind_int(s, 2, KindInt);
                sqlite3_bind_int64(s, 3, *i);
            } else if (const auto* f = std::get_if<float>(&it->second)) {
                sqlite3_bind_int(s, 2, KindFloat);
                if (std::isnan(*f))
                    sqlite3_bind_text(s, 3, NaNText.data(), static_cast<int>(NaNText.size()), SQLITE_STATIC);
                else
                    sqlite3_bind_double(s, 3, static_cast<double>(*f));
            } else {
                const auto& text = std::get<std::string>(it->second);
                sqlite3_bind_int(s, 2, KindString);
                sqlite3_bind_text(s, 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
            }
            rc = d.upsert->Run();
        }
        if (rc != SQLITE_OK) return fail(rc, "write");
    }
    if (const int rc = d.commit->Run(); rc != SQLITE_OK) return fail(rc, "commit");
    // The marks go only after COMMIT succeeded; on every failure above they remain, so the next
    // Save writes the full set again.
    dirtyKeys.clear();
    clearAllPending = false;
    if (saveFailing) Debug::Log("the preference store is saved again");
    saveFailing = false;
    return true;
}

}  // namespace Engine
