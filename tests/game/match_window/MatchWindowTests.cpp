// The whole flow in a real window, driven by the same device events a player makes: the start
// screen, a click on "Deathmatch", the loading overlay, the canyon with its fighters, Esc, and the
// start screen again. With $THICKET_SCREENSHOT_DIR set, the pictures are kept there.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "Character/Character.h"
#include "Managers/GameManager.h"
#include "Room/RoomManager.h"
#include "Settings/PlayerProfile.h"
#include "UI/GameModePanel.h"
#include "UI/LoadingPanel.h"
#include "UI/LoadingScreen.h"
#include "UI/RoomCanvas.h"
#include "engine/input/InputSystem.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/AnimationLibrary.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/services/PlatformServices.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "engine/window/Window.h"
#include "support/TestSupport.h"

using namespace Development;

namespace {

constexpr float FrameSeconds = 1.0f / 60.0f;

struct Rgb {
    int r, g, b;
};

Engine::RuntimeOptions RealData() {
    Engine::RuntimeOptions options;
    options.dataDir = THICKET_SOURCE_DATA_DIR;
    options.seed = 8;
    return options;
}

// The game as the program wires it for a window.
struct WindowedGame {
    explicit WindowedGame(const std::filesystem::path& folder) : runtime(RealData()) {
        Engine::PlatformServicesOptions services;
        services.DataFolder = folder;
        services.RemoteSettingsSource = std::string();
        Engine::PlatformServices::Install(runtime, std::move(services));
        runtime.AddSystem<Engine::PhysicsWorld>(runtime);
        runtime.AddSystem<Engine::NavigationSystem>(runtime);
        Engine::AnimationLibrary::Of(runtime);
        ui = &runtime.AddSystem<Engine::UiSystem>(runtime);
        input = &runtime.AddSystem<Engine::InputSystem>(runtime);
        renderer = &runtime.AddSystem<Engine::Renderer>(runtime);
        Engine::WindowOptions options;
        options.width = 1280;
        options.height = 720;
        options.vsync = false;
        options.targetFrameRate = 0;
        window = &runtime.AddSystem<Engine::Window>(runtime, *renderer, options);
        window->AddInputSink(input);
        window->AddOverlay(ui);
        ui->SetWorldToScreen([this](const Engine::Vector3& world, Engine::Vector2& screen) {
            const Engine::Camera* camera = renderer->MainCamera();
            return camera && camera->WorldToScreen(world, screen);
        });
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) runtime.Frame(FrameSeconds);
    }
    Rgb Pixel(int x, int y) const {
        std::vector<uint8_t> rgb;
        int w = 0, h = 0;
        if (!window->ReadPixels(rgb, w, h) || x >= w || y >= h) return {-1, -1, -1};
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
    void Keep(const char* name) const {
        if (const char* dir = std::getenv("THICKET_SCREENSHOT_DIR")) {
            EXPECT_TRUE(window->CaptureScreenshot(std::filesystem::path(dir) / name));
        }
    }

    Engine::Runtime runtime;
    Engine::UiSystem* ui = nullptr;
    Engine::InputSystem* input = nullptr;
    Engine::Renderer* renderer = nullptr;
    Engine::Window* window = nullptr;
};

void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

void ClickAt(int x, int y) {
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = x;
    motion.motion.y = y;
    Push(motion);
    for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        Push(e);
    }
}

void Key(Uint32 type, SDL_Keycode key) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    Push(e);
}

void PressKey(SDL_Keycode key) {
    Key(SDL_KEYDOWN, key);
    Key(SDL_KEYUP, key);
}

bool Near(Rgb a, Rgb b, int tolerance = 12) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

std::string Text(Rgb c) { return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b); }

