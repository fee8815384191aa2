// The shop in a real window, driven by the device events a player makes: the weapon shop opened
// with a click, a weapon bought with soft coins by clicks, the choice changed with the arrows and
// Enter and back again, Escape to the start screen, and a restart that keeps the purchase and the
// choice. With $THICKET_SCREENSHOT_DIR set, the pictures are kept there.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "Managers/GameManager.h"
#include "Managers/GameSystems.h"
#include "Managers/WeaponService.h"
#include "Settings/PlayerProfile.h"
#include "UI/LoadingScreen.h"
#include "UI/Shop/ShopTiles.h"
#include "UI/Window.h"
#include "UI/WindowManager.h"
#include "Weapons/IWeaponRepository.h"
#include "Weapons/Weapon.h"
#include "engine/audio/AudioSystem.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/services/PlatformServices.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "engine/window/Window.h"
#include "support/TestSupport.h"

using namespace Development;

namespace {

constexpr float FrameSeconds = 1.0f / 60.0f;

Engine::RuntimeOptions RealData() {
    Engine::RuntimeOptions options;
    options.dataDir = THICKET_SOURCE_DATA_DIR;
    options.seed = 5;
    return options;
}

void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

struct WindowedGame {
    explicit WindowedGame(const std::filesystem::path& folder) : runtime(RealData()) {
        Engine::PlatformServicesOptions services;
        services.DataFolder = folder;
        services.RemoteSettingsSource = std::string();
        Managers::InstallGameSystems(runtime, std::move(services));
        ui = runtime.GetSystem<Engine::UiSystem>();
        renderer = &runtime.AddSystem<Engine::Renderer>(runtime);
        Engine::WindowOptions options;
        options.vsync = false;
        window = &runtime.AddSystem<Engine::Window>(runtime, *renderer, options);
        window->AddInputSink(runtime.GetSystem<Engine::InputSystem>());
        window->AddOverlay(ui);
        ui->SetWorldToScreen([this](const Engine::Vector3& world, Engine::Vector2& screen) {
            const Engine::Camera* camera = renderer->MainCamera();
            return camera && camera->WorldToScreen(world, screen);
        });
        runtime.AddSystem<Engine::AudioSystem>();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) runtime.Frame(FrameSeconds);
    }
    // Loads the menu and waits for the start window under the splash.
    void OpenMenu() {
        runtime.LoadScene("MenuScene");
        Frames(3);
        auto* splash = runtime.FindObjectOfType<UI::LoadingScreen>(true);
        for (int i = 0; i < 240 && splash && splash->Host().ActiveInHierarchy(); ++i) Frames(1);
        Frames(2);
    }
    void Keep(const char* name) const {
        if (const char* dir = std::getenv("THICKET_SCREENSHOT_DIR")) {
            EXPECT_TRUE(window->CaptureScreenshot(std::filesystem::path(dir) / name));
        }
    }
    std::string Focused() const {
        const Engine::SceneObject* f = ui->FocusedWidget();
        return f ? f->Name() : "(none)";
    }
    std::string CurrentWindow() {
        auto* manager = runtime.FindObjectOfType<UI::WindowManager>();
        UI::Window* w = manager ? manager->CurrentWindow() : nullptr;
        return w ? w->Host().Name() : "-";
    }
    std::string SelectedWeapon() {
        auto* manager = Managers::GameManager::Instance();
        Weapons::Weapon* w = manager ? manager->WeaponRepository().GetSelectedWeapon() : nullptr;
        return w ? w->Name : "-";
    }
    Engine::PreferenceStore& Store() { return *runtime.GetSystem<Engine::PreferenceStore>(); }
    // A left click in the middle of a widget, as the mouse makes it.
    void Click(const std::string& path) {
        Engine::SceneObject* target = runtime.Find(path);
        ASSERT_NE(target, nullptr) << path;
        const Engine::Rect r = target->GetComponent<Engine::RectTransform>()->ScreenRect();
        const int x = static_cast<int>(r.x + r.width * 0.5f), y = static_cast<int>(r.y + r.height * 0.5f);
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.x = x;
        motion.motion.y = y;
        Push(motion);
        Frames(1);
        for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
            Push(e);
            Frames(1);
        }
    }
    // Wheel steps over the middle of a widget (negative: toward the player).
    void Wheel(const std::string& path, int steps) {
        Engine::SceneObject* target = runtime.Find(path);
        ASSERT_NE(target, nullptr) << path;
        const Engine::Rect r = target->GetComponent<Engine::RectTransform>()->ScreenRect();
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.x = static_cast<int>(r.x + r.width * 0.5f);
        motion.motion.y = static_cast<int>(r.y + r.height * 0.5f);
        Push(motion);
        Frames(1);
        for (int i = 0; i < std::abs(steps); ++i) {
            SDL_Event e{};
            e.type = SDL_MOUSEWHEEL;
            e.wheel.y = steps < 0 ? -1 : 1;
            e.wheel.preciseY = static_cast<float>(e.wheel.y);
            e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
            Push(e);
            Frames(1);
        }
        Frames(30);  // a scroll view may ease toward where the wheel sent it
    }
    void Press(SDL_Keycode key) {
        for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event e{};
            e.type = type;
            e.key.keysym.sym = key;
            Push(e);
            Frames(1);
        }
    }
    // Arrows until the focus is on `name` (at most `steps` presses).
    bool MoveFocusTo(const std::string& name, SDL_Keycode key, int steps = 10) {
        for (int i = 0; i < steps && Focused() != name; ++i) Press(key);
        return Focused() == name;
    }

    Engine::Runtime runtime;
    Engine::UiSystem* ui = nullptr;
    Engine::Renderer* renderer = nullptr;
    Engine::Window* window = nullptr;
};

