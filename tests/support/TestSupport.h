#pragma once
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace Testing {

// A runtime on the test data folder (tests/data) unless told otherwise, seeded, with a fixed
// frame time.
struct TestRuntime {
    explicit TestRuntime(std::filesystem::path dataDir = THICKET_TEST_DATA_DIR, uint64_t seed = 1);
    Engine::Runtime runtime;
    void Frames(int count = 1) { runtime.RunFrames(count, 1.0f / 60.0f); }
};

// A runtime's options on the game's own data folder (data/), seeded.
Engine::RuntimeOptions RealData(uint64_t seed);

// The game's systems as the program installs them, the player's data kept in `folder`, the
// repositories' own balance (no remote settings), and the UI laid out only when something reads
// it, as in `thicket --headless`.
void InstallGame(Engine::Runtime& runtime, const std::filesystem::path& folder);

// Captures the debug log while alive.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    const std::vector<std::pair<Engine::LogLevel, std::string>>& Lines() const { return lines; }
    bool Contains(const std::string& text) const;
    size_t Count(const std::string& text) const;

private:
    std::vector<std::pair<Engine::LogLevel, std::string>> lines;
};

// A fresh empty folder under the system's temporary folder, removed at destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& Path() const { return path; }

private:
    std::filesystem::path path;
};

}  // namespace Testing
