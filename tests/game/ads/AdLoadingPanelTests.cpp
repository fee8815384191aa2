// The waiting panel: it asks the gateway for the next advertisement, shows nothing once closed,
// can always be closed, and tells the player when no video comes.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "Ads/AdPlacements.h"
#include "AdsWorld.h"
#include "UI/AdLoadingPanel.h"
#include "engine/input/InputSystem.h"
#include "engine/services/PlatformServices.h"
#include "engine/services/SimulatedAdsProvider.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

using namespace Development;
using Ads::WeakAction;
using Testing::AdsWorld;
using UI::AdLoadingPanel;

namespace {

// Reads the "Menu" action in the default order, after the panel: what leaving the match on
// Escape would see.
class MenuKeyProbe : public Engine::Component {
public:
    int Presses = 0;
    void Update() override {
        // Reads the button in its own update, so a press the panel has already taken in that frame
        // is not counted here.
        if (GetRuntime().GetSystem<Engine::InputSystem>()->GetButtonDown("Menu")) ++Presses;
    }
};

// A screen of its own above the menu, as a feature's canvas would be.
Engine::SceneObject& MakeScreen(AdsWorld& w) {
    Engine::SceneObject& canvas = w.rt().CreateObject("Screen");
    canvas.AddComponent<Engine::RectTransform>();
    canvas.AddComponent<Engine::Canvas>()->SortOrder = 10;
    return canvas;
}

// Clones the shipped template under a fresh screen rather than building a panel by hand, so the
// tests run with the fields the game really sets. The placement goes in before the caller opens
// the panel with SetActive, because the request is made on opening and carries that placement.
AdLoadingPanel& MakePanel(AdsWorld& w, const std::string& placement) {
    Engine::SceneObject& canvas = MakeScreen(w);
    Engine::SceneObject& clone = w.rt().Instantiate(w.rt().Resources().RequireTemplate("UI\\AdLoadingPanel"), &canvas);
    auto* panel = clone.GetComponent<AdLoadingPanel>();
    panel->Placement = placement;
    return *panel;
}

// Escape pressed and released a frame later, once the start-up cover of the menu is gone.
void PressEscape(AdsWorld& w) {
    // Past the start-up cover and the menu's splash, which hold the keys while they are up.
    while (w.rt().GetTime().UnscaledTimeSinceStart() < 2.0) w.Frames(1);
    Engine::InputEvent down;
    down.type = Engine::InputEventType::KeyDown;
    // The name is a fixed array inside the event, so the copy is bounded by its size.
    std::snprintf(down.name, sizeof down.name, "Escape");
    auto* input = w.rt().GetSystem<Engine::InputSystem>();
    input->HandleEvent(down);
    // Copied from the press so that the release names the same key.
    Engine::InputEvent up = down;
    up.type = Engine::InputEventType::KeyUp;
    // Released in a later frame, as a finger would.
    w.Frames(1);
    // No frame runs after the release. A second call straight after this one finds the two seconds
    // already past, so its press arrives in the same frame as this release and must still count as
    // a new one.
    input->HandleEvent(up);
}

TEST(AdLoadingPanelTest, OpenedBeforeTheLoadItShowsTheAdvertisementUnderItsOwnPlacementOnceAndPaysItsReward) {
    AdsWorld w;
    auto& payee = w.NewPayee();
    AdLoadingPanel& panel = MakePanel(w, Ads::AdPlacements::DoubleReward);
    // Only the world's first frame has run, far less than the load takes. The check makes sure the
    // request below really has to wait instead of being served at once.
    ASSERT_FALSE(w.Ads().IsRewardedAdReady());
    int shown = 0, hidden = 0;
    // The conditional picks one of the two counters itself, not a copy, so each notification
    // raises exactly one of them.
    panel.OnVisibleChanged.AddListener([&](bool v) { (v ? shown : hidden)++; });
    panel.SetActive(true, WeakAction(&payee, &Testing::AdsTestPayee::Pay));
    EXPECT_TRUE(panel.IsOpen());
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(panel.PurposeText->GetText(), "Удвоить награду");
    EXPECT_TRUE(w.Ads().IsWaiting());

    // With the FastAds figures, 0.1 s to initialise, 0.5 s to load and 2 s to play make about 2.6
    // s, so 4 s covers the whole chain.
    w.Seconds(4);  // loads, shows, plays to the end
    EXPECT_EQ(payee.Paid, 1);
    EXPECT_FALSE(panel.IsOpen()) << "its request was granted: nothing is left to wait for";
    EXPECT_EQ(hidden, 1);
    const auto started = w.Events("video_ads_started");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0]["params"]["placement"], "get_x2_reward");
    EXPECT_EQ(w.Events("video_ads_watch").back()["params"]["placement"], "get_x2_reward");

    w.Seconds(3);  // the next one loads: nobody asked for it
    EXPECT_TRUE(w.Ads().IsRewardedAdReady());
    // The granted request was used up by the first show. Were it still pending, the newly loaded
    // advertisement would start by itself and this count would be 2.
    EXPECT_EQ(w.Events("video_ads_started").size(), 1u);
    EXPECT_EQ(payee.Paid, 1);
}

