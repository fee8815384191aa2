// The killfeed of a match: the colour each character keeps from its first spawn, the lines of a
// weapon kill, a self-kill and a zone kill, and the lines' lifetime while the feed is hidden.
#include <string>
#include <vector>

#include "Bots/BotController.h"
#include "Character/PlayerInfo.h"
#include "Character/ShootController.h"
#include "Environment/Zone.h"
#include "MatchFixture.h"
#include "Room/ISpawnManager.h"
#include "Room/RespawnManager.h"
#include "Room/RoomManager.h"
#include "UI/Killfeed.h"
#include "UI/KillfeedLine.h"
#include "Weapons/Weapon.h"
#include "engine/ui/Text.h"

using namespace Development;
using Engine::Vector3;
using Testing::Blow;
using Testing::Fighter;

namespace {

// Plays deathmatches in the small match world beside a live killfeed and checks what the feed
// keeps at spawns and writes at deaths. Start has to run first in each test, because it fills the
// feed, rooms and respawns pointers that the helpers dereference unchecked. The tests then kill
// characters directly through TakeDamage and read the outcome from ColorOf and from the line
// objects under the feed's content. Waiting is done by running frames, so respawns and line
// lifetimes follow the runtime's clock.
class KillfeedTest : public Testing::MatchWorld {
protected:
    // The feed from its template, and a deathmatch of the player and `bots` bots spawned by the
    // room, standing still far apart.
    void Start(int bots, float removeSeconds = 3) {
        // The feed is made before the room, so that it is already there when the characters first
        // spawn; ColorOf is null for a character whose spawn it missed.
        Engine::SceneObject& feedObject = rt().Instantiate(rt().Resources().RequireTemplate("UI\\Killfeed"));
        feed = feedObject.GetComponent<UI::Killfeed>();
        feed->RemoveFragTime = removeSeconds;
        // One point more than there are characters: 10 bots give 12 points, at x = 0 to 220, for
        // 11 characters.
        for (int i = 0; i < bots + 2; ++i) SpawnPoint({static_cast<float>(i) * 20.0f, 0, 0});
        game->SelectRoomMode(Room::RoomMode::Deathmatch);
        Engine::SceneObject& match = rt().CreateObject("Match");
        rooms = match.AddComponent<Room::RoomManager>();
        rooms->NumberOfBots = bots;
        respawns = match.AddComponent<Room::RespawnManager>();
        // Equal limits fix a bot's wait at one second, which lets the tests rely on a set number
        // of frames for its return.
        respawns->MinBotRespawnSeconds = respawns->MaxBotRespawnSeconds = 1;
        respawns->BotRespawnRadius = 1;
        Frames(2);
        // The bots exist only after the frames above. With their controllers off they start no
        // fights, so the only deaths are those a test causes.
        for (const auto& ref : rooms->Characters)
            if (auto* brain = ref->Host().GetComponent<Bots::BotController>()) brain->SetEnabled(false);
    }
    Fighter* At(size_t i) { return rooms->Characters.at(i).Get(); }
    size_t Lines() const { return feed->Content()->ChildCount(); }
    // New lines are appended, so the index is the order of the deaths among the lines still shown.
    // It must be below Lines().
    UI::KillfeedLine& Line(size_t i) const { return *feed->Content()->Child(i)->GetComponent<UI::KillfeedLine>(); }
    static std::string Name(Fighter* f) { return f->PlayerInfo->Name; }
    // Read from the prefab and not from a shown line, so it is the colour a name has when the feed
    // sets none.
    Engine::Color TemplateVictimColor() const {
        return feed->KillfeedLinePrefab->GetComponent<UI::KillfeedLine>()->VictimName->Color;
    }

