// Analytics events of whole headless matches on the game's own data: battle start and finish
// with every parameter in order, the place of Battle Royale, continues, the reward's currency
// report, and the survivors of a menu built again.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "AdsWorld.h"
#include "Character/Character.h"
#include "Character/PlayerInfo.h"
#include "Character/Score.h"
#include "Character/ShootController.h"
#include "Events/EventManager.h"
#include "Managers/HeadlessMatch.h"
#include "Character/PerkManager.h"
#include "Room/BattleRoyaleRoom.h"
#include "Room/DeathmatchRoom.h"
#include "Room/Room.h"
#include "Room/RoomManager.h"
#include "Services/Analytics/AnalyticsManager.h"
#include "Settings/PlayerProfile.h"
#include "UI/GameModePanel.h"
#include "UI/RoomCanvas.h"
#include "Weapons/Weapon.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Button.h"
#include "engine/services/AnalyticsService.h"

using namespace Development;
using Managers::HeadlessMatch;
using Managers::HeadlessMatchOptions;
using Services::Analytics::AnalyticsManager;
using Testing::AdsWorld;

namespace {

// Compared as a vector, so the order counts as well as the names. Deathmatch finishes must match
// it exactly; the Battle Royale test copies it and appends "place" at the end.
const std::vector<std::string> FinishKeys = {"account_level", "game_mode", "time",  "time_bushes", "ingame_level",
                                             "kills",         "weapon",    "skin",  "battle_count", "damage",
                                             "exp",           "reward_soft", "continue", "result"};

// Works because the events are parsed as ordered_json, which keeps the keys in file order; plain
// json would sort them by name and the order checks would mean nothing. The event is const, so it
// must hold "params": operator[] does not add a missing key here.
std::vector<std::string> Keys(const nlohmann::ordered_json& event) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : event["params"].items()) keys.push_back(key);
    return keys;
}

// Looked up afresh on each call, as matches load and leave scenes. Player copes with a null
// result, but the counting and killing helpers dereference it at once, so they belong inside a
// running match.
Room::RoomManager* Rooms(Engine::Runtime& rt) { return rt.FindObjectOfType<Room::RoomManager>(); }

int AliveOtherThanPlayer(Engine::Runtime& rt) {
    int alive = 0;
    for (const auto& c : Rooms(rt)->Characters)
        if (c && !c->IsPlayer && !c->IsDead) ++alive;
    return alive;
}

// Relies on the player being the first entry of Characters, not on IsPlayer. Gives null when there
// is no room manager, the list is empty or the first reference is gone.
Character::Character* Player(Engine::Runtime& rt) {
    auto* rooms = Rooms(rt);
    return rooms && !rooms->Characters.empty() ? rooms->Characters.front().Get() : nullptr;
}

// Kills bots (by the zone's kind of damage: nobody's kill) until `alive` of them stand.
void KillBotsDownTo(Engine::Runtime& rt, int alive) {
    // The living are counted again before each entry, so the loop stops as soon as the target is
    // met and does nothing if it already is. A second call with a lower target passes over those
    // already dead: after a call with 5, a call with 2 fells three more.
    for (const auto& ref : Rooms(rt)->Characters) {
        Character::Character* c = ref.Get();
        if (AliveOtherThanPlayer(rt) <= alive) return;
        if (!c || c->IsPlayer || c->IsDead) continue;
        Weapons::Weapon* weapon = c->ShootController ? c->ShootController->Weapon.Get() : nullptr;
        // Each bot is hit with its own weapon until it dies. The cap of 500 hits keeps a bot that
        // cannot be killed from hanging the test; such a bot, or one without a weapon, stays
        // standing and the count may end above the target.
        for (int i = 0; i < 500 && !c->IsDead && weapon; ++i) c->TakeDamage(weapon);
    }
}

