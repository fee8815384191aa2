// The perk panel in a real window, driven by the device events a player makes: the canyon
// through a click on "Deathmatch", a level-up of the player, the three cards over the match with
// their key hints, the level bar, the reload cover over the fire button; then a key and a click
// take cards. With $THICKET_SCREENSHOT_DIR set, the pictures are kept there.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "Character/Character.h"
#include "Character/PerkManager.h"
#include "Character/Score.h"
#include "Character/ShootController.h"
#include "Managers/GameManager.h"
#include "Room/RoomManager.h"
#include "UI/GameModePanel.h"
#include "UI/LoadingScreen.h"
#include "UI/PerkCard.h"
#include "UI/PlayerCanvas.h"
#include "Weapons/Weapon.h"
#include "engine/input/InputSystem.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/AnimationLibrary.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/services/PlatformServices.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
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

TEST(PerkPanelWindow, ALevelUpInTheCanyonOpensReadableCardsThatAKeyAndAClickTake) {
    Testing::TempDir folder;
    WindowedGame game(folder.Path());
    game.runtime.LoadScene("MenuScene");
    game.Frames(63);
    // The splash of the first menu of the run, until the start window opens under it.
    if (auto* splash = game.runtime.FindObjectOfType<UI::LoadingScreen>(true))
        for (int i = 0; i < 240 && splash->Host().ActiveInHierarchy(); ++i) game.Frames(1);
    game.Frames(1);
    auto* modes = game.runtime.FindObjectOfType<UI::GameModePanel>();
    ASSERT_TRUE(modes && modes->DeathmatchButton);
    const Engine::Rect button = modes->DeathmatchButton->GetComponent<Engine::RectTransform>()->ScreenRect();
    ClickAt(static_cast<int>(button.x + button.width * 0.5f), static_cast<int>(button.y + button.height * 0.85f));
    for (int i = 0; i < 40 && game.runtime.ActiveScene().Name() != "DM_Canyon"; ++i) game.Frames(1);
    ASSERT_EQ(game.runtime.ActiveScene().Name(), "DM_Canyon");
    game.Frames(120);
    auto* rooms = game.runtime.FindObjectOfType<Room::RoomManager>();
    ASSERT_TRUE(rooms && !rooms->Characters.empty());
    Character::Character* player = rooms->Characters.front().Get();
    ASSERT_TRUE(player && player->IsPlayer && player->Canvas);
    auto* canvas = player->Canvas->GetComponent<UI::PlayerCanvas>();
    auto* perks = player->GetComponent<Character::PerkManager>();
    ASSERT_TRUE(canvas && perks);

    // Two levels at once, and a reload a third of the way through.
    player->Score->AddScore(600);
    Weapons::Weapon* weapon = player->ShootController->Weapon.Get();
    ASSERT_NE(weapon, nullptr);
    weapon->SetCurrentBulletsInHolder(0);
    weapon->StartRoutine(weapon->Reload());
    for (int i = 0; i < 60 && weapon->CurrentReloadTime > weapon->ReloadTime * 0.66f; ++i) game.Frames(1);
    game.Frames(1);
    ASSERT_TRUE(canvas->IsShowPerkPanel());
    ASSERT_EQ(canvas->Offer().size(), 3u);
    game.Keep("issue13-perk-panel.png");

    // The cards are on the screen, side by side, above the middle where the player stands.
    float lastX = -1;
    for (size_t i = 0; i < 3; ++i) {
        const Engine::Rect r = canvas->Card(i)->GetComponent<Engine::RectTransform>()->ScreenRect();
        EXPECT_GT(r.width, 150);
        EXPECT_GT(r.x, lastX);
        EXPECT_LT(r.YMax(), 360) << "the cards leave the player in view";
        EXPECT_GE(r.y, 0);
        lastX = r.XMax();
        EXPECT_EQ(canvas->Card(i)->Name->GetText(), canvas->Offer()[i]->Name);
        // Drawn: a spot of the card's own background, left of the middle, below the icon.
        const Rgb spot = game.Pixel(static_cast<int>(r.x + 8), static_cast<int>(r.y + r.height * 0.55f));
        EXPECT_TRUE(Near(spot, {20, 50, 34}, 26)) << Text(spot);
    }
    auto* cover = player->Canvas->Host().FindChild("FireButton/ReloadCover")->GetComponent<Engine::Image>();
    EXPECT_GT(cover->FillAmount, 0.1f);
    EXPECT_LT(cover->FillAmount, 0.9f);

    // The key 2 takes the middle card; the next offer follows at once.
    Perks::Perk* middle = canvas->Offer()[1];
    PressKey(SDLK_2);
    game.Frames(2);
    ASSERT_EQ(perks->SelectedPerks.size(), 1u);
    EXPECT_EQ(perks->SelectedPerks[0], middle);
    ASSERT_TRUE(canvas->IsShowPerkPanel()) << "the second level's choice";

    // The mouse over the first card highlights it; a click takes it.
    const Engine::Rect first = canvas->Card(0)->GetComponent<Engine::RectTransform>()->ScreenRect();
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = static_cast<int>(first.Center().x);
    motion.motion.y = static_cast<int>(first.Center().y);
    Push(motion);
    game.Frames(2);
    EXPECT_TRUE(canvas->Card(0)->IsHovered());
    game.Keep("issue13-perk-hover.png");
    Perks::Perk* leftmost = canvas->Offer()[0];
    ClickAt(static_cast<int>(first.Center().x), static_cast<int>(first.Center().y));
    game.Frames(2);
    ASSERT_EQ(perks->SelectedPerks.size(), 2u);
    EXPECT_EQ(perks->SelectedPerks[1], leftmost);
    EXPECT_FALSE(canvas->IsShowPerkPanel());
    game.Frames(30);
    game.Keep("issue13-perks-taken.png");
}

}  // namespace
