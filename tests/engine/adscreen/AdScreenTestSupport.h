#pragma once
// An advertisement on the ad screen, driven through the simulated provider as the game drives
// it: initialise, load one rewarded advertisement, show it. A 5-second advertisement whose
// close button comes after 2 seconds, on a 1280 x 720 screen (one pixel per canvas unit).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/adscreen/AdScreen.h"
#include "engine/core/SceneObject.h"
#include "engine/services/IAdsSdk.h"
#include "engine/services/ShowingAd.h"
#include "engine/services/SimulatedAdsProvider.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "support/TestSupport.h"

namespace AdScreenTest {

inline const std::string Unit = "00000000000000aa";

inline Engine::AdsSimulationSettings Simulation() {
    Engine::AdsSimulationSettings s;
    s.InitializeSeconds = 0;
    s.LoadLatencySeconds = 0.1;
    s.LoadLatencyJitterSeconds = 0;
    s.FillRate = 1;
    s.AdDurationSeconds = 5;
    s.CloseButtonDelaySeconds = 2;
    return s;
}

// Every callback of the advertising service, in order.
struct AdEvents {
    std::vector<std::string> list;
    explicit AdEvents(Engine::IAdsSdk& ads) {
        ads.OnRewardedDisplayed.Subscribe([this](const std::string&) { list.push_back("displayed"); });
        ads.OnRewardedDisplayFailed.Subscribe([this](const std::string&, int) { list.push_back("display failed"); });
        ads.OnRewardedClicked.Subscribe([this](const std::string&) { list.push_back("clicked"); });
        ads.OnRewardedReceivedReward.Subscribe(
            [this](const std::string&, const Engine::AdReward&) { list.push_back("reward"); });
        ads.OnRewardedHidden.Subscribe([this](const std::string&) { list.push_back("hidden"); });
    }
    size_t Count(const std::string& what) const { return static_cast<size_t>(std::count(list.begin(), list.end(), what)); }
};

// Loads and shows one advertisement; returns once it is on screen (one frame after the show).
inline void ShowAd(Testing::TestRuntime& t, Engine::IAdsSdk& ads, const std::string& placement = "main_menu_soft") {
    if (!ads.IsInitialized()) {
        ads.SetSdkKey("adscreen-test-key");
        ads.Initialize();
    }
    ads.LoadRewarded(Unit);
    for (int i = 0; i < 120 && !ads.IsRewardedReady(Unit); ++i) t.Frames(1);
    ASSERT_TRUE(ads.IsRewardedReady(Unit));
    ads.ShowRewarded(Unit, placement);
    t.Frames(1);
}

// The centre of a widget on screen, in pointer pixels.
inline Engine::Vector2 CentreOf(Engine::UiSystem& ui, Engine::SceneObject& widget) {
    ui.LayoutNow();
    const Engine::RectTransform* rect = widget.GetComponent<Engine::RectTransform>();
    EXPECT_TRUE(rect && rect->WasLaidOut()) << widget.Path() << " is not on screen";
    return rect ? rect->ScreenRect().Center() : Engine::Vector2{};
}

inline void Tap(Engine::UiSystem& ui, Engine::Vector2 at) {
    ui.PointerDown(0, at);
    ui.PointerUp(0, at);
}

}  // namespace AdScreenTest
