// The real menu scene headless: the splash once per run, the settings screens against the stored
// values, and the sound manager with the state-only audio (no device: every source keeps its
// whole state).
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "Events/EventManager.h"
#include "Managers/GameManager.h"
#include "Managers/GameSystems.h"
#include "Managers/SoundManager.h"
#include "Settings/Settings.h"
#include "UI/GameModePanel.h"
#include "UI/LoadingPanel.h"
#include "UI/LoadingScreen.h"
#include "UI/SettingsUI/FrameRateSettingsUi.h"
#include "UI/SettingsUI/FullscreenSettingsUi.h"
#include "UI/SettingsUI/SoundSettingsUI.h"
#include "UI/SettingsUI/VolumeSettingsUi.h"
#include "UI/Window.h"
#include "UI/WindowManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/DisplaySettings.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/services/PlatformServices.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "support/TestSupport.h"

using namespace Development;
using Events::EventManager;

namespace {

// Runs the real menu headless and checks its splash, its settings screens and its sound. MenuGame
// installs the systems but loads no scene, so a test can store preferences first and have Menu()
// build the screens from them. The tests then press buttons or step frames and compare what a
// screen shows with the preference store and with the display or audio system. SoundScenario
// builds the menu in its constructor, so its tests start with the scene loaded. Time moves in
// steps of this length, 60 to the second.
constexpr float Frame = 1.0f / 60.0f;

// Each game gets the same seed, so random choices repeat from run to run.
Engine::RuntimeOptions RealData() {
    Engine::RuntimeOptions options;
    options.dataDir = THICKET_SOURCE_DATA_DIR;
    options.seed = 3;
    return options;
}

// The game as the program wires it headless, on a data folder of its own; values may be stored
// before the menu is built.
struct MenuGame {
    explicit MenuGame(const std::filesystem::path& folder) : runtime(RealData()) {
        Engine::PlatformServicesOptions services;
        services.DataFolder = folder;
        services.RemoteSettingsSource = std::string();
        Managers::InstallGameSystems(runtime, std::move(services));
        runtime.AddSystem<Engine::AudioSystem>();  // no device
    }
    // Usable as soon as the constructor is done, since the store is installed there. What is to be
    // read by the screens has to be written before Menu().
    Engine::PreferenceStore& Store() { return *runtime.GetSystem<Engine::PreferenceStore>(); }
    // Runs a single frame, so the screens have started while the splash has used up only a
    // sixtieth of a second of its time.
    void Menu() {
        runtime.LoadScene("MenuScene");
        runtime.Frame(Frame);
    }
    void Frames(int n) { runtime.RunFrames(n, Frame); }
    // Adding a half before the cast rounds to the nearest frame: 0.05 s gives 3 frames and 0.2 s
    // gives 12, where plain truncation could lose one to floating-point error.
    void Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }
    // Finds inactive objects too, because the settings screens are looked up while their window is
    // still closed. It throws when there is none, so callers can use the reference unchecked.
    template <class T>
    T& Find() {
        T* t = runtime.FindObjectOfType<T>(true);
        if (!t) throw std::runtime_error("not in the menu");
        return *t;
    }
    UI::Window& WindowNamed(const std::string& name) {
        for (UI::Window* w : runtime.FindObjectsOfType<UI::Window>(true))
            if (w->Host().Name() == name) return *w;
        throw std::runtime_error("no window " + name);
    }
    // The dash stands for no current window, so a comparison with a window's name fails with a
    // readable message.
    std::string CurrentWindow() {
        UI::Window* w = Find<UI::WindowManager>().CurrentWindow();
        return w ? w->Host().Name() : "-";
    }
    // Out of the menu into the arena and back by the game manager, as leaving a match does.
    void PlayAndLeave() {
        Find<UI::GameModePanel>().DeathmatchButton->Click();
        // The scene change may take some frames after the click. Up to ten are allowed, and the
        // check below catches a load that never came.
        for (int i = 0; i < 10 && runtime.ActiveScene().Name() != "DM_Canyon"; ++i) Frames(1);
        // ASSERT needs a function that returns void, and a failure leaves this helper, not the
        // test that called it.
        ASSERT_EQ(runtime.ActiveScene().Name(), "DM_Canyon");
        Frames(30);
        Managers::GameManager::Instance()->ExitToMainMenu();
        Frames(2);
        ASSERT_EQ(runtime.ActiveScene().Name(), "MenuScene");
    }

