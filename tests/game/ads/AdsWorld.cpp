/*
 * Builds a running game for the advertising tests from the real data and the shipped service
 * settings, with the simulated network's behaviour replaced by the caller's. The constructor ends
 * with the menu scene loaded and one frame run, and from then on tests advance the game in frames
 * of 1/60 s. Analytics is read back from the file written to the world's own folder, so tests see
 * what was really recorded.
 */
#include "AdsWorld.h"

#include <fstream>
#include <sstream>

#include "Managers/GameSystems.h"
#include "engine/platform/NetworkReachability.h"
#include "engine/services/AnalyticsService.h"
#include "engine/services/PlatformServices.h"
#include "engine/ui/UiSystem.h"

namespace Testing {

// Short, fixed delays with no jitter, and rates that leave nothing to chance. Tests change single
// fields for the failures they need.
Engine::AdsSimulationSettings AdsWorld::FastAds() {
    Engine::AdsSimulationSettings ads;
    ads.InitializeSeconds = 0.1;
    ads.LoadLatencySeconds = 0.5;
    ads.LoadLatencyJitterSeconds = 0;
    ads.FillRate = 1;
    ads.DisplayFailureRate = 0;
    ads.AdDurationSeconds = 2;
    ads.CloseButtonDelaySeconds = 0;
    return ads;
}

// The order matters: the settings are changed before the systems receive them, and the systems are
// installed before the scene whose components use them is loaded.
AdsWorld::AdsWorld(Engine::AdsSimulationSettings ads, uint64_t seed) : runtime(RealData(seed)) {
    Engine::ServicesConfig config =
        Engine::ServicesConfig::Load(std::filesystem::path(THICKET_SOURCE_DATA_DIR) / "ProjectSettings/Services.json");
    config.AdsSimulation = ads;
    config.Remote.Source.clear();
    config.Network = Engine::NetworkMode::Online;
    Engine::PlatformServicesOptions services;
    services.DataFolder = folder.Path();
    services.Config = std::move(config);
    Development::Managers::InstallGameSystems(runtime, std::move(services));
    runtime.GetSystem<Engine::UiSystem>()->DrawHeadless = false;
    runtime.LoadScene("MenuScene");
    Frames(1);
}

Development::Ads::AdsComponent& AdsWorld::Ads() {
    auto* ads = Development::Ads::AdsComponent::Instance();
    if (!ads) throw std::runtime_error("the menu scene has no advertising component");
    return *ads;
}

void AdsWorld::Frames(int count) { runtime.RunFrames(count, 1.0f / 60.0f); }

bool AdsWorld::WaitReady(double seconds) {
    // Half a second makes 30 tries. The check after the loop catches an advertisement that became
    // ready in the last frame.
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
        if (Ads().IsRewardedAdReady()) return true;
        Frames(1);
    }
    return Ads().IsRewardedAdReady();
}

void AdsWorld::SetOnline(bool online) {
    runtime.GetSystem<Engine::NetworkReachability>()->SetMode(online ? Engine::NetworkMode::Online
                                                                     : Engine::NetworkMode::Offline);
}

AdsTestPayee& AdsWorld::NewPayee() { return *runtime.CreateObject("Payee").AddComponent<AdsTestPayee>(); }

std::vector<nlohmann::ordered_json> AdsWorld::Events() {
    // Events are buffered, so without this the file could lack the latest ones.
    runtime.GetSystem<Engine::AnalyticsService>()->SendBufferedEvents();
    std::vector<nlohmann::ordered_json> events;
    std::ifstream file(folder.Path() / "analytics-events.jsonl");
    std::string line;
    while (std::getline(file, line))
        if (!line.empty()) events.push_back(nlohmann::ordered_json::parse(line));
    return events;
}

std::vector<nlohmann::ordered_json> AdsWorld::Events(const std::string& name) {
    std::vector<nlohmann::ordered_json> named;
    for (auto& e : Events())
        if (e["name"] == name) named.push_back(e);
    return named;
}

}  // namespace Testing