// The weapon is borrowed from a living bot, the last one in the list since the search does not
// stop at the first. With no bot standing there is no weapon and the player is left alive, so call
// this while at least one bot lives.
void KillPlayer(Engine::Runtime& rt) {
    Character::Character* player = Player(rt);
    Character::Character* other = nullptr;
    for (const auto& ref : Rooms(rt)->Characters)
        if (ref && !ref->IsPlayer && !ref->IsDead) other = ref.Get();
    Weapons::Weapon* weapon = other && other->ShootController ? other->ShootController->Weapon.Get() : nullptr;
    for (int i = 0; i < 500 && player && !player->IsDead && weapon; ++i) player->TakeDamage(weapon);
}

// Runs `script` once, at the given frame of play.
std::function<void(Engine::Runtime&)> AtFrame(int frame, std::function<void(Engine::Runtime&)> script) {
    // The counter is shared because std::function copies its lambda: copies of the returned
    // function go on with the same count, so the script still runs once. An int captured by value
    // would start anew in each copy.
    auto count = std::make_shared<int>(0);
    return [count, frame, script](Engine::Runtime& rt) {
        // Incremented before the comparison, so the first call is frame 1 and a frame of 0 would
        // not match it.
        if (++*count == frame) script(rt);
    };
}

// Hooks such as BeforeMatchFrame are left for the caller to set on the returned copy before the
// run.
HeadlessMatchOptions Match(Room::RoomMode mode, double seconds) {
    HeadlessMatchOptions options;
    options.Mode = mode;
    options.Seconds = seconds;
    options.Autoplay = true;
    return options;
}

TEST(BattleAnalyticsTest, ASeededDeathmatchReportsItsStartAndFinishWithEveryParameterThenTheRewardsCoins) {
    // The empty braces give default-constructed simulation settings in place of FastAds(); they
    // have to be written out to reach the seed.
    AdsWorld w({}, 7);
    const std::string report = HeadlessMatch::Run(w.rt(), Match(Room::RoomMode::Deathmatch, 60));
    const auto events = w.Events();
    std::vector<nlohmann::ordered_json> battle;
    // Other events are dropped but the file order is kept, so the size and the three names below
    // prove both the sequence and that none of these events came twice.
    for (const auto& e : events)
        if (e["name"] == "player_battle_start" || e["name"] == "player_battle_finish" || e["name"] == "soft_currency")
            battle.push_back(e);
    ASSERT_EQ(battle.size(), 3u);
    EXPECT_EQ(battle[0]["name"], "player_battle_start");
    EXPECT_EQ(battle[1]["name"], "player_battle_finish");
    EXPECT_EQ(battle[2]["name"], "soft_currency");
    EXPECT_EQ(Keys(battle[0]), (std::vector<std::string>{"account_level", "game_mode", "weapon", "skin", "battle_count"}));
    const auto& start = battle[0]["params"];
    EXPECT_EQ(start["account_level"], "1");
    EXPECT_EQ(start["game_mode"], "Deathmatch");
    EXPECT_EQ(start["weapon"], "Big Boy");
    EXPECT_EQ(start["skin"], "Bob");
    EXPECT_EQ(start["battle_count"], "1");

    EXPECT_EQ(Keys(battle[1]), FinishKeys) << "no place in Deathmatch";
    const auto& finish = battle[1]["params"];
    // The match's own summary is the yardstick: the figures in the event are compared with what
    // the run reports for the same player. Event parameters are strings, hence the to_string on
    // each number.
    const auto summary = nlohmann::json::parse(report);
    const auto& player = summary["characters"][0];
    ASSERT_TRUE(player["isPlayer"].get<bool>());
    EXPECT_EQ(finish["game_mode"], "Deathmatch");
    EXPECT_EQ(finish["kills"], std::to_string(player["kills"].get<int>()));
    EXPECT_EQ(finish["ingame_level"], std::to_string(player["level"].get<int>()));
    EXPECT_EQ(finish["exp"], std::to_string(player["score"].get<int>()));
    EXPECT_EQ(finish["reward_soft"], std::to_string(summary["reward"]["coins"].get<int>()));
    // The autoplayed player continues after its deaths, through the game-over panel; the run
    // ends through the in-match menu, abandoning the match.
    const int continued = player["deaths"].get<int>() - (player["isDead"].get<bool>() ? 1 : 0);
    // A death counts as continued unless the player is still lying dead at the end. Three deaths
    // and dead gives 3 - 1 = 2, so "1"; a single death and dead gives 0, so "0". The parameter is
    // a flag, not the number of continues.
    EXPECT_EQ(finish["continue"], continued > 0 ? "1" : "0");
    // Left by the game-over countdown after a death not continued, else through the menu.
    EXPECT_EQ(finish["result"], player["isDead"].get<bool>() ? "normal" : "leave");
    EXPECT_EQ(finish["battle_count"], "1");
    EXPECT_GT(std::stoi(finish["damage"].get<std::string>()), 0);
    EXPECT_LE(std::stoi(finish["time"].get<std::string>()), 60);

    const auto& coins = battle[2]["params"];
    EXPECT_EQ(Keys(battle[2]), (std::vector<std::string>{"account_level", "category", "item_id", "value"}));
    EXPECT_EQ(coins["category"], "reward");
    EXPECT_EQ(coins["item_id"], "battle_finish");
    // Ties the two events together: the coins reported as currency must be the same amount the
    // finish announced.
    EXPECT_EQ(coins["value"], finish["reward_soft"]);
    for (const auto& e : events)
        for (const auto& [key, value] : e["params"].items())
            EXPECT_NE(value.get<std::string>(), "Player") << "the nickname is in no event";
}