    Engine::Runtime runtime;
};

// Reads the button's own switch, not the whole hierarchy, so a button counts as shown even while
// the settings window around it is closed. An unset reference counts as not shown.
bool Shown(const Engine::Ref<Engine::Button>& b) { return b && b->Host().ActiveSelf(); }

// ---- The splash ----

TEST(Splash, TheFirstMenuOfARunShowsItForItsTimeAndEveryLaterOneOpensTheStartWindowAtOnce) {
    Testing::TempDir folder;
    // Both runtimes live in one process. A mark that the splash was shown, if kept for the whole
    // process, would make the second run skip it and fail here.
    for (int run = 0; run < 2; ++run) {  // each runtime is a run of its own
        MenuGame game(folder.Path() / std::to_string(run));
        game.Menu();
        auto& splash = game.Find<UI::LoadingScreen>();
        const double time = splash.Time;
        // Guards the subtraction below: a very short time would leave hardly any wait before the
        // first check.
        ASSERT_GT(time, 0.5);
        EXPECT_TRUE(splash.Host().ActiveInHierarchy()) << "run " << run;
        EXPECT_EQ(game.CurrentWindow(), "StartWindow");
        // Menu() has already run one frame. For a time of 1.5 s this adds 84, so the check falls
        // at 85 frames, about 1.42 s; the 12 frames after it lead to about 1.62 s, past the end.
        game.Seconds(time - 0.1);
        EXPECT_TRUE(splash.Host().ActiveInHierarchy()) << "still up just before its time, run " << run;
        game.Seconds(0.2);
        EXPECT_FALSE(splash.Host().ActiveInHierarchy());
        EXPECT_TRUE(game.WindowNamed("StartWindow").Host().ActiveInHierarchy());
        EXPECT_FALSE(game.WindowNamed("SettingsWindow").Host().ActiveInHierarchy());

        // After a match the menu comes back without it.
        game.PlayAndLeave();
        // The first splash went with its scene, so it is looked up again. Inactive objects are
        // included, since it is expected to be switched off.
        auto* again = game.runtime.FindObjectOfType<UI::LoadingScreen>(true);
        ASSERT_NE(again, nullptr);
        EXPECT_FALSE(again->Host().ActiveInHierarchy()) << "the second menu of the run, run " << run;
        EXPECT_EQ(game.CurrentWindow(), "StartWindow");
        EXPECT_TRUE(game.WindowNamed("StartWindow").Host().ActiveInHierarchy());
    }
}

// ---- The settings screens ----

TEST(SettingsScreens, TheStoredFrameRateShowsOneButtonIsStoredBackAndReachesTheWindow) {
    struct Case {
        std::optional<int> stored;
        FrameRate shown;
        // The visible button is the one for the other rate: at 30 the 60 button shows, and at 60
        // the 30 button.
        bool rate30Visible, rate60Visible;
    };
    const Case cases[] = {
        {std::nullopt, FrameRate::Rate30, false, true},  // a fresh install: the 60 button
        {30, FrameRate::Rate30, false, true},
        {60, FrameRate::Rate60, true, false},
        {45, FrameRate::Rate30, false, true},  // not a rate the screen offers
        {0, FrameRate::Rate30, false, true},
    };
    // Each case has its own folder and runtime, so no stored value carries over to the next.
    for (const Case& c : cases) {
        Testing::TempDir folder;
        MenuGame game(folder.Path());
        if (c.stored) {
            game.Store().SetInt(Settings::Settings::FrameRateSettingsKey, *c.stored);
            game.Store().Save();
        }
        game.Menu();
        const std::string what = c.stored ? std::to_string(*c.stored) : "absent";
        auto& ui = game.Find<UI::SettingsUI::FrameRateSettingsUi>();
        EXPECT_EQ(ui.Shown(), c.shown) << what;
        EXPECT_EQ(Shown(ui.Rate30Button), c.rate30Visible) << what;
        EXPECT_EQ(Shown(ui.Rate60Button), c.rate60Visible) << what;
        // The fallback of -1 is no rate, so a key that was never written cannot pass. A stored 45
        // must have been replaced by 30.
        EXPECT_EQ(game.Store().GetInt(Settings::Settings::FrameRateSettingsKey, -1), static_cast<int>(c.shown))
            << "stored back as shown, " << what;
        EXPECT_EQ(Engine::DisplaySettings::Of(game.runtime).TargetFrameRate(), static_cast<int>(c.shown)) << what;
    }
}