TEST(AdLoadingPanelTest, ClosingItBeforeAnythingLoadsLeavesNothingPending) {
    AdsWorld w;
    auto& payee = w.NewPayee();
    AdLoadingPanel& panel = MakePanel(w, Ads::AdPlacements::Respawn);
    panel.SetActive(true, WeakAction(&payee, &Testing::AdsTestPayee::Pay));
    w.Frames(1);
    ASSERT_TRUE(panel.CloseAdButton);
    panel.CloseAdButton->Click();
    EXPECT_FALSE(panel.IsOpen());
    EXPECT_FALSE(w.Ads().IsWaiting());
    w.Seconds(4);
    // Closing the panel withdraws the request, not the load: the advertisement still arrives and
    // stays ready for a later request.
    EXPECT_TRUE(w.Ads().IsRewardedAdReady());
    EXPECT_TRUE(w.Events("video_ads_started").empty());
    EXPECT_EQ(payee.Paid, 0);
}

TEST(AdLoadingPanelTest, AnAdvertisementClosedEarlyIsFollowedByTheNextUntilThePlayerGivesUp) {
    AdsWorld w;
    auto& payee = w.NewPayee();
    AdLoadingPanel& panel = MakePanel(w, Ads::AdPlacements::Respawn);
    panel.SetActive(true, WeakAction(&payee, &Testing::AdsTestPayee::Pay));
    auto& provider = w.rt().GetSystem<Engine::PlatformServices>()->SimulatedAds();
    for (int round = 0; round < 2; ++round) {
        // Waits at most 240 frames, 4 s at 60 a second, so a missing advertisement ends in the
        // assertion below instead of an endless loop.
        for (int i = 0; i < 240 && !provider.CurrentAd(); ++i) w.Frames(1);
        ASSERT_NE(provider.CurrentAd(), nullptr) << "round " << round;
        w.Frames(1);
        // Closed a few frames into its 2 s, well before the reward is due. The request therefore
        // stays unpaid, and the panel goes on waiting for the next advertisement.
        provider.CurrentAd()->Close();
        w.Frames(2);
        EXPECT_TRUE(panel.IsOpen());
    }
    panel.HidePanel();
    // Long enough for a third advertisement to load, so a request left behind by HidePanel would
    // show up as a third start.
    w.Seconds(4);
    EXPECT_EQ(provider.CurrentAd(), nullptr);
    EXPECT_EQ(payee.Paid, 0);
    EXPECT_EQ(w.Events("video_ads_started").size(), 2u);
    for (const auto& watch : w.Events("video_ads_watch")) EXPECT_EQ(watch["params"]["result"], "skipped");
}

TEST(AdLoadingPanelTest, EscapeClosesItAsTheCloseButtonWouldAndLeavesNothingElseToTheSamePress) {
    Engine::AdsSimulationSettings never = AdsWorld::FastAds();
    // No load is ever filled, so only the key can close the panel in this test.
    never.FillRate = 0;
    AdsWorld w(never);
    auto* probe = w.rt().CreateObject("Probe").AddComponent<MenuKeyProbe>();
    AdLoadingPanel& panel = MakePanel(w, Ads::AdPlacements::MenuHardCoins);
    int gaveUp = 0;
    // Listens to the button itself, to prove that Escape goes through the same click event and not
    // just through hiding the panel.
    panel.CloseAdButton->OnClick.AddListener([&] { ++gaveUp; });
    panel.SetActive(true, {});
    w.Frames(1);
    PressEscape(w);
    EXPECT_FALSE(panel.IsOpen());
    EXPECT_EQ(gaveUp, 1) << "the feature listening to the close button hears of it";
    EXPECT_EQ(probe->Presses, 0) << "the press that closed the panel does not also leave the match";
    EXPECT_FALSE(w.Ads().IsWaiting());
    PressEscape(w);
    EXPECT_EQ(probe->Presses, 1) << "with the panel closed Escape works as before";
}

