// Bots of a Battle Royale whose zone manager comes late, or never: they hold it as soon as it is
// there and never search the scene for it in their frames.
#include <vector>

#include "BotFixture.h"
#include "Environment/ZoneManager.h"
#include "Managers/GameManager.h"
#include "Room/BattleRoyaleRoom.h"
#include "engine/render/Camera.h"

namespace Testing {
namespace {

using namespace Development;
using Bots::BotDifficulty;

class LateZoneWorld : public BotWorld {
protected:
    LateZoneWorld() {
        game->EnableBotMove = true;
        game->EnableBotAttack = true;
        game->SelectRoomMode(Room::RoomMode::BattleRoyale);
        // A room of the mode without its zone manager template: no zone comes by itself.
        t.runtime.CreateObject("Room").AddComponent<Room::BattleRoyaleRoom>();
        // Far apart, so that they seek gems and aid kits (and weigh each against the zone).
        for (int i = 0; i < 4; ++i)
            bots.push_back(MakeCharacter("Bot" + std::to_string(i), {-15.0f + 10.0f * static_cast<float>(i), 0, -15}, true,
                                         BotDifficulty::Middle, "Weapons\\Typer"));
        for (float x : {-15.0f, -5.0f, 5.0f, 15.0f}) GemAt({x, 0, 10});
        for (float x : {-10.0f, 10.0f}) AidKitAt({x, 0, 0});
        // The panels above the characters look for the camera until they have one.
        Engine::SceneObject& eye = t.runtime.CreateObject("Camera");
        eye.SetTag("MainCamera");
        eye.AddComponent<Engine::Camera>();
    }

    Bots::IZoneManager* HeldBy(Fighter* bot) { return Brain(bot).ZoneManager(); }

    std::vector<Fighter*> bots;
};

TEST_F(LateZoneWorld, BotsWithNoZoneManagerMakeNoSceneSearchesInTheirFrames) {
    Ready();
    bots[0]->SetHealth(25);  // one of them goes for an aid kit
    Frames(60);
    const uint64_t before = t.runtime.SceneSearchCount();
    Frames(180);
    const uint64_t searches = t.runtime.SceneSearchCount() - before;
    // Three seconds of four bots that weigh gems and kits each frame: not even once a second.
    EXPECT_LE(searches, 3u) << "scene searches in 180 frames";
    for (Fighter* bot : bots) EXPECT_EQ(HeldBy(bot), nullptr);
}

TEST_F(LateZoneWorld, AZoneManagerThatComesLaterIsHeldByEveryBotAtOnceAndGoneWithIt) {
    Ready();
    Frames(30);
    Engine::SceneObject& holder = t.runtime.CreateObject("Zones");
    holder.SetActive(false);
    auto* zones = holder.AddComponent<Environment::ZoneManager>();
    const Bots::IZoneManager* zone = zones;
    for (Fighter* bot : bots) EXPECT_EQ(HeldBy(bot), nullptr) << "a switched-off manager is no zone";
    holder.SetActive(true);
    for (Fighter* bot : bots) EXPECT_EQ(HeldBy(bot), zone) << bot->Host().Name() << ", before any frame";
    Fighter* late = MakeCharacter("Late", {0, 0, 15}, true);
    EXPECT_EQ(HeldBy(late), zone) << "a bot made after the manager finds it when it is made";
    Frames(1);
    t.runtime.Destroy(holder);
    Frames(1);
    for (Fighter* bot : bots) EXPECT_EQ(HeldBy(bot), nullptr) << "the handle reads empty once the manager is gone";
}

}  // namespace
}  // namespace Testing