TEST(SettingsScreens, TappingTheVisibleRateButtonSwitchesStoresAndAppliesTheOtherRate) {
    Testing::TempDir folder;
    MenuGame game(folder.Path());
    game.Menu();
    game.Seconds(2);
    // Clicks on buttons of a closed window are ignored, so the window has to be open first.
    game.WindowNamed("SettingsWindow").SetActive(true);
    auto& ui = game.Find<UI::SettingsUI::FrameRateSettingsUi>();
    auto& display = Engine::DisplaySettings::Of(game.runtime);
    // After this click the 30 button takes the place of the 60 button, which is why the way back
    // goes through the other one.
    ui.Rate60Button->Click();
    EXPECT_EQ(game.Store().GetInt(Settings::Settings::FrameRateSettingsKey), 60);
    EXPECT_TRUE(Shown(ui.Rate30Button));
    EXPECT_FALSE(Shown(ui.Rate60Button));
    EXPECT_EQ(display.TargetFrameRate(), 60);
    ui.Rate30Button->Click();
    EXPECT_EQ(game.Store().GetInt(Settings::Settings::FrameRateSettingsKey), 30);
    EXPECT_EQ(display.TargetFrameRate(), 30);
    EXPECT_TRUE(Shown(ui.Rate60Button));
}

TEST(SettingsScreens, TheStoredSoundShowsOneButtonAndIsAnnouncedOnceWhenTheScreenIsMade) {
    struct Case {
        std::optional<const char*> stored;
        bool on;
    };
    // Both spellings of false switch the sound off, so case does not matter. The other text here,
    // yes, and a missing value count as on.
    const Case cases[] = {{std::nullopt, true}, {"True", true}, {"false", false}, {"FALSE", false}, {"yes", true}};
    for (const Case& c : cases) {
        Testing::TempDir folder;
        MenuGame game(folder.Path());
        if (c.stored) {
            game.Store().SetString(Settings::Settings::SoundSettingsKey, *c.stored);
            game.Store().Save();
        }
        std::vector<bool> announced;
        const Events::SoundSettingsEvent::Callback listener([&announced](bool state) { announced.push_back(state); });
        // Added before the menu is built, because the announcement comes while the screen is made.
        // A listener added afterwards would hear nothing.
        EventManager::OnSoundSettingsChanged.AddListener(listener);
        game.Menu();
        EventManager::OnSoundSettingsChanged.RemoveListener(listener);
        const std::string what = c.stored ? *c.stored : "absent";
        auto& ui = game.Find<UI::SettingsUI::SoundSettingsUI>();
        EXPECT_EQ(ui.Shown(), c.on) << what;
        EXPECT_EQ(Shown(ui.SoundOn), c.on) << what;
        EXPECT_EQ(Shown(ui.SoundOff), !c.on) << what;
        // The braces make a vector with one element, c.on, not one of that length. The comparison
        // therefore checks the value and also that there was only one announcement.
        EXPECT_EQ(announced, std::vector<bool>{c.on}) << what;
        // The text is written back in one form, whatever was stored: yes becomes True and FALSE
        // becomes False.
        EXPECT_EQ(game.Store().GetString(Settings::Settings::SoundSettingsKey), c.on ? "True" : "False") << what;
    }
}