TEST(AdLoadingPanelTest, WithoutAVideoForAWhileItSaysSo) {
    Engine::AdsSimulationSettings never = AdsWorld::FastAds();
    never.FillRate = 0;
    AdsWorld w(never);
    AdLoadingPanel& panel = MakePanel(w, Ads::AdPlacements::MenuSoftCoins);
    w.rt().GetTime().SetTimeScale(0);  // the wait is counted in unscaled time
    panel.SetActive(true, {});
    // Stops one second short of the panel's own limit, and the later 1.5 s ends half a second past
    // it. With a limit of 10 s the two checks would fall at 9 s and 10.5 s.
    w.Seconds(panel.NoVideoSeconds - 1);
    EXPECT_FALSE(panel.IsNoteShown());
    EXPECT_FALSE(panel.NoVideoNote->ActiveSelf());
    w.Seconds(1.5);
    EXPECT_TRUE(panel.IsNoteShown());
    EXPECT_TRUE(panel.NoVideoNote->ActiveInHierarchy());
    panel.HidePanel();
    panel.SetActive(true, {});
    EXPECT_FALSE(panel.IsNoteShown()) << "a new wait starts without the note";
}

TEST(AdLoadingPanelTest, APanelWithoutACloseButtonIsReportedWhenItsSceneLoadsAndEscapeStillClosesIt) {
    AdsWorld w;
    // Must exist before the component is added below, since the message is expected from that
    // moment on.
    Testing::LogCapture log;
    Engine::SceneObject& object = w.rt().CreateObject("BarePanel", &MakeScreen(w));
    // Switched off first, so the report has to come without the panel ever being opened.
    object.SetActive(false);
    object.AddComponent<Engine::RectTransform>()->Stretch();
    auto* panel = object.AddComponent<AdLoadingPanel>();
    EXPECT_TRUE(log.Contains("Нет кнопки закрытия у панели ожидания рекламы 'BarePanel'"));
    panel->SetActive(true, {});
    w.Frames(1);
    PressEscape(w);
    EXPECT_FALSE(panel->IsOpen());
}

// Every waiting panel the game ships, in its scenes and templates, names its close button.
TEST(AdLoadingPanelTest, EveryShippedWaitingPanelHasACloseButton) {
    int panels = 0;
    // A std::function, because the lambda calls itself by name to go down through nested objects
    // and arrays.
    std::function<void(const nlohmann::json&, const std::string&)> visit = [&](const nlohmann::json& node,
                                                                            const std::string& where) {
        if (node.is_object()) {
            if (node.contains("type") && node["type"] == "AdLoadingPanel") {
                ++panels;
                // The order of the conditions matters: a const json object must not be indexed by
                // a key it lacks, and get throws on a value that is not a string.
                EXPECT_TRUE(node.contains("CloseAdButton") && node["CloseAdButton"].is_string() &&
                            !node["CloseAdButton"].get<std::string>().empty())
                    << where;
            }
            // Children are visited even below a panel that was just counted, so one nested inside
            // another is found too.
            for (const auto& [key, value] : node.items()) visit(value, where);
        } else if (node.is_array()) {
            for (const auto& value : node) visit(value, where);
        }
    };
    for (const auto& entry : std::filesystem::recursive_directory_iterator(THICKET_SOURCE_DATA_DIR)) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream file(entry.path());
        // With exceptions turned off, text that does not parse gives a discarded value. That is
        // neither an object nor an array, so visit passes over it and the walk goes on.
        visit(nlohmann::json::parse(file, nullptr, false), entry.path().string());
    }
    // Without this the test would also pass when the walk met no panel at all.
    EXPECT_GE(panels, 1);
}

}  // namespace