    UI::Killfeed* feed = nullptr;
    Room::RoomManager* rooms = nullptr;
    Room::RespawnManager* respawns = nullptr;
};

TEST_F(KillfeedTest, ColoursGoByFirstSpawnSurviveRespawnsAndStartOverAfterTheEighth) {
    Start(10);
    ASSERT_EQ(rooms->Characters.size(), 11u);
    ASSERT_TRUE(At(0)->IsPlayer);
    // Written out here, so a changed or reordered palette in the feed fails the test. The list
    // wraps after eight: character 8 takes the first colour again and character 10 the third.
    const std::vector<uint32_t> written = {0xff9980, 0x99ff66, 0xff99ff, 0x66ffff, 0xcc99ff, 0xff6666, 0x99ccff, 0xffe066};
    auto expected = [&](size_t i) { return Engine::Color::FromHex(written[i % written.size()]); };
    for (size_t i = 0; i < rooms->Characters.size(); ++i) {
        const Engine::Color* c = feed->ColorOf(At(i));
        ASSERT_NE(c, nullptr) << i;
        EXPECT_EQ(*c, expected(i)) << "character " << i;
        EXPECT_EQ(c->a, 1.0f) << "never transparent";
    }
    // Two bots die and come back; the player continues: nobody changes colour or is listed twice.
    for (size_t i : {3u, 9u}) {
        // Character 3 has a colour from the first pass through the list and character 9 a reused
        // one (9 % 8 = 1), so both kinds go through a respawn.
        Blow blow;
        At(i)->TakeDamage(&blow);
    }
    Blow blow;
    At(0)->TakeDamage(&blow);
    // The player's return is started by hand, while the two bots are left to the respawn manager.
    respawns->StartRoutine(respawns->Respawn(At(0), 0));
    Frames(80);
    for (size_t i : {0u, 3u, 9u}) ASSERT_FALSE(At(i)->IsDead) << i;
    // Had the three respawns been listed as new characters, this would be 14.
    EXPECT_EQ(feed->CharactersColors().size(), 11u);
    for (size_t i = 0; i < rooms->Characters.size(); ++i) EXPECT_EQ(*feed->ColorOf(At(i)), expected(i)) << i;
}

TEST_F(KillfeedTest, EachKindOfDeathWritesItsNamesInTheirColours) {
    Start(3);
    Fighter* player = At(0);
    Fighter* second = At(1);
    Fighter* third = At(2);
    Fighter* fourth = At(3);
    Weapons::Weapon* gun = player->ShootController->Weapon.Get();
    Weapons::Weapon* own = third->ShootController->Weapon.Get();
    ASSERT_TRUE(gun && own);
    // One hit kills, and without critical hits no random roll plays a part.
    gun->BaseDamage = own->BaseDamage = 1000;
    gun->CritChance = own->CritChance = 0;
    auto* zone = rt().CreateObject("Zone").AddComponent<Environment::Zone>();
    zone->BaseDamage = 1000;
    Blow unowned;  // owned by nobody, and not the zone either

    // The two texts belong to the labels, not to the roles: for the zone, the dead character's
    // name stands in the killer label and FROM RING in the victim label. The colours are pointers
    // so that a missing one shows up as null and is asserted before it is read.
    struct Case {
        const char* what;
        Fighter* victim;
        Interface::IDamageable* source;
        std::string killer, victimText;
        const Engine::Color* killerColor;
        const Engine::Color* victimColor;
    };
    // A named local, because the zone case keeps its address until the loop is done.
    const Engine::Color templateColor = TemplateVictimColor();
    const std::vector<Case> cases = {
        {"a weapon kill", second, gun, Name(player), Name(second), feed->ColorOf(player), feed->ColorOf(second)},
        {"killed by its own weapon", third, own, Name(third), Name(third), feed->ColorOf(third), feed->ColorOf(third)},
        {"the zone", fourth, zone, Name(fourth), "FROM RING", feed->ColorOf(fourth), &templateColor},
    };
    for (const Case& c : cases) {
        // No frame runs between the cases, so no earlier line can expire and the new one sits at
        // exactly this index.
        const size_t before = Lines();
        c.victim->TakeDamage(c.source);
        ASSERT_TRUE(c.victim->IsDead) << c.what;
        ASSERT_EQ(Lines(), before + 1) << c.what;
        const UI::KillfeedLine& line = Line(before);
        EXPECT_EQ(line.KillerName->GetText(), c.killer) << c.what;
        EXPECT_EQ(line.VictimName->GetText(), c.victimText) << c.what;
        ASSERT_TRUE(c.killerColor && c.victimColor) << c.what;
        EXPECT_EQ(line.KillerName->Color, *c.killerColor) << c.what;
        EXPECT_EQ(line.VictimName->Color, *c.victimColor) << c.what;
    }
    // Without this, a feed that gave everyone the same colour would pass the cases above.
    EXPECT_NE(*feed->ColorOf(player), *feed->ColorOf(second));
    // A character the feed never saw spawn has no colour: its name keeps the template's.
    Fighter* stranger = MakeFighter("Stranger", {300, 0, 300}, false);
    Frames(1);
    ASSERT_EQ(feed->ColorOf(stranger), nullptr);
    stranger->TakeDamage(gun);
    ASSERT_TRUE(stranger->IsDead);
    const UI::KillfeedLine& strangerLine = Line(Lines() - 1);
    EXPECT_EQ(strangerLine.KillerName->GetText(), Name(player));
    EXPECT_EQ(strangerLine.VictimName->GetText(), "Stranger");
    EXPECT_EQ(strangerLine.VictimName->Color, templateColor);
    // Any other source leaves the line as its template has it.
    Frames(80);
    ASSERT_FALSE(second->IsDead);
    const size_t before = Lines();
    second->TakeDamage(&unowned);
    ASSERT_EQ(Lines(), before + 1);
    // Compared with the prefab's own texts, so the placeholders in the template can change without
    // breaking the test.
    const auto* blank = feed->KillfeedLinePrefab->GetComponent<UI::KillfeedLine>();
    EXPECT_EQ(Line(before).KillerName->GetText(), blank->KillerName->GetText());
    EXPECT_EQ(Line(before).VictimName->GetText(), blank->VictimName->GetText());
}

TEST_F(KillfeedTest, ThePlayersDeathHidesTheFeedWhileItsLinesStillExpireOnTime) {
    Start(2, 3);
    Fighter* player = At(0);
    Fighter* bot = At(1);
    // The clock is now well past the three-second lifetime, so a line timed from the start of the
    // match instead of from its own death would be gone too early.
    Frames(60 * 8);  // about ten seconds into the match
    const double bornAt = Now();
    Blow blow;
    bot->TakeDamage(&blow);
    Frames(30);
    player->TakeDamage(&blow);
    // Lines() counts children whether or not their parent is switched on, so it still works on the
    // hidden feed.
    EXPECT_EQ(Lines(), 2u);
    EXPECT_FALSE(feed->Content()->ActiveSelf()) << "hidden while the player is dead";
    while (Now() - bornAt < 2.95) Frames(1);
    EXPECT_EQ(Lines(), 2u) << "both lines are still there just before 3 s";
    while (Now() - bornAt < 3.05) Frames(1);
    EXPECT_EQ(Lines(), 1u) << "the first line goes at 3 s, hidden or not";
    // The second death came 30 frames after the first, so its line is due 30 frames later too; one
    // more frame is the margin.
    Frames(31);
    EXPECT_EQ(Lines(), 0u);
    respawns->StartRoutine(respawns->Respawn(player, 0));
    Frames(1);
    EXPECT_TRUE(feed->Content()->ActiveSelf()) << "shown again with the player";
}

}  // namespace
