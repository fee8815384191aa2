// Helpers shared by the fuzz targets: a failed property aborts (libFuzzer keeps the input), the
// log is silenced (a warning per input would cost more than the reading itself), and the targets
// that go through files get a private scratch folder.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/core/Log.h"

namespace Fuzz {

inline void Check(bool condition) {
    if (!condition) std::abort();
}

// Call once per process (from LLVMFuzzerInitialize).
inline void SilenceLog() {
    Engine::Debug::SetSink([](Engine::LogLevel, std::string_view) {});
}

// A folder of its own for this process, removed at a normal exit. Kept in memory (/dev/shm)
// where there is one, since the reading code flushes its files to disk on every write.
inline const std::filesystem::path& ScratchFolder() {
    // Never destroyed: the removal at exit runs after the static destructors.
    static const std::filesystem::path* folder = [] {
        std::filesystem::path base;
        if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp) base = tmp;
        else if (::access("/dev/shm", W_OK) == 0) base = "/dev/shm";
        else base = std::filesystem::temp_directory_path();
        std::string pattern = (base / "thicket-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        auto* made = new std::filesystem::path(pattern);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(ScratchFolder(), ec);
        });
        return made;
    }();
    return *folder;
}

// An empty folder under the scratch folder (emptied again on every call).
inline std::filesystem::path EmptyFolder(std::string_view name) {
    const auto folder = ScratchFolder() / name;
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder);
    return folder;
}

inline void WriteFile(const std::filesystem::path& file, std::string_view bytes) {
    FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) std::abort();
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) std::abort();
    std::fclose(out);
}

inline std::string ReadFile(const std::filesystem::path& file) {
    std::string bytes;
    FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) std::abort();
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) bytes.append(buffer, n);
    std::fclose(in);
    return bytes;
}

}  // namespace Fuzz