const std::string Shop = "Menu/WeaponShopWindow";
const std::string Tiles = Shop + "/Row/Viewport/Content/";

int ExpOfLevel(int level) {
    int exp = 0;
    while (Settings::PlayerProfile::GetLevelByExp(exp) < level) ++exp;
    return exp;
}

}  // namespace

TEST(ShopWindow, AWeaponBoughtWithSoftCoinsByMouseIsChosenByMouseAndByKeysAndARestartKeepsIt) {
    Testing::TempDir folder;
    {
        WindowedGame game(folder.Path());
        game.Store().SetInt(Settings::PlayerProfile::PlayerSoftCoinsKey, 5000);
        game.Store().SetInt(Settings::PlayerProfile::PlayerExpKey, ExpOfLevel(3));
        game.Store().Save();
        game.OpenMenu();
        ASSERT_EQ(game.CurrentWindow(), "StartWindow");
        game.Keep("shop-window-menu.png");

        game.Click("Menu/StartWindow/WeaponsButton");
        ASSERT_EQ(game.CurrentWindow(), "WeaponShopWindow");
        EXPECT_EQ(game.SelectedWeapon(), "Big Boy");
        auto* buy = game.runtime.FindObjectOfType<UI::BuyPanel>();
        ASSERT_NE(buy, nullptr);

        // The row is wider than the screen: the wheel over it shows the tiles to the right, and
        // back.
        auto* content = game.runtime.Find(Tiles + "Big Boy")->Parent()->GetComponent<Engine::RectTransform>();
        ASSERT_NE(content, nullptr);
        const float start = content->AnchoredPosition.x;
        game.Wheel(Shop + "/Row", -3);
        EXPECT_LT(content->AnchoredPosition.x, start) << "toward the player: further right";
        game.Wheel(Shop + "/Row", 3);
        EXPECT_FLOAT_EQ(content->AnchoredPosition.x, start);

        // Wesson, not owned: offered for 600 soft coins, not chosen.
        game.Click(Tiles + "Wesson");
        ASSERT_NE(buy->SelectedItem(), nullptr);
        EXPECT_EQ(buy->SelectedItem()->ItemName(), "Wesson");
        EXPECT_EQ(game.SelectedWeapon(), "Big Boy");
        ASSERT_TRUE(buy->Panel && buy->Panel->ActiveInHierarchy());
        ASSERT_TRUE(buy->SoftButton && buy->SoftButton->Interactable());
        game.Keep("shop-window-offer.png");

        game.Click(Shop + "/Buy/Panel/Soft");
        auto* profile = game.runtime.FindObjectOfType<Settings::PlayerProfile>();
        EXPECT_EQ(profile->SoftCoins(), 4400);
        EXPECT_EQ(game.Store().GetString(Managers::WeaponService::BoughtWeaponsKey), "Big Boy,Wesson");
        EXPECT_EQ(game.SelectedWeapon(), "Wesson") << "a bought weapon is chosen at once";
        EXPECT_FALSE(buy->Panel->ActiveInHierarchy());
        auto* wesson = game.runtime.Find(Tiles + "Wesson")->GetComponent<UI::ConfiguratorWeapon>();
        ASSERT_TRUE(wesson->EquippedBadge);
        EXPECT_TRUE(wesson->EquippedBadge->ActiveSelf());
        game.Keep("shop-window-bought.png");

        // By mouse back to Big Boy, then by the keys to Wesson again.
        game.Click(Tiles + "Big Boy");
        EXPECT_EQ(game.SelectedWeapon(), "Big Boy");
        ASSERT_TRUE(game.MoveFocusTo("Wesson", SDLK_RIGHT)) << game.Focused();
        game.Press(SDLK_RETURN);
        EXPECT_EQ(game.SelectedWeapon(), "Wesson");
        ASSERT_TRUE(game.MoveFocusTo("Big Boy", SDLK_LEFT)) << game.Focused();
        game.Press(SDLK_RETURN);
        EXPECT_EQ(game.SelectedWeapon(), "Big Boy");
        ASSERT_TRUE(game.MoveFocusTo("Wesson", SDLK_RIGHT)) << game.Focused();
        game.Press(SDLK_RETURN);
        EXPECT_EQ(game.SelectedWeapon(), "Wesson");

        game.Press(SDLK_ESCAPE);
        EXPECT_EQ(game.CurrentWindow(), "StartWindow");
    }

    // A restart on the same folder: the purchase, the price paid and the choice hold.
    WindowedGame again(folder.Path());
    again.OpenMenu();
    EXPECT_EQ(again.SelectedWeapon(), "Wesson");
    EXPECT_EQ(again.Store().GetString(Managers::WeaponService::BoughtWeaponsKey), "Big Boy,Wesson");
    EXPECT_EQ(again.runtime.FindObjectOfType<Settings::PlayerProfile>()->SoftCoins(), 4400);
    again.Click("Menu/StartWindow/WeaponsButton");
    ASSERT_EQ(again.CurrentWindow(), "WeaponShopWindow");
    auto* buy = again.runtime.FindObjectOfType<UI::BuyPanel>();
    ASSERT_TRUE(buy && buy->SelectedItem());
    EXPECT_EQ(buy->SelectedItem()->ItemName(), "Wesson") << "the shop opens on the choice";
}

