// The player's controls canvas of the game's own data (data/Resources/UI/PlayerControls.json),
// in the practice yard, headless with the desktop's keys, mouse and gamepad: the level bar, the
// perk panel and its cards, the taken-perk row, the fire button's reload cover and its zoom.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <typeindex>

#include "Character/Character.h"
#include "Character/LevelRepository.h"
#include "Character/PerkManager.h"
#include "Character/PointerHoldHandler.h"
#include "Character/PracticeArena.h"
#include "Character/Score.h"
#include "Character/ShootController.h"
#include "Perks/Perk.h"
#include "Perks/RicochetPerk.h"
#include "Perks/ThroughWallsPerk.h"
#include "UI/PerkCard.h"
#include "UI/PlayerCanvas.h"
#include "UI/PointerHoldZoom.h"
#include "UI/ShotCooldown.h"
#include "Weapons/ProjectileWeapon.h"
#include "engine/input/InputSystem.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/AnimationLibrary.h"
#include "engine/services/PlatformServices.h"
#include "engine/services/RemoteSettings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "support/TestSupport.h"

using namespace Development;
using Fighter = Development::Character::Character;
using Development::Perks::Perk;

namespace {

// Drives the canvas as a match would: score goes in through the player's Score, input goes in as
// events, and after stepped frames the tests read back the panel, the offer, the cards and the
// perks the manager holds. Apart from one zoom test on a bare runtime, each test builds Yards of
// its own, so no score, perk or setting passes to the next. The yard's constructor can only record
// that something is missing, so these tests check the canvas pointer before using it. The order of
// event, frame and check matters, because input is acted on as frames run.
Engine::InputEvent Event(Engine::InputEventType type, const char* name = "", Engine::Vector2 at = {}) {
    Engine::InputEvent e;
    e.type = type;
    // strncpy adds no terminator when it cuts a long name short, so the copy stops one byte early
    // and the last byte keeps the value InputEvent gave it.
    std::strncpy(e.name, name, sizeof e.name - 1);
    e.x = at.x;
    e.y = at.y;
    e.button = Engine::MouseButton::Left;
    return e;
}

// The practice yard with the player's controls, under `remote` settings (applied before the
// scene, so its repositories read them as they are made).
struct Yard {
    explicit Yard(const std::string& remote = "{}") : t(THICKET_SOURCE_DATA_DIR) {
        Engine::PlatformServicesOptions services;
        services.DataFolder = folder.Path();
        services.RemoteSettingsSource = std::string();
        Engine::PlatformServices::Install(t.runtime, std::move(services));
        EXPECT_TRUE(t.runtime.GetSystem<Engine::RemoteSettings>()->ApplyDocument(remote));
        t.runtime.AddSystem<Engine::PhysicsWorld>(t.runtime);
        t.runtime.AddSystem<Engine::NavigationSystem>(t.runtime);
        Engine::AnimationLibrary::Of(t.runtime);
        ui = &t.runtime.AddSystem<Engine::UiSystem>(t.runtime);
        input = &t.runtime.AddSystem<Engine::InputSystem>(t.runtime);
        t.runtime.LoadScene("TestArena");
        // The arena is asked for its player only after a few frames, so that what the scene sets
        // up in its first frames is in place.
        t.Frames(3);
        auto* arena = t.runtime.FindObjectOfType<Character::PracticeArena>();
        player = arena ? arena->Player() : nullptr;
        EXPECT_NE(player, nullptr);
        // GoogleTest's ASSERT macros return from the function and cannot be used in a constructor,
        // so a missing player is recorded and the rest skipped. The canvas and perk pointers then
        // stay null, which is what the tests check first.
        if (!player) return;
        canvas = player->Canvas ? player->Canvas->GetComponent<UI::PlayerCanvas>() : nullptr;
        perks = player->GetComponent<Character::PerkManager>();
        EXPECT_NE(canvas, nullptr);
    }
    void Frames(int n) { t.Frames(n); }
    // Down and up each get a frame of their own, so the press is seen as held for one frame and
    // the key is free again on return. A test that needs a key held longer sends the two events
    // itself.
    void Press(const char* key, bool gamepad = false) {
        input->HandleEvent(Event(gamepad ? Engine::InputEventType::GamepadButtonDown : Engine::InputEventType::KeyDown, key));
        Frames(1);
        input->HandleEvent(Event(gamepad ? Engine::InputEventType::GamepadButtonUp : Engine::InputEventType::KeyUp, key));
        Frames(1);
    }
    void MouseTo(Engine::Vector2 at) {
        input->HandleEvent(Event(Engine::InputEventType::MouseMove, "", at));
        Frames(1);
    }
    // The pointer is moved and a frame run before the button goes down, so the card under it is
    // already the hovered one when the press arrives. As in Press, down and up fall in separate
    // frames.
    void Click(Engine::Vector2 at) {
        MouseTo(at);
        input->HandleEvent(Event(Engine::InputEventType::MouseButtonDown, "", at));
        Frames(1);
        input->HandleEvent(Event(Engine::InputEventType::MouseButtonUp, "", at));
        Frames(1);
    }
    // The centre of a card on the screen.
    Engine::Vector2 CardCentre(size_t index) const {
        return canvas->Card(index)->GetComponent<Engine::RectTransform>()->ScreenRect().Center();
    }
    size_t CardsShown() const {
        size_t n = 0;
        // Activity in the hierarchy is asked for, not the card's own flag, so a card under a
        // hidden panel does not count as shown.
        for (size_t i = 0; i < canvas->CardCount(); ++i) n += canvas->Card(i)->Host().ActiveInHierarchy() ? 1 : 0;
        return n;
    }
    // Looked up on each call because the number keys can change the weapon held. The cast gives
    // null for a weapon that is not a projectile weapon.
    Weapons::ProjectileWeapon* Weapon() const {
        return dynamic_cast<Weapons::ProjectileWeapon*>(player->ShootController->Weapon.Get());
    }
    const Engine::Text* FindText(const char* path) const {
        Engine::SceneObject* o = canvas->Host().FindChild(path);
        return o ? o->GetComponent<Engine::Text>() : nullptr;
    }