TEST(SettingsScreens, TappingSoundOnStoresFalseShowsSoundOffAndMutesEverySound) {
    Testing::TempDir folder;
    MenuGame game(folder.Path());
    game.Menu();
    game.Seconds(2);
    // Closed, the window's buttons cannot be pressed.
    auto& ui = game.Find<UI::SettingsUI::SoundSettingsUI>();
    ui.SoundOn->Click();
    // True was written when the screen was made. Still finding it shows that the click on the
    // closed window did nothing.
    EXPECT_EQ(game.Store().GetString(Settings::Settings::SoundSettingsKey), "True");
    game.WindowNamed("SettingsWindow").SetActive(true);
    std::vector<bool> announced;
    const Events::SoundSettingsEvent::Callback listener([&announced](bool state) { announced.push_back(state); });
    // Added after the ignored click, so only the one that counts is recorded.
    EventManager::OnSoundSettingsChanged.AddListener(listener);
    ui.SoundOn->Click();
    EventManager::OnSoundSettingsChanged.RemoveListener(listener);
    EXPECT_EQ(game.Store().GetString(Settings::Settings::SoundSettingsKey), "False");
    EXPECT_FALSE(Shown(ui.SoundOn));
    EXPECT_TRUE(Shown(ui.SoundOff));
    EXPECT_EQ(announced, std::vector<bool>{false});
    EXPECT_TRUE(game.runtime.GetSystem<Engine::AudioSystem>()->MasterMute()) << "every sound of the game, not only the menu's";
    ui.SoundOff->Click();
    EXPECT_FALSE(game.runtime.GetSystem<Engine::AudioSystem>()->MasterMute());
}

TEST(SettingsScreens, VolumesAndFullScreenAreStoredInWordsAndNumbersAndApplied) {
    Testing::TempDir folder;
    MenuGame game(folder.Path());
    game.Store().SetFloat(Settings::Settings::MusicVolumeKey, 0.4f);
    game.Store().SetFloat(Settings::Settings::EffectsVolumeKey, 7.0f);  // out of range: clamped
    game.Store().Save();
    game.Menu();
    game.Seconds(2);
    auto* audio = game.runtime.GetSystem<Engine::AudioSystem>();
    EXPECT_FLOAT_EQ(audio->GroupVolume(Engine::AudioGroup::Music), 0.4f) << "applied at start, before the window opens";
    EXPECT_FLOAT_EQ(audio->GroupVolume(Engine::AudioGroup::Effects), 1.0f);
    EXPECT_FALSE(Engine::DisplaySettings::Of(game.runtime).HasFullscreen()) << "never chosen: the window's own";

    game.WindowNamed("SettingsWindow").SetActive(true);
    auto& volumes = game.Find<UI::SettingsUI::VolumeSettingsUi>();
    EXPECT_FLOAT_EQ(volumes.MusicSlider->Value(), 0.4f);
    EXPECT_EQ(volumes.MusicValue->GetText(), "40%");
    // The stored 7.0 is clamped to 1.0 before it is written out; unclamped it would read 700%.
    EXPECT_EQ(volumes.EffectsValue->GetText(), "100%");
    // Moving the slider alone has to store, apply and relabel the value; no window is closed and
    // nothing is confirmed in between.
    volumes.MusicSlider->SetValue(0.75f);
    EXPECT_FLOAT_EQ(game.Store().GetFloat(Settings::Settings::MusicVolumeKey), 0.75f);
    EXPECT_FLOAT_EQ(audio->GroupVolume(Engine::AudioGroup::Music), 0.75f);
    EXPECT_EQ(volumes.MusicValue->GetText(), "75%");

    auto& fullscreen = game.Find<UI::SettingsUI::FullscreenSettingsUi>();
    EXPECT_TRUE(Shown(fullscreen.FullscreenOff));
    // This button is named for the state it shows, like the sound buttons, so pressing the off
    // button switches full screen on. The frame rate buttons are named for the rate they switch
    // to.
    fullscreen.FullscreenOff->Click();
    EXPECT_EQ(game.Store().GetInt(Settings::Settings::FullscreenKey), 1);
    EXPECT_TRUE(Engine::DisplaySettings::Of(game.runtime).Fullscreen());
    EXPECT_TRUE(Shown(fullscreen.FullscreenOn));
    // The state is written in words on the visible button.
    const auto* label = fullscreen.FullscreenOn->Host().FindChild("Label")->GetComponent<Engine::Text>();
    EXPECT_NE(label->GetText().find("Fullscreen: on"), std::string::npos) << label->GetText();
    const auto& sound = game.Find<UI::SettingsUI::SoundSettingsUI>();
    EXPECT_NE(sound.SoundOn->Host().FindChild("Label")->GetComponent<Engine::Text>()->GetText().find("Sound: on"),
              std::string::npos);
}

