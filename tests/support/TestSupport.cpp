/*
 * Builds seeded runtimes on a chosen data folder, installs the game's systems, and lends tests a
 * log capture and a scratch folder. The last two work by scope: the constructor claims the log
 * sink or a folder on disk, the destructor lets it go.
 */
#include "support/TestSupport.h"

#include <unistd.h>

#include <atomic>
#include <chrono>

#include "Managers/GameSystems.h"
#include "engine/ui/UiSystem.h"

namespace Testing {

namespace {
Engine::RuntimeOptions OptionsFor(std::filesystem::path dataDir, uint64_t seed) {
    Engine::RuntimeOptions o;
    o.dataDir = std::move(dataDir);
    o.seed = seed;
    return o;
}
}  // namespace

Engine::RuntimeOptions RealData(uint64_t seed) { return OptionsFor(THICKET_SOURCE_DATA_DIR, seed); }

void InstallGame(Engine::Runtime& runtime, const std::filesystem::path& folder) {
    Engine::PlatformServicesOptions services;
    services.DataFolder = folder;
    services.RemoteSettingsSource = std::string();
    Development::Managers::InstallGameSystems(runtime, std::move(services));
    runtime.GetSystem<Engine::UiSystem>()->DrawHeadless = false;
}

TestRuntime::TestRuntime(std::filesystem::path dataDir, uint64_t seed) : runtime(OptionsFor(std::move(dataDir), seed)) {}

LogCapture::LogCapture() {
    // The sink holds `this`, so the capture must stay at one address while alive.
    Engine::Debug::SetSink([this](Engine::LogLevel level, std::string_view m) { lines.emplace_back(level, std::string(m)); });
}
LogCapture::~LogCapture() { Engine::Debug::SetSink({}); }

bool LogCapture::Contains(const std::string& text) const { return Count(text) > 0; }

size_t LogCapture::Count(const std::string& text) const {
    size_t n = 0;
    // Counts lines, not occurrences: a line holding the text twice adds one.
    for (const auto& [level, line] : lines) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
}

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    // The counter keeps two folders of one process apart even on the same clock tick.
    path = std::filesystem::temp_directory_path() /
           ("thicket-test-" + std::to_string(getpid()) + "-" + std::to_string(stamp) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path);
}
TempDir::~TempDir() {
    // With an error code a failed removal doesn't throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

}  // namespace Testing