TEST(MatchWindow, AClickStartsTheMatchBehindTheLoadingOverlayAndEscapeComesBack) {
    Testing::TempDir folder;
    WindowedGame game(folder.Path());
    game.runtime.LoadScene("MenuScene");
    game.Frames(3);
    // The start-up cover first: the whole screen in the overlay's colour, the label in the middle.
    auto* cover = game.runtime.FindObjectOfType<UI::LoadingPanel>();
    ASSERT_NE(cover, nullptr);
    EXPECT_TRUE(cover->IsShown());
    const Rgb coverCorner = game.Pixel(8, 8);
    game.Keep("issue8-loading.png");

    game.Frames(60);
    ASSERT_FALSE(cover->IsShown());
    // Then the splash of the first menu of the run, until the start window opens under it.
    auto* splash = game.runtime.FindObjectOfType<UI::LoadingScreen>(true);
    ASSERT_NE(splash, nullptr);
    for (int i = 0; i < 120 && splash->Host().ActiveInHierarchy(); ++i) game.Frames(1);
    ASSERT_FALSE(splash->Host().ActiveInHierarchy());
    game.Frames(1);
    auto* modes = game.runtime.FindObjectOfType<UI::GameModePanel>();
    ASSERT_TRUE(modes && modes->DeathmatchButton && modes->BattleRoyaleButton);
    const Engine::Rect button = modes->DeathmatchButton->GetComponent<Engine::RectTransform>()->ScreenRect();
    const int cx = static_cast<int>(button.x + button.width * 0.5f), cy = static_cast<int>(button.y + button.height * 0.85f);
    EXPECT_FALSE(Near(game.Pixel(8, 8), coverCorner, 4)) << "the start screen is not the loading cover";
    game.Keep("issue8-menu.png");

    ClickAt(cx, cy);
    game.Frames(1);
    EXPECT_EQ(Managers::GameManager::Instance()->SelectedRoomMode, Room::RoomMode::Deathmatch);
    EXPECT_TRUE(cover->IsShown()) << "the overlay covers the switch";
    EXPECT_TRUE(Near(game.Pixel(8, 8), coverCorner)) << Text(game.Pixel(8, 8)) << " against " << Text(coverCorner);

    for (int i = 0; i < 30 && game.runtime.ActiveScene().Name() != "DM_Canyon"; ++i) game.Frames(1);
    ASSERT_EQ(game.runtime.ActiveScene().Name(), "DM_Canyon");
    game.Frames(150);
    EXPECT_FALSE(cover->IsShown());
    auto* rooms = game.runtime.FindObjectOfType<Room::RoomManager>();
    ASSERT_NE(rooms, nullptr);
    ASSERT_EQ(rooms->Characters.size(), 8u);
    // Run toward the middle of the canyon on the keyboard, as a player would.
    Engine::SceneObject& player = rooms->Characters.front()->Host();
    const Engine::Vector3 start = player.Position();
    const SDL_Keycode toMiddle = start.z > 0 ? SDLK_s : SDLK_w;
    Key(SDL_KEYDOWN, toMiddle);
    game.Frames(150);
    Key(SDL_KEYUP, toMiddle);
    game.Frames(2);
    EXPECT_LT(std::abs(player.Position().z), std::abs(start.z) - 4.0f) << "the keys move the player";
    game.Keep("issue8-canyon.png");

    auto* profile = game.runtime.FindObjectOfType<Settings::PlayerProfile>();
    ASSERT_NE(profile, nullptr);
    const int coins = profile->SoftCoins();
    // Escape opens the in-match menu; a click on its leave button leaves and pays, and the
    // statistics' default button (Enter) goes back to the menu behind the loading overlay.
    auto* screens = game.runtime.FindObjectOfType<UI::RoomCanvas>();
    ASSERT_NE(screens, nullptr);
    PressKey(SDLK_ESCAPE);
    game.Frames(2);
    ASSERT_TRUE(screens->MenuPanel->ActiveInHierarchy());
    EXPECT_EQ(profile->SoftCoins(), coins) << "the menu alone leaves nothing";
    game.Keep("issue16-menu.png");
    const Engine::Rect leave = screens->ToMainMenuButton->GetComponent<Engine::RectTransform>()->ScreenRect();
    ClickAt(static_cast<int>(leave.x + leave.width * 0.5f), static_cast<int>(leave.y + leave.height * 0.5f));
    game.Frames(2);
    EXPECT_GT(profile->SoftCoins(), coins) << "leaving paid the match";
    EXPECT_TRUE(screens->StatisticsPanel->ActiveInHierarchy());
    PressKey(SDLK_RETURN);
    game.Frames(1);
    EXPECT_TRUE(cover->IsShown()) << "the overlay covers the way back";
    for (int i = 0; i < 60 && game.runtime.ActiveScene().Name() != "MenuScene"; ++i) game.Frames(1);
    EXPECT_EQ(game.runtime.ActiveScene().Name(), "MenuScene");
    for (int i = 0; i < 60 && cover->IsShown(); ++i) game.Frames(1);
    EXPECT_FALSE(cover->IsShown());
    EXPECT_FALSE(Near(game.Pixel(8, 8), coverCorner, 4)) << Text(game.Pixel(8, 8));
    game.Frames(30);
    EXPECT_EQ(game.runtime.FindObjectsOfType<Managers::GameManager>().size(), 1u);
    EXPECT_NE(game.runtime.FindObjectOfType<UI::GameModePanel>(), nullptr);
    game.Keep("issue8-menu-again.png");
}

}  // namespace