TEST(BattleAnalyticsTest, AContinueIsReportedAndTheRewardIsReportedBetweenTheCoinsAndTheExp) {
    AdsWorld w({}, 5);
    auto options = Match(Room::RoomMode::Deathmatch, 10);
    // Sets the flag directly instead of waiting for a death and a continue. If the current room
    // were not a DeathmatchRoom the cast would give null, nothing would be set and the check for
    // "1" at the end would fail.
    options.BeforeMatchFrame = AtFrame(120, [](Engine::Runtime& rt) {
        if (auto* room = dynamic_cast<Room::DeathmatchRoom*>(Rooms(rt)->CurrentRoom())) room->IsContinueUsed = true;
    });
    // Buffered events when the coins and when the exp move.
    auto* profile = w.rt().FindObjectOfType<Settings::PlayerProfile>(true);
    ASSERT_NE(profile, nullptr);
    auto* service = w.rt().GetSystem<Engine::AnalyticsService>();
    size_t atCoins = 0, atExp = 0;
    // Both listeners store the number of events buffered at the moment of the change, a later
    // change overwriting an earlier one. They must be added before the run.
    profile->SoftBalanceChanged.AddListener([&](Settings::CoinType, int) { atCoins = service->BufferedEventCount(); });
    profile->ExpChanged.AddListener([&](int) { atExp = service->BufferedEventCount(); });
    HeadlessMatch::Run(w.rt(), options);
    // Exactly one event enters the buffer between the coins and the exp. If neither listener had
    // run, both counts would still be 0 and this would fail too.
    EXPECT_EQ(atExp, atCoins + 1);
    const auto finish = w.Events("player_battle_finish");
    ASSERT_EQ(finish.size(), 1u);
    EXPECT_EQ(finish[0]["params"]["continue"], "1");
}

// The middle three fields are applied in the order they stand. The expected place is the bots
// still standing when the player falls, or at the end if he does not, plus one.
struct PlaceCase {
    const char* name;
    int botsLeftBeforeTheEnd;  // bots standing at the scripted moment
    bool playerDies;           // then the player falls
    int botsLeftAfter;         // and more bots fall after it (-1: none)
    int place;
};

class BattleRoyalePlaceTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(BattleRoyalePlaceTest, ThePlaceIsWhereThePlayerFellOrStandsAndTheFinishIsReportedOnce) {
    const PlaceCase& c = GetParam();
    AdsWorld w({}, 9);
    auto options = Match(Room::RoomMode::BattleRoyale, 8);
    // The case is captured by reference, which holds because the script runs inside
    // HeadlessMatch::Run, before the test body ends. The order matters: bots are thinned out
    // first, then the player falls, and later deaths must not move his place.
    options.BeforeMatchFrame = AtFrame(60, [&c](Engine::Runtime& rt) {
        KillBotsDownTo(rt, c.botsLeftBeforeTheEnd);
        if (c.playerDies) KillPlayer(rt);
        if (c.botsLeftAfter >= 0) KillBotsDownTo(rt, c.botsLeftAfter);
    });
    HeadlessMatch::Run(w.rt(), options);
    const auto finish = w.Events("player_battle_finish");
    ASSERT_EQ(finish.size(), 1u);
    std::vector<std::string> keys = FinishKeys;
    keys.push_back("place");
    EXPECT_EQ(Keys(finish[0]), keys);
    EXPECT_EQ(finish[0]["params"]["game_mode"], "BattleRoyale");
    EXPECT_EQ(finish[0]["params"]["place"], std::to_string(c.place));
    EXPECT_EQ(finish[0]["params"]["continue"], "0");
    EXPECT_EQ(w.Events("player_battle_start").size(), 1u);
}