// ---- Sound ----

class SoundScenario : public ::testing::Test {
protected:
    // The manager is looked up after the menu is built. The pointer is kept so that a test can
    // compare it with Instance() after later scene changes.
    SoundScenario() {
        game.Menu();
        sound = Managers::SoundManager::Instance();
    }
    Engine::AudioSource& Music() { return *sound->MusicAudioSource.Get(); }
    Engine::AudioSource& Sounds() { return *sound->SoundsAudioSource.Get(); }

    // Declared before the game, so the folder is removed only after the runtime that uses it is
    // gone.
    Testing::TempDir folder;
    MenuGame game{folder.Path()};
    Managers::SoundManager* sound = nullptr;
};

TEST_F(SoundScenario, TheMusicStartsAtTheStartUpCueKeepsGoingMutedStopsAtTheMatchAndStartsAgainAtZero) {
    ASSERT_NE(sound, nullptr);
    // The manager must not belong to the menu scene, or it would be destroyed with it when the
    // arena loads.
    EXPECT_EQ(sound->Host().GetScene(), &game.runtime.SurvivorScene());
    EXPECT_FALSE(Music().IsPlaying()) << "not before the menu is announced";
    const float cue = game.Find<UI::LoadingPanel>().Time;
    // The extra 0.05 s is three frames, enough to pass the cue despite rounding.
    game.Seconds(cue + 0.05);
    ASSERT_TRUE(Music().IsPlaying()) << "the loading panel's cue announced the menu";
    EXPECT_EQ(Music().Clip, sound->MainMenuMusic);
    game.Seconds(1.5);  // past the splash too
    const float before = Music().Time();
    EXPECT_GT(before, 1.4f);

    // Muted through the settings: silent, but it keeps its place and goes on.
    game.WindowNamed("SettingsWindow").SetActive(true);
    game.Find<UI::SettingsUI::SoundSettingsUI>().SoundOn->Click();
    EXPECT_TRUE(Music().Mute);
    EXPECT_TRUE(Sounds().Mute);
    game.Seconds(0.5);
    EXPECT_TRUE(Music().IsPlaying());
    // The music loops, so the expected position wraps at the clip's end. In a clip of 10 s, a
    // position of 9.8 s would be followed half a second later by 0.3 s.
    EXPECT_NEAR(Music().Time(), std::fmod(before + 0.5f, sound->MainMenuMusic->Length()), 0.05f);
    game.Find<UI::SettingsUI::SoundSettingsUI>().SoundOff->Click();
    EXPECT_FALSE(Music().Mute);
    // Goes back to the start window, since the match button pressed next must not be in a closed
    // window.
    game.runtime.Find("Menu/SettingsWindow/Panel/Back")->GetComponent<Engine::Button>()->Click();
    ASSERT_EQ(game.CurrentWindow(), "StartWindow");

    // The match starts: the music stops; it is heard again from its start in the next menu.
    game.Find<UI::GameModePanel>().DeathmatchButton->Click();
    int started = 0;
    const Events::StartMatchEvent::Callback onStart([&started](Room::Room*) { ++started; });
    // Added after the click but before any frame runs, so a match that starts while the arena
    // loads is counted too.
    EventManager::OnMatchStarted.AddListener(onStart);
    for (int i = 0; i < 10 && game.runtime.ActiveScene().Name() != "DM_Canyon"; ++i) game.Frames(1);
    ASSERT_EQ(game.runtime.ActiveScene().Name(), "DM_Canyon");
    // The loop above stops at the first frame that has the arena active, so this looks at the
    // moment before the match starts.
    EXPECT_TRUE(Music().IsPlaying()) << "it plays on while the arena loads";
    game.Seconds(1);
    // Removed before the counter it refers to goes out of scope.
    EventManager::OnMatchStarted.RemoveListener(onStart);
    EXPECT_EQ(started, 1);
    EXPECT_FALSE(Music().IsPlaying()) << "stopped when the match started";
    Managers::GameManager::Instance()->ExitToMainMenu();
    game.Frames(2);
    ASSERT_EQ(game.runtime.ActiveScene().Name(), "MenuScene");
    EXPECT_EQ(Managers::SoundManager::Instance(), sound) << "one sound manager for the run";
    EXPECT_EQ(game.runtime.FindObjectsOfType<Managers::SoundManager>(true).size(), 1u);
    ASSERT_TRUE(Music().IsPlaying()) << "leaving the match announced the menu";
    // Two frames have run since the exit, about 0.033 s. Music that resumed from its old place
    // would be well past this limit.
    EXPECT_LT(Music().Time(), 0.05f) << "from its beginning";
}

