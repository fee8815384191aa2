/*
 * Creates the services of one run from a single configuration and registers them with the runtime,
 * each as its own system. Install settles the configuration first, then adds the services in the
 * order they depend on each other, and adds the directory last, when there are references to give
 * it. After that the directory only hands out those references and starts the first remote
 * settings fetch.
 */
#include "engine/services/PlatformServices.h"

#include "engine/core/Runtime.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/NetworkReachability.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/services/AnalyticsService.h"
#include "engine/services/LocalAttributionSdk.h"
#include "engine/services/RemoteSettings.h"
#include "engine/services/SimulatedAdsProvider.h"

namespace Engine {

PlatformServices& PlatformServices::Install(Runtime& runtime, PlatformServicesOptions options) {
    ServicesConfig config;
    // A ready configuration wins over ConfigFile, which is then not read at all.
    if (options.Config) {
        config = std::move(*options.Config);
    } else {
        const auto file = options.ConfigFile.empty() ? runtime.DataDir() / ServicesConfig::DefaultRelativePath
                                                     : options.ConfigFile;
        config = ServicesConfig::Load(file);
    }
    // Applied after loading, so these options override a file and a ready configuration alike.
    if (options.RemoteSettingsSource) config.Remote.Source = *options.RemoteSettingsSource;
    if (options.Network) config.Network = *options.Network;

    // The folder comes first because the preferences, analytics and attribution below are all
    // given its root.
    auto& folder = runtime.AddSystem<DataFolder>(DataFolder::Resolve(options.DataFolder));
    folder.EnsureCreated();
    auto& preferences = runtime.AddSystem<PreferenceStore>(folder.Root());
    // The store's lock makes this game the folder's only user: leftovers are nobody's.
    folder.RemoveStaleTemporaries();
    auto& network = runtime.AddSystem<NetworkReachability>(config.Network);
    auto& remote = runtime.AddSystem<RemoteSettings>(config.Remote);
    auto& ads = runtime.AddSystem<SimulatedAdsProvider>(runtime, config.AdsSimulation);
    // The mode is asked through the reference at each call, not copied once; the reference holds
    // because both systems live as long as the runtime.
    ads.SetReachability([&network] { return network.IsReachable(); });
    AnalyticsOptions analyticsOptions = config.Analytics;
    // Replaces whatever folder the configuration named, so the event file lands beside the other
    // data.
    analyticsOptions.DataFolder = folder.Root();
    auto& analytics = runtime.AddSystem<AnalyticsService>(runtime, analyticsOptions);
    auto& attribution =
        runtime.AddSystem<LocalAttributionSdk>(folder.Root(), [&runtime] { return runtime.Clock().Now(); });
    const bool fetch = options.FetchRemoteSettingsAtStart;
    // The configuration is moved only here, after the services above have taken their parts from
    // it.
    return runtime.AddSystem<PlatformServices>(std::move(config), fetch, folder, preferences, network, remote, ads,
                                               analytics, attribution);
}

PlatformServices::PlatformServices(ServicesConfig config, bool fetchAtStart, DataFolder& folder,
                                   PreferenceStore& preferences, NetworkReachability& network, RemoteSettings& remote,
                                   SimulatedAdsProvider& ads, AnalyticsService& analytics,
                                   LocalAttributionSdk& attribution)
    : config(std::move(config)), fetchPending(fetchAtStart), folder(folder), preferences(preferences),
      network(network), remote(remote), ads(ads), analytics(analytics), attribution(attribution) {}

// These three are defined here because the header only declares the service classes, and
// converting to an interface needs their full definitions.
IAdsSdk& PlatformServices::Ads() const { return ads; }
IAnalyticsSdk& PlatformServices::Analytics() const { return analytics; }
IAttributionSdk& PlatformServices::Attribution() const { return attribution; }

void PlatformServices::EndFrame() {
    if (!fetchPending) return;
    // Cleared before the call, so this happens at most once per run; later fetches are up to the
    // callers of RemoteSettings.
    fetchPending = false;
    remote.Fetch();
}

}  // namespace Engine
