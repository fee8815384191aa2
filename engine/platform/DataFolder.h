#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/RuntimeSystem.h"

namespace Engine {

// The player's persistent data folder: quests, advertisement cooldowns, the preference store,
// analytics logs. Files are addressed by plain names ("CurrentDailyQuests.xml"); a name with a
// path separator, "..", a leading dot or a control character is refused, so nothing read from
// outside can steer a write elsewhere.
//
// Every replacing write goes to a temporary file beside the target, is flushed to disk and
// renamed over the target: a crash leaves the old file or the new one, never half of one.
class DataFolder : public RuntimeSystem {
public:
    static constexpr std::size_t DefaultMaxReadBytes = 64u << 20;

    // The folder chosen by `--data-dir` (when not empty), else $XDG_DATA_HOME/thicket (when
    // it is an absolute path), else ~/.local/share/thicket.
    static std::filesystem::path Resolve(const std::filesystem::path& commandLineDir);
    // The same rule with the environment given (null: unset); for tests.
    static std::filesystem::path Resolve(const std::filesystem::path& commandLineDir, const char* xdgDataHome,
                                         const char* home);

    // The folder for what the game can always make again (built navigation meshes):
    // $XDG_CACHE_HOME/thicket when it is an absolute path, else ~/.cache/thicket; empty when
    // there is no home folder either (then nothing is cached).
    static std::filesystem::path ResolveCache();
    static std::filesystem::path ResolveCache(const char* xdgCacheHome, const char* home);

    // Does not touch the disk: the folder is created by the first write.
    explicit DataFolder(std::filesystem::path root);

    const std::filesystem::path& Root() const { return root; }
    // Creates the folder (and its parents) when missing. Throws PlatformError.
    void EnsureCreated() const;

    static bool IsValidFileName(std::string_view name);
    // Throws std::invalid_argument for a name that IsValidFileName refuses.
    std::filesystem::path PathOf(std::string_view name) const;

    bool Exists(std::string_view name) const;
    // The whole file, or nothing when it does not exist. Throws PlatformError when it cannot be
    // read or is larger than `maxBytes`.
    std::optional<std::string> ReadFile(std::string_view name, std::size_t maxBytes = DefaultMaxReadBytes) const;
    // Replaces the file atomically (write aside, flush, rename, flush the folder). Throws
    // PlatformError; the old file is then untouched.
    void WriteFileAtomically(std::string_view name, std::string_view bytes) const;
    // Appends in one write and flushes to disk (logs of lines, where a replace per line would
    // cost the whole file each time). Throws PlatformError.
    void AppendToFile(std::string_view name, std::string_view bytes) const;
    // Size in bytes, or 0 when the file does not exist.
    std::size_t FileSize(std::string_view name) const;
    // Renames one file of the folder to another name, replacing it. False when `from` is missing.
    bool RenameFile(std::string_view from, std::string_view to) const;
    bool RemoveFile(std::string_view name) const;
    // Removes the temporaries of replacing writes that a killed process left behind. Only for
    // the one game that owns the folder (it holds the preference store's lock), at start-up.
    // Returns how many were removed.
    std::size_t RemoveStaleTemporaries() const;

private:
    std::filesystem::path root;
};

}  // namespace Engine
