#pragma once
#include "engine/core/RuntimeSystem.h"
#include "engine/services/PlatformServicesOptions.h"
#include "engine/services/ServicesConfig.h"

namespace Engine {

class AnalyticsService;
class DataFolder;
class IAdsSdk;
class IAnalyticsSdk;
class IAttributionSdk;
class LocalAttributionSdk;
class NetworkReachability;
class PreferenceStore;
class RemoteSettings;
class Runtime;
class SimulatedAdsProvider;

// The platform services of one run, and the place the game finds them:
//   auto& services = *runtime.GetSystem<Engine::PlatformServices>();
//   services.Preferences().SetInt("SoftCoins", 500); services.Preferences().Save();
//   services.Ads().LoadRewarded(services.Config().RewardedAdUnitId);
// Install adds every service to the runtime as a system of its own (so each is also found by
// its type: GetSystem<PreferenceStore>(), GetSystem<RemoteSettings>(), ...), then this
// directory, which hands them out by their interfaces. Each service lives as long as the
// runtime; the directory owns none of them.
class PlatformServices : public RuntimeSystem {
public:
    // Reads the configuration, opens the data folder and the preference store (throws
    // PreferenceStoreInUseError when another game holds it, PlatformError when it cannot be
    // used, DataError for a bad configuration file) and adds every service.
    static PlatformServices& Install(Runtime& runtime, PlatformServicesOptions options);

    const ServicesConfig& Config() const { return config; }
    DataFolder& Folder() const { return folder; }
    PreferenceStore& Preferences() const { return preferences; }
    NetworkReachability& Network() const { return network; }
    RemoteSettings& Remote() const { return remote; }
    IAdsSdk& Ads() const;
    // The same advertising service as Ads(), with the simulation's own controls (presenter).
    SimulatedAdsProvider& SimulatedAds() const { return ads; }
    IAnalyticsSdk& Analytics() const;
    IAttributionSdk& Attribution() const;

    // Starts the first remote settings fetch (see PlatformServicesOptions).
    void EndFrame() override;

    PlatformServices(ServicesConfig config, bool fetchAtStart, DataFolder& folder, PreferenceStore& preferences,
                     NetworkReachability& network, RemoteSettings& remote, SimulatedAdsProvider& ads,
                     AnalyticsService& analytics, LocalAttributionSdk& attribution);

private:
    ServicesConfig config;
    bool fetchPending;
    DataFolder& folder;
    PreferenceStore& preferences;
    NetworkReachability& network;
    RemoteSettings& remote;
    SimulatedAdsProvider& ads;
    AnalyticsService& analytics;
    LocalAttributionSdk& attribution;
};

}  // namespace Engine
