// Fuzz target: the services configuration (ProjectSettings/Services.json), which a player can
// edit beside the game. A file the reader accepts holds values inside the ranges it states, and
// the services can be built from it and run: a configuration is refused when it is read
// (DataError naming the field), never later by the service that uses it.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DataFolder.h"
#include "engine/services/IAdsSdk.h"
#include "engine/services/IAnalyticsSdk.h"
#include "engine/services/LocalAttributionSdk.h"
#include "engine/services/PlatformServices.h"
#include "engine/services/ServicesConfig.h"

using Fuzz::Check;

namespace {

bool Within(double value, double minimum, double maximum) {
    return std::isfinite(value) && value >= minimum && value <= maximum;
}

void CheckRanges(const Engine::ServicesConfig& c) {
    const auto& s = c.AdsSimulation;
    Check(Within(s.InitializeSeconds, 0, 3600) && Within(s.LoadLatencySeconds, 0, 3600));
    Check(Within(s.LoadLatencyJitterSeconds, 0, 3600) && Within(s.AdDurationSeconds, 0, 3600));
    Check(Within(s.CloseButtonDelaySeconds, 0, 3600));
    Check(Within(s.FillRate, 0, 1) && Within(s.DisplayFailureRate, 0, 1));
    const auto& a = c.Analytics;
    Check(Within(a.FlushIntervalSeconds, 0.1, 3600));
    Check(Within(a.ConnectTimeoutSeconds, 0.1, 600) && Within(a.TotalTimeoutSeconds, 0.1, 600));
    Check(a.MaxBufferedEvents >= 1 && a.MaxFileBytes >= 1024);
    Check(Engine::DataFolder::IsValidFileName(a.FileName));
    const auto& r = c.Remote;
    Check(Within(r.ConnectTimeoutSeconds, 0.1, 600) && Within(r.TotalTimeoutSeconds, 0.1, 600));
    Check(r.MaxBodyBytes >= 2 && r.MaxStringBytes >= 1);
}

// Builds every service from the configuration and lets an advertisement load and play, an event
// be recorded and attribution start, as a game start-up does. Nothing is fetched or sent: the
// configured addresses are only read.
void Use(Engine::ServicesConfig config) {
    config.Analytics.Endpoint.clear();
    config.Remote.Source.clear();
    Engine::RuntimeOptions runtimeOptions;
    runtimeOptions.dataDir = THICKET_FUZZ_DATA_DIR;
    runtimeOptions.seed = 1;
    runtimeOptions.clock = std::make_unique<Engine::FakeClock>(Engine::DateTime::FromCivil(2026, 12, 24, 18, 30));
    Engine::Runtime runtime(std::move(runtimeOptions));
    Engine::PlatformServicesOptions options;
    options.DataFolder = Fuzz::EmptyFolder("services");
    options.Config = config;
    options.Network = Engine::NetworkMode::Offline;
    options.FetchRemoteSettingsAtStart = false;
    auto& services = Engine::PlatformServices::Install(runtime, std::move(options));

    auto& ads = services.Ads();
    int loaded = 0, loadFailed = 0, hidden = 0, rewards = 0;
    ads.OnRewardedLoaded.Subscribe([&](const std::string&) { ++loaded; });
    ads.OnRewardedLoadFailed.Subscribe([&](const std::string&, int) { ++loadFailed; });
    ads.OnRewardedHidden.Subscribe([&](const std::string&) { ++hidden; });
    ads.OnRewardedReceivedReward.Subscribe([&](const std::string&, const Engine::AdReward&) { ++rewards; });
    ads.SetSdkKey(config.AdsSdkKey);
    ads.Initialize();
    ads.LoadRewarded(config.RewardedAdUnitId);
    // Every configured delay is at most an hour.
    for (int i = 0; i < 40 && loaded + loadFailed == 0; ++i) runtime.Frame(240.0f);
    Check(loaded + loadFailed == 1);
    if (loaded && ads.IsRewardedReady(config.RewardedAdUnitId)) {
        ads.ShowRewarded(config.RewardedAdUnitId, "fuzz");
        for (int i = 0; i < 40 && hidden == 0; ++i) runtime.Frame(240.0f);
        Check(rewards <= 1);
    }
    services.Analytics().ReportEvent("fuzz", {});
    services.Analytics().SendBufferedEvents();
    auto& attribution = services.Attribution();
    attribution.SetDeveloperKey(config.Attribution.DeveloperKey);
    attribution.SetAppId(config.Attribution.AppId);
    attribution.Start(config.Attribution.DeveloperKey, config.Attribution.CallbackObjectName);
    runtime.Frame(1.0f);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::SilenceLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Engine::ServicesConfig config;
    try {
        config = Engine::ServicesConfig::Parse(bytes, "Services.json", "/thicket/ProjectSettings");
    } catch (const Engine::DataError&) {
        return 0;
    }
    CheckRanges(config);
    Use(std::move(config));
    return 0;
}
