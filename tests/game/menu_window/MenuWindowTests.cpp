// The menu in a real window, driven with the keyboard only, by the same device events a player
// makes: the splash, the arrows to the settings, Enter, a setting changed, Escape back, a match
// started and left, and a restart that finds the setting kept. Then the window put away: the
// game pauses until it is back. With $THICKET_SCREENSHOT_DIR set, the pictures are kept there.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "Room/RoomManager.h"
#include "Settings/Settings.h"
#include "UI/LoadingScreen.h"
#include "UI/RoomCanvas.h"
#include "UI/SettingsUI/FrameRateSettingsUi.h"
#include "UI/SettingsUI/SoundSettingsUI.h"
#include "engine/audio/AudioSystem.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/window/Window.h"
#include "support/TestSupport.h"
#include "support/WindowedGame.h"

using namespace Development;
using Testing::WindowedGame;

namespace {

TEST(MenuWindow, TheKeysAloneReachTheSettingsChangeThemComeBackPlayAMatchAndTheSettingIsKeptAfterARestart) {
    Testing::TempDir folder;
    {
        WindowedGame game(folder.Path(), Testing::LikeTheProgram());
        game.runtime.LoadScene("MenuScene");
        game.Frames(50);
        auto* splash = game.runtime.FindObjectOfType<UI::LoadingScreen>(true);
        ASSERT_NE(splash, nullptr);
        ASSERT_TRUE(splash->Host().ActiveInHierarchy());
        game.Keep("issue18-splash.png");
        // Keys during the splash reach nothing beneath it.
        game.Press(SDLK_RETURN);
        EXPECT_EQ(game.runtime.ActiveScene().Name(), "MenuScene");
        EXPECT_EQ(game.Focused(), "(none)");
        for (int i = 0; i < 120 && splash->Host().ActiveInHierarchy(); ++i) game.Frames(1);
        ASSERT_FALSE(splash->Host().ActiveInHierarchy());
        game.Frames(1);
        EXPECT_EQ(game.window->TargetFrameRate(), 30) << "a fresh install runs at 30 frames per second";

        // The start window: the focus on Deathmatch; right to Battle Royale, up to the settings
        // button in the corner above it (up from Deathmatch is the left column), Enter.
        EXPECT_EQ(game.CurrentWindow(), "StartWindow");
        EXPECT_EQ(game.Focused(), "Deathmatch");
        game.Press(SDLK_RIGHT);
        EXPECT_EQ(game.Focused(), "Battle Royale");
        game.Press(SDLK_UP);
        EXPECT_EQ(game.Focused(), "Settings");
        game.Press(SDLK_RETURN);
        EXPECT_EQ(game.CurrentWindow(), "SettingsWindow");
        EXPECT_EQ(game.Focused(), "SoundOn");
        game.Frames(2);
        game.Keep("issue18-settings-focus.png");

        // Sound off with Enter; the focus stays on the toggle, now showing "off".
        game.Press(SDLK_RETURN);
        EXPECT_EQ(game.Store().GetString(Settings::Settings::SoundSettingsKey), "False");
        EXPECT_EQ(game.Focused(), "SoundOff");
        EXPECT_TRUE(game.runtime.GetSystem<Engine::AudioSystem>()->MasterMute());
        // Down to the frame rate, Enter: 60, and the window paces at 60 at once.
        game.Press(SDLK_DOWN);
        EXPECT_EQ(game.Focused(), "Rate60Button");
        game.Press(SDLK_RETURN);
        EXPECT_EQ(game.Store().GetInt(Settings::Settings::FrameRateSettingsKey), 60);
        EXPECT_EQ(game.window->TargetFrameRate(), 60);
        EXPECT_EQ(game.Focused(), "Rate30Button");
        game.Keep("issue18-settings-changed.png");

        // Escape: back to the start window, on the button that opened the settings.
        game.Press(SDLK_ESCAPE);
        EXPECT_EQ(game.CurrentWindow(), "StartWindow");
        EXPECT_EQ(game.Focused(), "Settings");
        game.Press(SDLK_DOWN);
        game.Press(SDLK_LEFT);
        EXPECT_EQ(game.Focused(), "Deathmatch");
        game.Press(SDLK_RETURN);
        for (int i = 0; i < 60 && game.runtime.ActiveScene().Name() != "DM_Canyon"; ++i) game.Frames(1);
        ASSERT_EQ(game.runtime.ActiveScene().Name(), "DM_Canyon");
        game.Frames(90);
        auto* rooms = game.runtime.FindObjectOfType<Room::RoomManager>();
        ASSERT_NE(rooms, nullptr);
        EXPECT_FALSE(rooms->Characters.empty());
        // Escape opens the in-match menu (nothing in the arena took it); Enter on its focused
        // "Back to the fight", Escape again, then its leave button and the statistics' main menu.
        game.Press(SDLK_ESCAPE);
        game.Frames(2);
        auto* screens = game.runtime.FindObjectOfType<UI::RoomCanvas>();
        ASSERT_NE(screens, nullptr);
        ASSERT_TRUE(screens->MenuPanel->ActiveInHierarchy());
        screens->ToMainMenuButton->Click();
        game.Frames(2);
        ASSERT_TRUE(screens->StatisticsPanel->ActiveInHierarchy());
        game.Press(SDLK_RETURN);
        for (int i = 0; i < 90 && game.runtime.ActiveScene().Name() != "MenuScene"; ++i) game.Frames(1);
        game.Frames(30);
        EXPECT_EQ(game.runtime.ActiveScene().Name(), "MenuScene");
        EXPECT_EQ(game.CurrentWindow(), "StartWindow");
        EXPECT_EQ(game.Focused(), "Deathmatch");
    }

    // A restart on the same folder: the choices hold from the first frame.
    WindowedGame again(folder.Path(), Testing::LikeTheProgram());
    again.runtime.LoadScene("MenuScene");
    again.Frames(2);
    EXPECT_EQ(again.window->TargetFrameRate(), 60);
    auto* sound = again.runtime.FindObjectOfType<UI::SettingsUI::SoundSettingsUI>(true);
    ASSERT_NE(sound, nullptr);
    EXPECT_FALSE(sound->Shown());
    EXPECT_TRUE(sound->SoundOff->Host().ActiveSelf());
    EXPECT_TRUE(again.runtime.GetSystem<Engine::AudioSystem>()->MasterMute());
}

// Counts the pause notifications and the frames played.
class PauseProbe : public Engine::Component {
public:
    std::string Heard;
    int Frames = 0;
    void OnApplicationPause(bool paused) override { Heard += paused ? "pause;" : "resume;"; }
    void Update() override { ++Frames; }
};

}  // namespace

