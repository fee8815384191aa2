// The perk panel, the level bar, the reload cover and the fire button's zoom allocate nothing in
// frames where no perk is taken: while an offer stays open, the mouse moves over the cards and
// a reload runs. Only the frames that open an offer or take a perk may allocate.
#include <gtest/gtest.h>

#include <cstring>

#include "Character/Character.h"
#include "Character/PerkManager.h"
#include "Character/PracticeArena.h"
#include "Character/Score.h"
#include "Character/ShootController.h"
#include "UI/PerkCard.h"
#include "UI/PlayerCanvas.h"
#include "Weapons/Weapon.h"
#include "engine/input/InputSystem.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/AnimationLibrary.h"
#include "engine/services/PlatformServices.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "support/AllocationCounter.h"  // counts this program's allocations
#include "support/TestSupport.h"

using namespace Development;

namespace {

Engine::InputEvent Event(Engine::InputEventType type, const char* name = "", Engine::Vector2 at = {}) {
    Engine::InputEvent e;
    e.type = type;
    std::strncpy(e.name, name, sizeof e.name - 1);
    e.x = at.x;
    e.y = at.y;
    return e;
}

TEST(PerkAllocationTest, AnOpenOfferAllocatesNothingUntilAPerkIsTaken) {
    ASSERT_TRUE(AllocationCounter::Works());
    Testing::TempDir folder;
    Testing::TestRuntime t(THICKET_SOURCE_DATA_DIR);
    Engine::PlatformServicesOptions services;
    services.DataFolder = folder.Path();
    services.RemoteSettingsSource = std::string();
    Engine::PlatformServices::Install(t.runtime, std::move(services));
    t.runtime.AddSystem<Engine::PhysicsWorld>(t.runtime);
    t.runtime.AddSystem<Engine::NavigationSystem>(t.runtime);
    Engine::AnimationLibrary::Of(t.runtime);
    t.runtime.AddSystem<Engine::UiSystem>(t.runtime);  // lays out and builds its draw lists every frame
    auto& input = t.runtime.AddSystem<Engine::InputSystem>(t.runtime);
    t.runtime.LoadScene("TestArena");
    t.Frames(3);
    auto* arena = t.runtime.FindObjectOfType<Character::PracticeArena>();
    ASSERT_TRUE(arena && arena->Player());
    Character::Character* player = arena->Player();
    auto* canvas = player->Canvas->GetComponent<UI::PlayerCanvas>();
    auto* perks = player->GetComponent<Character::PerkManager>();
    ASSERT_TRUE(canvas && perks);
    // The mouse below the middle of the screen (it aims there; nothing is fired: hits on the
    // yard's props and dummies allocate on their own).
    input.HandleEvent(Event(Engine::InputEventType::MouseMove, "", {640, 600}));
    t.Frames(120);

    // Levels 1 to 4: three offers, one after another.
    player->Score->AddScore(900);
    t.Frames(2);
    ASSERT_TRUE(canvas->IsShowPerkPanel());
    for (int choice = 0; choice < 3; ++choice) {
        SCOPED_TRACE(choice);
        Weapons::Weapon* weapon = player->ShootController->Weapon.Get();
        weapon->SetCurrentBulletsInHolder(0);
        weapon->StartRoutine(weapon->Reload());
        t.Frames(2);
        size_t allocations = 0;
        for (int frame = 0; frame < 180; ++frame) {
            // The mouse goes over a card and off it again: its highlight comes and goes.
            if (frame % 30 == 0) {
                const Engine::Vector2 at = frame % 60 == 0
                                               ? canvas->Card(1)->GetComponent<Engine::RectTransform>()->ScreenRect().Center()
                                               : Engine::Vector2{640, 600};
                input.HandleEvent(Event(Engine::InputEventType::MouseMove, "", at));
            }
            AllocationCounter::Start();
            t.Frames(1);
            allocations += AllocationCounter::Stop();
        }
        EXPECT_EQ(allocations, 0u) << "frames with an open offer and no choice";
        EXPECT_TRUE(canvas->IsShowPerkPanel());
        ASSERT_TRUE(canvas->ChoosePerk(choice));
        t.Frames(2);
    }
    EXPECT_EQ(perks->SelectedPerks.size(), 3u);
    AllocationCounter::Start();
    t.Frames(120);
    EXPECT_EQ(AllocationCounter::Stop(), 0u) << "frames after the choices";
}

}  // namespace