// Five bots left when the player falls gives place 6, although three more fall afterwards and two
// remain; one bot left gives 2, none gives 1. The last argument turns each case's name into the
// test's suffix, so names must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Places, BattleRoyalePlaceTest,
    ::testing::Values(PlaceCase{"AliveWithTwoBotsLeft", 2, false, -1, 3},
                      PlaceCase{"Won", 0, false, -1, 1},
                      PlaceCase{"FellWithFiveBotsLeftThenThreeMoreFell", 5, true, 2, 6},
                      PlaceCase{"FellLastButOne", 1, true, -1, 2}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

TEST(BattleAnalyticsTest, AMenuBuiltAgainBetweenMatchesGivesOneBattleStartPerMatch) {
    AdsWorld w({}, 4);
    for (int i = 0; i < 3; ++i) {
        // The menu is loaded again before each match, and once more here.
        w.rt().LoadScene("MenuScene");
        w.Frames(2);
        HeadlessMatch::Run(w.rt(), Match(Room::RoomMode::Deathmatch, 3));
    }
    w.Frames(1);  // the copy of the last menu stands down at the end of its first frame
    // A second manager left over from a reloaded menu would report each battle again, which the
    // counts of three below would show as well.
    EXPECT_EQ(w.rt().FindObjectsOfType<AnalyticsManager>(true).size(), 1u);
    const auto starts = w.Events("player_battle_start");
    ASSERT_EQ(starts.size(), 3u);
    // The count runs 1, 2, 3, so it carries on across the menu loads instead of starting again
    // with each new scene.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(starts[static_cast<size_t>(i)]["params"]["battle_count"], std::to_string(i + 1));
    EXPECT_EQ(w.Events("player_battle_finish").size(), 3u);
    EXPECT_EQ(w.Events("soft_currency").size(), 3u);
}

TEST(AnalyticsManagerTest, PerksPurchasesAndMissingPiecesAreReportedAsTheyShould) {
    EXPECT_EQ(AnalyticsManager::SkillName("Increase damage"), "increase_damage");
    EXPECT_EQ(AnalyticsManager::SkillName("Fire Rate Up"), "fire_rate_up");

    AdsWorld w;
    auto* analytics = AnalyticsManager::Instance();
    ASSERT_NE(analytics, nullptr);
    // Has to exist before the first report, since the log line is checked as well as the stored
    // event.
    Testing::LogCapture log;
    analytics->Event_SoftCurrency("buy", "buy/weapon/Big Boy", -300);
    EXPECT_TRUE(log.Contains("<color=red>soft_currency</color>; account_level=1;category=buy;item_id=buy/weapon/Big Boy;value=-300"));
    analytics->ReportRespawnBought(15);
    analytics->ReportCoinsForAds(Settings::CoinType::Hard, 5);
    analytics->ReportDoubledReward(120);
    // Without a character or a room the event is still written, with all five of its keys, as the
    // check of events[4] shows.
    analytics->SendSkillUpgrade("Increase damage", nullptr, nullptr);

    // A finish without a character, or with one that has no weapon, is skipped, not a crash.
    auto& room = *w.rt().CreateObject("Room").AddComponent<Room::DeathmatchRoom>();
    analytics->SendPlayerBattleFinished(&room, nullptr);
    Engine::SceneObject& bare = w.rt().CreateObject("Bare");
    bare.AddComponent<Character::PlayerInfo>();
    bare.AddComponent<Character::Score>();
    auto* unarmed = bare.AddComponent<Character::Character>();
    // Score and PlayerInfo are wired by hand, so what this character lacks is a weapon.
    unarmed->Score = bare.GetComponent<Character::Score>();
    unarmed->PlayerInfo = bare.GetComponent<Character::PlayerInfo>();
    analytics->SendPlayerBattleFinished(&room, unarmed);
    EXPECT_EQ(log.Count("analytics: the battle finish is not reported"), 2u);

    const auto events = w.Events();
    std::vector<std::string> names;
    for (const auto& e : events) names.push_back(e["name"]);
    // The names follow the order of the calls above, and no battle finish is among them: both
    // skipped ones left a log line and no event.
    EXPECT_EQ(names, (std::vector<std::string>{"soft_currency", "hard_currency", "hard_currency", "soft_currency",
                                               "skill_upgrade"}));
    EXPECT_EQ(events[0]["params"]["value"], "-300");
    EXPECT_EQ(events[1]["params"]["category"], "buy");
    EXPECT_EQ(events[1]["params"]["item_id"], "buy/respawn");
    // Spending is reported as a negative value: a respawn bought for 15 gives "-15", while coins
    // received for an advertisement stay positive.
    EXPECT_EQ(events[1]["params"]["value"], "-15");
    EXPECT_EQ(events[2]["params"]["item_id"], "ads/main_menu_hard");
    EXPECT_EQ(events[2]["params"]["value"], "5");
    EXPECT_EQ(events[3]["params"]["item_id"], "reward/x2");
    EXPECT_EQ(Keys(events[4]),
              (std::vector<std::string>{"account_level", "skill_name", "game_mode", "ingame_level", "battle_count"}));
    EXPECT_EQ(events[4]["params"]["skill_name"], "increase_damage");
}

TEST(BattleAnalyticsTest, EveryPerkThePlayerTakesIsReportedAndNoneOfTheBots) {
    AdsWorld w({}, 7);
    const auto summary = nlohmann::json::parse(HeadlessMatch::Run(w.rt(), Match(Room::RoomMode::Deathmatch, 60)));
    const auto& player = summary["characters"][0];
    ASSERT_TRUE(player["isPlayer"].get<bool>());
    const auto skills = w.Events("skill_upgrade");
    ASSERT_EQ(skills.size(), player["perks"].size()) << "one event per perk the player took, none for the bots";
    // Without this a run in which the player took no perk would pass with the loop never entered.
    ASSERT_FALSE(skills.empty());
    for (size_t i = 0; i < skills.size(); ++i) {
        EXPECT_EQ(Keys(skills[i]), (std::vector<std::string>{"account_level", "skill_name", "game_mode", "ingame_level",
                                                             "battle_count"}));
        EXPECT_EQ(skills[i]["params"]["skill_name"], AnalyticsManager::SkillName(player["perks"][i].get<std::string>()));
        EXPECT_EQ(skills[i]["params"]["game_mode"], "Deathmatch");
        // Taken at a level above the first: the one it owed or a later one.
        EXPECT_GE(std::stoi(skills[i]["params"]["ingame_level"].get<std::string>()), static_cast<int>(i) + 2);
    }
}

}  // namespace

