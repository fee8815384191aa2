/*
 * Installs the whole set of platform services into a test runtime and checks that they work as
 * one. Each service must be reachable both through the runtime's lookup by type and through the
 * accessors of the installed object, and both ways must give the same instance. The order of the
 * first frames is checked too: components subscribe in frame one, and the first fetch of remote
 * settings completes in frame two. The last test passes overrides through the options and watches
 * their effect on the network, remote settings and ads.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Component.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/NetworkReachability.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/platform/PreferenceStoreInUseError.h"
#include "engine/services/AnalyticsService.h"
#include "engine/services/IAdsSdk.h"
#include "engine/services/LocalAttributionSdk.h"
#include "engine/services/PlatformServices.h"
#include "engine/services/RemoteSettings.h"
#include "engine/services/SimulatedAdsProvider.h"
#include "support/TestSupport.h"

namespace {

using Engine::PlatformServices;
using Engine::PlatformServicesOptions;

// Reads one remote value the way a balance repository does: subscribes at its first frame and
// reads anew on every completion.
class RemoteReader : public Engine::Component {
public:
    // Goes from 0 to 25 when Start runs and to the remote value at a completion, so a test can
    // tell from the number how far things have come.
    int Damage = 0;
    std::vector<bool> Completions;
    void Start() override {
        auto& remote = GetRuntime().GetSystem<PlatformServices>()->Remote();
        Damage = 25;
        remote.AddCompletionListener([this, &remote](bool updated) {
            Completions.push_back(updated);
            Damage = remote.GetInt("CrossbowDamage", 25);
        });
    }
};

// The data folder is a "saves" directory that does not exist yet inside the temporary one, so
// Install has to create it. The configuration is read from the source tree's data directory.
PlatformServicesOptions Options(const Testing::TempDir& dir) {
    PlatformServicesOptions o;
    o.DataFolder = dir.Path() / "saves";
    o.ConfigFile = std::filesystem::path(THICKET_SOURCE_DATA_DIR) / Engine::ServicesConfig::DefaultRelativePath;
    return o;
}

TEST(PlatformServices, InstallAddsEveryServiceFoundByTypeAndByInterface) {
    Testing::TempDir dir;
    Testing::TestRuntime t;
    auto& services = PlatformServices::Install(t.runtime, Options(dir));
    EXPECT_EQ(t.runtime.GetSystem<PlatformServices>(), &services);
    EXPECT_EQ(t.runtime.GetSystem<Engine::PreferenceStore>(), &services.Preferences());
    EXPECT_EQ(t.runtime.GetSystem<Engine::DataFolder>(), &services.Folder());
    EXPECT_EQ(t.runtime.GetSystem<Engine::RemoteSettings>(), &services.Remote());
    EXPECT_EQ(t.runtime.GetSystem<Engine::NetworkReachability>(), &services.Network());
    // A base class inside an object can have a different address from the object itself, so the
    // concrete pointer is converted to the interface before the two are compared.
    EXPECT_EQ(static_cast<Engine::IAdsSdk*>(t.runtime.GetSystem<Engine::SimulatedAdsProvider>()), &services.Ads());
    EXPECT_EQ(static_cast<Engine::IAnalyticsSdk*>(t.runtime.GetSystem<Engine::AnalyticsService>()),
              &services.Analytics());
    EXPECT_EQ(static_cast<Engine::IAttributionSdk*>(t.runtime.GetSystem<Engine::LocalAttributionSdk>()),
              &services.Attribution());
    EXPECT_EQ(services.Folder().Root(), dir.Path() / "saves");
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "saves"));
    EXPECT_FALSE(services.Config().RewardedAdUnitId.empty());

    // A second game on the same folder is refused with the clear error.
    Testing::TestRuntime other;
    // The first runtime is still alive at this point and still holds the preference store.
    EXPECT_THROW(PlatformServices::Install(other.runtime, Options(dir)), Engine::PreferenceStoreInUseError);
}

TEST(PlatformServices, TheFirstFetchStartsAfterTheFirstSceneHasSubscribed) {
    Testing::TempDir dir;
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before Install can look at it.
    std::ofstream(dir.Path() / "remote.json") << R"({"CrossbowDamage": 40})";
    Testing::TestRuntime t;
    auto options = Options(dir);
    options.RemoteSettingsSource = (dir.Path() / "remote.json").string();
    PlatformServices::Install(t.runtime, options);
    auto* reader = t.runtime.CreateObject("Repository").AddComponent<RemoteReader>();
    // In this frame the reader's Start runs and subscribes. It shows its default of 25 and no
    // completion, so the fetch has not been delivered too early to be heard.
    t.Frames(1);
    EXPECT_EQ(reader->Damage, 25);
    EXPECT_TRUE(reader->Completions.empty());
    t.Frames(1);  // a file source completes in the very next frame: the same frame every run
    EXPECT_EQ(reader->Completions, std::vector<bool>{true});
    EXPECT_EQ(reader->Damage, 40);
    // The start brings one fetch, not one per frame, so the count must still be 1 after ten more.
    t.Frames(10);
    EXPECT_EQ(reader->Completions.size(), 1u);
}

TEST(PlatformServices, CommandLineOverridesReachTheServices) {
    Testing::TempDir dir;
    Testing::TestRuntime t;
    auto options = Options(dir);
    options.Network = Engine::NetworkMode::Offline;
    // An override that is set but empty still wins over the path configured below; it means no
    // source, not "use the configured one".
    options.RemoteSettingsSource = "";
    Engine::ServicesConfig config;
    config.AdsSdkKey = "k";
    config.RewardedAdUnitId = "0000000000000000";
    // No initialization time, a tenth of a second for a load and no jitter make the moment of the
    // result predictable. At 60 frames a second the 20 frames below last a third of a second,
    // which leaves room to spare.
    config.AdsSimulation.InitializeSeconds = 0;
    config.AdsSimulation.LoadLatencySeconds = 0.1;
    config.AdsSimulation.LoadLatencyJitterSeconds = 0;
    config.Remote.Source = "/configured/but/overridden.json";
    options.Config = config;
    auto& services = PlatformServices::Install(t.runtime, options);
    EXPECT_TRUE(services.Remote().Options().Source.empty());
    EXPECT_FALSE(services.Network().IsReachable());
    std::vector<int> failures;
    services.Ads().OnRewardedLoadFailed.Subscribe([&](const std::string&, int code) { failures.push_back(code); });
    // The SDK gets its key before it is initialized, and a load is asked for after that, so the
    // one failure that arrives is due to the offline network and not to a missing step.
    services.Ads().SetSdkKey(services.Config().AdsSdkKey);
    services.Ads().Initialize();
    services.Ads().LoadRewarded(services.Config().RewardedAdUnitId);
    t.Frames(20);
    EXPECT_EQ(failures, std::vector<int>{Engine::IAdsSdk::ErrorNoNetwork});
    // Analytics writes into the same data folder.
    services.Analytics().ReportEvent("player_battle_start", {});
    services.Analytics().SendBufferedEvents();
    EXPECT_TRUE(services.Folder().Exists(services.Config().Analytics.FileName));
}

}  // namespace