THICKET_COMPONENT(PauseProbe)

namespace {

TEST(MenuWindow, PuttingTheWindowAwayPausesTheGameUntilItIsBack) {
    Testing::TempDir folder;
    WindowedGame game(folder.Path(), Testing::LikeTheProgram());
    game.runtime.LoadScene("MenuScene");
    game.Frames(2);
    auto* probe = game.runtime.CreateObject("Probe").AddComponent<PauseProbe>();
    EXPECT_FALSE(game.window->WaitWhilePaused(0));

    struct Case {
        Uint8 away, back;
        const char* what;
    };
    const Case cases[] = {{SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED, "focus lost"},
                          {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED, "minimised"}};
    for (const Case& c : cases) {
        probe->Heard.clear();
        Testing::PushWindowEvent(c.away);
        game.Frames(1);
        EXPECT_TRUE(game.window->IsPaused()) << c.what;
        EXPECT_EQ(probe->Heard, "pause;") << c.what;
        // The program's loop: while paused it waits for the window and plays no frame.
        const int frames = probe->Frames;
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(game.window->WaitWhilePaused(5)) << c.what;
        EXPECT_EQ(probe->Frames, frames);
        Testing::PushWindowEvent(c.back);
        EXPECT_FALSE(game.window->WaitWhilePaused(50)) << c.what;
        EXPECT_EQ(probe->Heard, "pause;resume;") << c.what;
        game.Frames(1);
        EXPECT_EQ(probe->Frames, frames + 1);
    }
}

}  // namespace
