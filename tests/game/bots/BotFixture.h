#pragma once
#include <gtest/gtest.h>

#include <string>

#include "Bots/BotController.h"
#include "Bots/BotDifficulty.h"
#include "Character/Character.h"
#include "Character/MockPlayerController.h"
#include "support/TestSupport.h"

namespace Engine {
class NavigationSystem;
class PreferenceStore;
}  // namespace Engine
namespace Development::Managers {
class GameManager;
class PickupManager;
}  // namespace Development::Managers
namespace Development::Room {
class RoomManager;
}
namespace Development::Pickups {
class ScoreGemPickup;
}

namespace Testing {

using Fighter = Development::Character::Character;

// A flat walkable square of 40 x 40 around the origin on the small match data, with physics,
// navigation, a room manager (that spawns nobody), the pickup registry (every death drops an aid
// kit; gems made later are announced to it) and a game manager whose bot flags are off: the tests drive the states themselves unless
// they switch the flags on before Ready().
class BotWorld : public ::testing::Test {
protected:
    BotWorld();

    // A static box of `size` centred at `center` (its bottom on the ground for y = size.y / 2).
    Engine::SceneObject& Box(Engine::Vector3 center, Engine::Vector3 size, const char* layer = "Default");
    // The test Bob at `position`, facing +z, with a movement controller; a bot of `difficulty` or
    // the player; listed in the room. `weapon`: a weapon template, or none.
    Fighter* MakeCharacter(const std::string& name, Engine::Vector3 position, bool bot,
                           Development::Bots::BotDifficulty difficulty = Development::Bots::BotDifficulty::Middle,
                           const char* weapon = nullptr);
    // An aid kit lying at `position`.
    Engine::SceneObject& AidKitAt(Engine::Vector3 position);
    Development::Pickups::ScoreGemPickup* GemAt(Engine::Vector3 position);
    // Builds the navigation mesh from what stands now and runs the first frame.
    void Ready();
    void Frames(int count) { t.Frames(count); }

    static Development::Bots::BotController& Brain(Fighter* bot);
    static Development::Character::MockPlayerController& Input(Fighter* bot);

    TempDir folder;
    TestRuntime t{std::string(THICKET_TEST_DATA_DIR) + "/match"};
    Engine::PreferenceStore* store = nullptr;
    Engine::NavigationSystem* navigation = nullptr;
    Development::Room::RoomManager* rooms = nullptr;
    Development::Managers::PickupManager* pickups = nullptr;
    Development::Managers::GameManager* game = nullptr;
};

// A state object entered on a bot's controller the way the controller enters its own, for
// calling the shared moves directly.
template <class State>
struct Probe {
    explicit Probe(Fighter* bot) { state.Enter(*bot->Host().GetComponent<Development::Bots::BotController>(), bot->Host()); }
    State state;
    State* operator->() { return &state; }
};

}  // namespace Testing