    // Members are built in this order and destroyed in reverse, so the folder exists before the
    // runtime whose services write to it and outlives that runtime.
    Testing::TempDir folder;
    Testing::TestRuntime t;
    Engine::UiSystem* ui = nullptr;
    Engine::InputSystem* input = nullptr;
    Fighter* player = nullptr;
    UI::PlayerCanvas* canvas = nullptr;
    Character::PerkManager* perks = nullptr;
};

TEST(PlayerCanvasTest, TheLevelBarFollowsScoreAndLevelAndTakesNoPointer) {
    Yard yard;
    ASSERT_NE(yard.canvas, nullptr);
    Engine::Slider* bar = yard.canvas->LevelSlider.Get();
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->MinValue(), 0);
    // Level 1 spans 0 to 250 points. The bar works in total score, not in points gained within the
    // level: 100 + 200 = 300 passes 250, so the range becomes 250 to 550 and the value reads 300,
    // not 50.
    EXPECT_FLOAT_EQ(bar->MaxValue(), 250);
    EXPECT_EQ(yard.canvas->LevelText->GetText(), "1");
    yard.player->Score->AddScore(100);
    // No frame has run since the score was added, so the bar has to follow the score at once and
    // not on its next update.
    EXPECT_FLOAT_EQ(bar->Value(), 100);
    yard.Frames(2);
    EXPECT_FALSE(yard.canvas->IsShowPerkPanel()) << "no perk at level 1";
    yard.player->Score->AddScore(200);
    EXPECT_FLOAT_EQ(bar->MinValue(), 250);
    EXPECT_FLOAT_EQ(bar->MaxValue(), 550);
    EXPECT_FLOAT_EQ(bar->Value(), 300);
    EXPECT_EQ(yard.canvas->LevelText->GetText(), "2");
    EXPECT_TRUE(yard.canvas->IsShowPerkPanel()) << "level 2 owes a perk at once";
    yard.Frames(1);
    const Engine::Rect r = bar->GetComponent<Engine::RectTransform>()->ScreenRect();
    // A collapsed bar would let the raycast below pass without proving anything, so its width is
    // checked first.
    ASSERT_GT(r.width, 100);
    EXPECT_EQ(yard.ui->Raycast(r.Center()), nullptr) << "the bar takes no pointer";
}