// The character shop by mouse: Maria, sold only here, is offered with her price and the reason a
// button is off; Escape leads back to the start screen.
TEST(ShopWindow, TheCharacterShopOffersMariaAndEscapeLeadsBack) {
    Testing::TempDir folder;
    WindowedGame game(folder.Path());
    game.OpenMenu();
    ASSERT_EQ(game.CurrentWindow(), "StartWindow");
    game.Click("Menu/StartWindow/CharactersButton");
    ASSERT_EQ(game.CurrentWindow(), "CharacterShopWindow");
    const std::string shop = "Menu/CharacterShopWindow";
    game.Click(shop + "/Row/Viewport/Content/Maria");
    UI::BuyPanel* buy = nullptr;
    for (auto* panel : game.runtime.FindObjectsOfType<UI::BuyPanel>())
        if (panel->Host().ActiveInHierarchy()) buy = panel;
    ASSERT_NE(buy, nullptr);
    ASSERT_NE(buy->SelectedItem(), nullptr);
    EXPECT_EQ(buy->SelectedItem()->ItemName(), "Maria");
    ASSERT_TRUE(buy->Panel && buy->Panel->ActiveInHierarchy());
    EXPECT_FALSE(buy->ReasonText->GetText().empty()) << "a button that cannot sell says why";
    game.Frames(2);
    game.Keep("shop-window-characters.png");
    game.Press(SDLK_ESCAPE);
    EXPECT_EQ(game.CurrentWindow(), "StartWindow");
    game.Frames(2);
    game.Keep("shop-window-menu-after.png");
}