TEST_F(SoundScenario, EveryClickPlaysOneSoundAlsoAfterTheMenuWasBuiltAgain) {
    game.Seconds(2);
    // The second pass runs in a rebuilt menu. If the first menu's buttons or listeners were still
    // attached, one click would play two sounds there.
    for (int menu = 0; menu < 2; ++menu) {
        auto& sounds = Sounds();
        game.Frames(60);  // earlier clicks have rung out
        ASSERT_EQ(sounds.PlayingOneShots(), 0u);
        game.WindowNamed("SettingsWindow").SetActive(true);
        auto& rates = game.Find<UI::SettingsUI::FrameRateSettingsUi>();
        // The first pass finds the 60 button, as nothing is stored yet. Its click stores 60, so
        // the second menu shows the 30 button instead.
        Engine::Button* toggle = Shown(rates.Rate60Button) ? rates.Rate60Button.Get() : rates.Rate30Button.Get();
        toggle->Click();
        EXPECT_EQ(sounds.PlayingOneShots(), 1u) << "menu " << menu << ": one switch click, not two";
        // Lets the switch click ring out, so the one sound counted next belongs to the Back
        // button.
        game.Frames(60);
        game.runtime.Find("Menu/SettingsWindow/Panel/Back")->GetComponent<Engine::Button>()->Click();
        EXPECT_EQ(sounds.PlayingOneShots(), 1u) << "menu " << menu;
        EXPECT_EQ(game.CurrentWindow(), "StartWindow");
        if (menu == 0) game.PlayAndLeave();
    }
}

TEST_F(SoundScenario, TheRewardTickLoopsUnderClicksAndEndsAfterTheTickThatPlaysWhenStopped) {
    game.Seconds(1);
    auto& sounds = Sounds();
    sound->PlayProgressBarSound();
    const float tick = sound->ProgressBar->Length();
    ASSERT_GT(tick, 0.0f);
    // Just past three lengths of the clip, where a sound that did not loop would have stopped.
    game.Seconds(3 * tick + 0.01);
    EXPECT_TRUE(sounds.IsPlaying()) << "it loops";
    EXPECT_EQ(sounds.Clip, sound->ProgressBar);
    sound->PlayButtonSound(UI::ButtonType::Simple);
    // One-shots are counted apart from the source's own clip, so the looping tick is not included.
    EXPECT_EQ(sounds.PlayingOneShots(), 1u) << "a click plays on top of the tick";
    EXPECT_TRUE(sounds.Loop);
    // Taken just before the stop, because the expected remainder is the tick's length less this
    // position.
    const float into = sounds.Time();
    sound->StopProgressBarSound();
    EXPECT_TRUE(sounds.IsPlaying()) << "not cut";
    // It ends with what is left of this tick, and nothing follows.
    int frames = 0;
    // The position returns to zero when the source has ended. The limit of 60 frames keeps a tick
    // that never ends from hanging the test.
    while (sounds.Time() > 0.0f && frames < 60) {
        game.Frames(1);
        ++frames;
    }
    // For a tick of 0.5 s stopped at 0.195 s, 0.305 s or 18.3 frames remain. The bounds then
    // accept 17 to 20 frames, leaving room for the frame in which the end falls.
    EXPECT_LE(frames, static_cast<int>(std::ceil((tick - into) / Frame)) + 1);
    EXPECT_GE(frames, static_cast<int>((tick - into) / Frame) - 1);
    // Longer than the moment of the end, so a tick that started over would be noticed.
    game.Seconds(0.5);
    EXPECT_FALSE(sounds.IsPlaying());
    EXPECT_EQ(sounds.Time(), 0.0f);
}

}  // namespace