TEST(PlayerCanvasTest, ReachingLevelFourInOneGainOffersThreeChoicesOneAfterAnother) {
    Yard yard;
    ASSERT_NE(yard.canvas, nullptr);
    // The argument is the level being left: GetExpToNewLevel(3) is the score that reaches level 4,
    // which owes three perks, one each for levels 2, 3 and 4.
    yard.player->Score->AddScore(Character::LevelRepository::GetExpToNewLevel(3));
    ASSERT_EQ(yard.player->Score->CurrentLvl(), 4);
    for (int choice = 0; choice < 3; ++choice) {
        SCOPED_TRACE(choice);
        // Choosing a perk closes the panel at once, and the next owed offer opens during the
        // following frame. Without this frame the second round would find the panel shut.
        yard.Frames(1);
        ASSERT_TRUE(yard.canvas->IsShowPerkPanel());
        ASSERT_EQ(yard.canvas->Offer().size(), 3u);
        EXPECT_EQ(yard.CardsShown(), 3u);
        // Collects the class of each offered perk. A set drops duplicates, so a size of 3 after
        // the loop means that no kind was offered twice.
        std::set<std::type_index> classes;
        for (size_t i = 0; i < 3; ++i) {
            const Perk* perk = yard.canvas->Offer()[i];
            classes.insert(typeid(*perk));
            // Each card: the perk's icon, its name and one line with its number.
            const UI::PerkCard* card = yard.canvas->Card(i);
            EXPECT_EQ(card->Name->GetText(), perk->Name);
            EXPECT_EQ(card->Effect->GetText(), perk->Description());
            EXPECT_FALSE(card->Effect->GetText().empty());
            EXPECT_EQ(card->Icon->Icon, yard.canvas->IconFor(*perk));
            EXPECT_NE(card->Icon->Icon, yard.canvas->FallbackSprite) << "every offered perk has its own icon";
        }
        EXPECT_EQ(classes.size(), 3u);
        // Kept before choosing, because the offer it is read from belongs to the panel that
        // ChoosePerk closes. The manager must then hold this same object, not a copy.
        Perk* chosen = yard.canvas->Offer()[1];
        EXPECT_TRUE(yard.canvas->ChoosePerk(1));
        EXPECT_FALSE(yard.canvas->IsShowPerkPanel());
        EXPECT_FALSE(yard.canvas->PerkPanel->ActiveSelf());
        EXPECT_EQ(yard.perks->SelectedPerks.back(), chosen);
        EXPECT_FALSE(yard.canvas->ChoosePerk(0)) << "a closed panel takes nothing";
    }
    // One frame was enough to open each earlier offer, so thirty without one show that nothing
    // more is owed.
    yard.Frames(30);
    EXPECT_FALSE(yard.canvas->IsShowPerkPanel()) << "three perks for levels 2 to 4, no more";
    EXPECT_EQ(yard.perks->SelectedPerks.size(), 3u);
}