namespace {

TEST(AnalyticsManagerTest, ThePlayersPerkChoiceIsReportedAndABotsIsNot) {
    AdsWorld w;
    // The room is not used by name below, but the reported game mode and battle count come from
    // it, so it must exist before the frame runs.
    auto& room = *w.rt().CreateObject("Room").AddComponent<Room::BattleRoyaleRoom>();
    (void)room;
    std::vector<Character::PerkManager*> managers;
    // The bot is made first, so managers[0] is the bot's and managers[1] the player's; the level
    // check below depends on that order.
    for (const bool player : {false, true}) {
        Engine::SceneObject& o = w.rt().CreateObject(player ? "Player" : "Bot");
        o.AddComponent<Character::PlayerInfo>();
        auto* score = o.AddComponent<Character::Score>();
        auto* c = o.AddComponent<Character::Character>();
        c->IsPlayer = player;
        c->Name = "Bob";
        c->Score = score;
        managers.push_back(o.AddComponent<Character::PerkManager>());
    }
    // One frame lets the components start before any perk is taken; the room counts its battle
    // then, which the check of battle_count relies on.
    w.Frames(1);
    // Both characters take the same perk, so the single event expected below must come from the
    // player. If no perk bore this name there would be no event and the size check would fail.
    for (auto* manager : managers)
        for (const auto& perk : manager->Perks())
            if (perk->Name == "Increase damage") manager->TakePerk(*perk);
    const auto upgrades = w.Events("skill_upgrade");
    ASSERT_EQ(upgrades.size(), 1u);
    const auto& params = upgrades[0]["params"];
    EXPECT_EQ(params["skill_name"], "increase_damage");
    EXPECT_EQ(params["game_mode"], "BattleRoyale");
    EXPECT_EQ(params["ingame_level"], std::to_string(managers[1]->GetComponent<Character::Score>()->CurrentLvl()));
    EXPECT_EQ(params["battle_count"], "1") << "the room counted itself when it started";
}

}  // namespace

namespace {

TEST(BattleAnalyticsTest, LeavingTheMatchThroughTheMenuKeysMenuIsReportedOnceAsLeft) {
    AdsWorld w({}, 6);
    // This test goes through the real buttons instead of HeadlessMatch, so it has to leave time
    // for each step: 45 frames are 0.75 s for the menu, 120 are 2 s for the match to load.
    w.Frames(45);
    auto* modes = w.rt().FindObjectOfType<UI::GameModePanel>();
    ASSERT_NE(modes, nullptr);
    modes->DeathmatchButton->Click();
    w.Frames(120);
    ASSERT_EQ(w.rt().ActiveScene().Name(), "DM_Canyon");
    Engine::InputEvent escape;
    escape.type = Engine::InputEventType::KeyDown;
    std::strcpy(escape.name, "Escape");
    // The event is handed straight to the input system, and the next frame lets the interface act
    // on it.
    w.rt().GetSystem<Engine::InputSystem>()->HandleEvent(escape);
    w.Frames(1);
    // The key opens the in-match menu; its leave button leaves, the statistics lead back.
    auto* screens = w.rt().FindObjectOfType<UI::RoomCanvas>();
    ASSERT_NE(screens, nullptr);
    ASSERT_TRUE(screens->MenuPanel->ActiveInHierarchy());
    screens->ToMainMenuButton->Click();
    w.Frames(1);
    // Leaving takes two clicks with a frame between them: the first leaves the match, the second
    // closes the statistics. The 90 frames after it, 1.5 s, cover the return to the menu scene.
    screens->ExitButton->Click();
    w.Frames(90);
    ASSERT_EQ(w.rt().ActiveScene().Name(), "MenuScene");
    const auto finish = w.Events("player_battle_finish");
    // Two buttons are pressed on the way out, yet the finish may be reported once. The single
    // soft_currency event below shows that an abandoned match still reports its reward once.
    ASSERT_EQ(finish.size(), 1u);
    EXPECT_EQ(finish[0]["params"]["result"], "leave");
    EXPECT_EQ(w.Events("soft_currency").size(), 1u);
}

}  // namespace