TEST(PlayerCanvasTest, AShortOfferHidesTheCardsLeftOverAndAnEmptyOneNeverOpens) {
    struct Case {
        const char* remote;
        size_t cards;
    };
    // The offer draws on six perks and shows at most three cards. Switching off four leaves two,
    // reload speed and projectile range, so two cards; switching off all six leaves none, and the
    // panel must stay shut although level 2 is reached.
    const Case cases[] = {
        {"{}", 3},
        {R"({"IncreaseSpeedAvailable": false, "IncreaseMaxHealthAvailable": false, "IncreaseDamageAvailable": false,
             "AdditionalAmmoAvailable": false})", 2},
        {R"({"IncreaseSpeedAvailable": false, "IncreaseMaxHealthAvailable": false, "IncreaseDamageAvailable": false,
             "AdditionalAmmoAvailable": false, "ReduceReloadSpeedAvailable": false,
             "IncreaseProjectileRangeAvailable": false})", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remote);
        Yard yard(c.remote);
        ASSERT_NE(yard.canvas, nullptr);
        yard.player->Score->AddScore(250);
        yard.Frames(150);  // more than one retry of an empty offer
        EXPECT_EQ(yard.canvas->IsShowPerkPanel(), c.cards > 0);
        EXPECT_EQ(yard.canvas->PerkPanel->ActiveSelf(), c.cards > 0);
        EXPECT_EQ(yard.canvas->Offer().size(), c.cards);
        // With no offer there are no cards to press, and Offer()[1] below would read past the end.
        if (c.cards == 0) continue;
        EXPECT_EQ(yard.CardsShown(), c.cards);
        // A key on a hidden card takes nothing; one on a shown card takes its perk.
        if (c.cards < 3) {
            // Only the two-card case gets here. The third card is hidden, so its key must neither
            // take a perk nor close the panel.
            yard.Press("3");
            EXPECT_TRUE(yard.canvas->IsShowPerkPanel());
            EXPECT_TRUE(yard.perks->SelectedPerks.empty());
        }
        Perk* second = yard.canvas->Offer()[1];
        yard.Press("2");
        ASSERT_EQ(yard.perks->SelectedPerks.size(), 1u);
        EXPECT_EQ(yard.perks->SelectedPerks[0], second);
    }
}

TEST(PlayerCanvasTest, CardsAreTakenByKeysGamepadAndClicksAndAClickNeverFires) {
    Yard yard;
    ASSERT_NE(yard.canvas, nullptr);
    yard.player->Score->AddScore(Character::LevelRepository::GetExpToNewLevel(4));  // level 5: four perks
    struct Way {
        const char* what;
        int card;
        std::function<void()> take;
    };
    // Level 5 owes four perks, so each way has one offer to take from. The click works out its
    // card's position when it runs, after the offer has opened, and not when this table is built.
    const Way ways[] = {
        {"key 1", 0, [&] { yard.Press("1"); }},
        {"gamepad Y", 1, [&] { yard.Press("y", true); }},
        {"keypad 3", 2, [&] { yard.Press("Keypad 3"); }},
        {"a click on the third card", 2, [&] { yard.Click(yard.CardCentre(2)); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        yard.Frames(1);
        ASSERT_TRUE(yard.canvas->IsShowPerkPanel());
        Perk* expected = yard.canvas->Offer()[static_cast<size_t>(way.card)];
        const size_t before = yard.perks->SelectedPerks.size();
        Weapons::ProjectileWeapon* weapon = yard.Weapon();
        ASSERT_NE(weapon, nullptr);
        // The check after the choice allows more bullets than this but not fewer: a reload may
        // refill the holder meanwhile, while a shot would take from it.
        const int bullets = weapon->CurrentBulletsInHolder();
        way.take();
        ASSERT_EQ(yard.perks->SelectedPerks.size(), before + 1);
        EXPECT_EQ(yard.perks->SelectedPerks.back(), expected);
        // A few more frames, so that a shot set off by the click would have shown up in the bullet
        // count.
        yard.Frames(3);
        EXPECT_GE(weapon->CurrentBulletsInHolder(), bullets) << "taking a card fired no shot";
    }
    // The row by the level bar: one slot per kind taken, with the count where it is above one.
    std::vector<std::pair<std::type_index, int>> kinds;
    // Counts the perks by class in the order each class was first taken. A vector keeps that
    // order, which the slots are compared with below; a map would sort by type instead.
    for (const Perk* p : yard.perks->SelectedPerks) {
        auto it = std::find_if(kinds.begin(), kinds.end(), [&](const auto& k) { return k.first == typeid(*p); });
        if (it == kinds.end()) kinds.emplace_back(typeid(*p), 1);
        else ++it->second;
    }
    Engine::SceneObject* row = yard.canvas->TakenPerks.Get();
    ASSERT_NE(row, nullptr);
    size_t shown = 0;
    for (size_t i = 0; i < row->ChildCount(); ++i) {
        Engine::SceneObject* slot = row->Child(i);
        // Inactive slots are skipped, so the nth active slot is matched with the nth kind.
        if (!slot->ActiveSelf()) continue;
        ASSERT_LT(shown, kinds.size());
        const std::string count = slot->FindChild("Count")->GetComponent<Engine::Text>()->GetText();
        // A kind taken twice reads ×2, and one taken once has an empty text.
        EXPECT_EQ(count, kinds[shown].second > 1 ? "\u00D7" + std::to_string(kinds[shown].second) : "");
        ++shown;
    }
    // The loop catches a slot too many; this catches a kind that got no slot.
    EXPECT_EQ(shown, kinds.size());
}

TEST(PlayerCanvasTest, AnOpenOfferLeavesTheArrowsAndTheGamepadsAToTheMatch) {
    Yard yard;
    ASSERT_NE(yard.canvas, nullptr);
    yard.player->Score->AddScore(250);
    yard.Frames(2);
    ASSERT_TRUE(yard.canvas->IsShowPerkPanel());
    // The cards have keys of their own: the menus' focus never lands on them, so the arrows
    // still walk and A (or Enter) takes no card.
    yard.input->HandleEvent(Event(Engine::InputEventType::KeyDown, "Left"));
    // The axis is read while the key is still down, so Press, which releases it, would not do
    // here.
    yard.Frames(1);
    EXPECT_LT(yard.input->GetAxis2D("Move").x, -0.5f);
    yard.input->HandleEvent(Event(Engine::InputEventType::KeyUp, "Left"));
    yard.Press("a", true);
    yard.Press("Return");
    EXPECT_EQ(yard.ui->FocusedWidget(), nullptr);
    EXPECT_TRUE(yard.perks->SelectedPerks.empty());
    EXPECT_TRUE(yard.canvas->IsShowPerkPanel());
    // Shows that the gamepad could take a card all along, so the empty list above is due to the
    // buttons chosen and not to input failing to arrive.
    yard.Press("b", true);
    EXPECT_EQ(yard.perks->SelectedPerks.size(), 1u) << "B takes the third card";
}

TEST(PlayerCanvasTest, EveryPerkOfTheIconMapHasItsOwnIcon) {
    Yard yard;
    ASSERT_NE(yard.canvas, nullptr);
    Perks::ThroughWallsPerk walls;
    EXPECT_EQ(yard.canvas->IconFor(walls), "Wall");
    std::set<std::string> icons{"Wall"};
    for (const auto& perk : yard.perks->Perks()) icons.insert(yard.canvas->IconFor(*perk));
    // Six icons from the manager's perks and the wall's make seven only if no two are the same,
    // since the set drops repeats.
    EXPECT_EQ(icons.size(), 7u);
    EXPECT_EQ(icons.count(yard.canvas->FallbackSprite), 0u);
    Perks::RicochetPerk unmapped;  // never offered: the fallback
    EXPECT_EQ(yard.canvas->IconFor(unmapped), yard.canvas->FallbackSprite);
}

TEST(PlayerCanvasTest, TheMouseOverACardHighlightsIt) {
    Yard yard;
    ASSERT_NE(yard.canvas, nullptr);
    yard.player->Score->AddScore(250);
    yard.Frames(2);
    ASSERT_TRUE(yard.canvas->IsShowPerkPanel());
    UI::PerkCard* card = yard.canvas->Card(1);
    yard.MouseTo(yard.CardCentre(1));
    // One more frame after the move, so the highlight and the scale have followed the hover before
    // they are read.
    yard.Frames(1);
    EXPECT_TRUE(card->IsHovered());
    EXPECT_TRUE(card->Highlight->ActiveSelf());
    EXPECT_GT(card->Host().LocalScale().x, 1.0f);
    EXPECT_FALSE(yard.canvas->Card(0)->IsHovered());
    // A point away from the cards, to check that leaving undoes both the highlight and the
    // enlargement.
    yard.MouseTo({5, 700});
    yard.Frames(1);
    EXPECT_FALSE(card->IsHovered());
    EXPECT_FALSE(card->Highlight->ActiveSelf());
    EXPECT_FLOAT_EQ(card->Host().LocalScale().x, 1.0f);
}

TEST(PlayerCanvasTest, AnOfferOpenAtADeathIsDrawnAfreshAfterTheRespawn) {
    Yard yard;
    ASSERT_NE(yard.canvas, nullptr);
    yard.player->Score->AddScore(250);
    yard.Frames(1);
    ASSERT_TRUE(yard.canvas->IsShowPerkPanel());
    // Switching the player off and on stands in for the death and the respawn. No perk was taken,
    // so level 2 still owes one.
    yard.player->SetActive(false);
    yard.Frames(1);
    yard.player->SetActive(true);
    // Checked before any frame runs: coming back must find the panel already closed, and only the
    // next frame may open a new offer.
    EXPECT_FALSE(yard.canvas->IsShowPerkPanel());
    EXPECT_FALSE(yard.canvas->PerkPanel->ActiveSelf()) << "no stale cards";
    yard.Frames(1);
    EXPECT_TRUE(yard.canvas->IsShowPerkPanel());
    EXPECT_EQ(yard.canvas->Offer().size(), 3u);
}

TEST(PlayerCanvasTest, WhileAPerkIsOfferedTheNumberKeysTakeItsCardsNotWeapons) {
    Yard yard;
    ASSERT_NE(yard.canvas, nullptr);
    const std::string weapon = yard.Weapon()->Name;
    yard.player->Score->AddScore(250);
    yard.Frames(1);
    ASSERT_TRUE(yard.canvas->IsShowPerkPanel());
    yard.Press("2");
    EXPECT_EQ(yard.perks->SelectedPerks.size(), 1u);
    EXPECT_EQ(yard.player->ShootController->Weapon->Name, weapon);
    // Level 2 owed a single perk, so no offer is open now. That this key does change the weapon
    // shows that the one above was held back by the offer and was not simply dead.
    yard.Press("4");
    EXPECT_EQ(yard.player->ShootController->Weapon->Name, "Quadzooka") << "no offer open: the keys switch weapons";
}

TEST(ShotCooldownTest, TheCoverShowsTheReloadLeftOnlyForPositiveTimes) {
    Yard yard;
    ASSERT_NE(yard.canvas, nullptr);
    Weapons::ProjectileWeapon* weapon = yard.Weapon();
    Engine::SceneObject* coverObject = yard.canvas->Host().FindChild("FireButton/ReloadCover");
    ASSERT_NE(coverObject, nullptr);
    auto* cover = coverObject->GetComponent<Engine::Image>();
    ASSERT_NE(coverObject->GetComponent<UI::ShotCooldown>(), nullptr);
    struct Case {
        float reloadTime, left, fill;
    };
    // Between frames the reload runs on by one frame (1/60 s) when it is running.
    const Case cases[] = {{2.0f, 1.0f, 0.5f}, {2.0f, 0.0f, 0.0f}, {2.0f, 5.0f, 1.0f},
                          {0.0f, 0.5f, 0.0f}, {-0.3f, 0.2f, 0.0f}, {-0.3f, 0.0f, 0.0f}};
    // The fill is the time left over the reload time, held between 0 and 1: 1 of 2 seconds gives
    // 0.5, and 5 of 2 would give 2.5 but stops at 1. A reload time of 0 or below gives 0, so there
    // is no division by zero.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.reloadTime << " " << c.left);
        weapon->ReloadTime = c.reloadTime;
        weapon->CurrentReloadTime = c.left;
        EXPECT_FLOAT_EQ(UI::ShotCooldown::CoverFill(*weapon), c.fill);
        yard.Frames(1);
        // The frame may have moved the reload on, so the image is compared with a fill worked out
        // afresh and not with the table's number.
        EXPECT_FLOAT_EQ(cover->FillAmount, UI::ShotCooldown::CoverFill(*weapon));
        // While the weapon cannot shoot the cover takes the pointer, so presses land on it and not
        // on the fire button beneath.
        EXPECT_EQ(cover->RaycastTarget, weapon->CantShoot());
    }
    // The running reload, the delay between shots and the holder are all reset, because CantShoot,
    // which the cover's raycast flag follows, is not about the reload alone.
    weapon->CurrentReloadTime = 0;
    weapon->CurrentShotDelay = 0;
    weapon->SetCurrentBulletsInHolder(weapon->MaxBulletsInHolder);
    yard.Frames(1);
    EXPECT_FLOAT_EQ(cover->FillAmount, 0.0f);
    EXPECT_FALSE(cover->RaycastTarget);
}

TEST(PointerHoldZoomTest, AHeldButtonShrinksToItsFactorInATenthOfASecondAndGrowsBack) {
    Testing::TestRuntime t;
    Engine::SceneObject& button = t.runtime.CreateObject("Button");
    auto* rect = button.AddComponent<Engine::RectTransform>();
    rect->SizeDelta = {200, 100};
    auto* hold = button.AddComponent<Character::PointerHoldHandler>();
    button.AddComponent<UI::PointerHoldZoom>();
    // One frame before the hold begins, so the zoom starts from the button's full size.
    t.Frames(1);
    hold->IsHolding = true;
    // Six frames of 1/60 s are the tenth of a second in which 200 by 100 shrinks to 0.9 of itself,
    // 180 by 90.
    t.Frames(6);
    EXPECT_NEAR(rect->SizeDelta.x, 180, 1e-3);
    EXPECT_NEAR(rect->SizeDelta.y, 90, 1e-3);
    t.Frames(10);
    EXPECT_NEAR(rect->SizeDelta.x, 180, 1e-3) << "no further than the factor";
    hold->IsHolding = false;
    // The change is linear: half the time gives back half of the 20 units lost, so the width is
    // 190 on the way to 200.
    t.Frames(3);
    EXPECT_NEAR(rect->SizeDelta.x, 190, 1e-3);
    t.Frames(3);
    EXPECT_NEAR(rect->SizeDelta.x, 200, 1e-3);
    EXPECT_NEAR(rect->SizeDelta.y, 100, 1e-3);
}

TEST(PointerHoldZoomTest, TheFireButtonShrinksWhileSpaceHoldsIt) {
    Yard yard;
    ASSERT_NE(yard.canvas, nullptr);
    auto* fire = yard.canvas->Host().FindChild("FireButton")->GetComponent<Engine::RectTransform>();
    // Read from the canvas data instead of being written here, so the button can be resized there
    // without breaking the test.
    const float size = fire->SizeDelta.x;
    yard.input->HandleEvent(Event(Engine::InputEventType::KeyDown, "Space"));
    // Twelve frames are 0.2 s, twice what the zoom takes, which leaves room for the key to reach
    // the button's hold handler.
    yard.Frames(12);
    EXPECT_NEAR(fire->SizeDelta.x, size * 0.9f, 1e-3);
    yard.input->HandleEvent(Event(Engine::InputEventType::KeyUp, "Space"));
    yard.Frames(12);
    EXPECT_NEAR(fire->SizeDelta.x, size, 1e-3);
}

}  // namespace
