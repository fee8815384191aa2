// Whole matches on the game's own data, played headless from the menu scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "Character/Character.h"
#include "Character/ICharacterRepository.h"
#include "Character/ShootController.h"
#include "Events/EventManager.h"
#include "Managers/CharacterService.h"
#include "Managers/GameManager.h"
#include "Managers/GameSystems.h"
#include "Managers/HeadlessMatch.h"
#include "Managers/IDataManager.h"
#include "Managers/PickupManager.h"
#include "Managers/WeaponService.h"
#include "Pickups/ScoreGemPickup.h"
#include "Room/ISpawnManager.h"
#include "Room/Room.h"
#include "Room/RoomManager.h"
#include "Settings/PlayerProfile.h"
#include "UI/GameModePanel.h"
#include "UI/RoomCanvas.h"
#include "Weapons/IWeaponRepository.h"
#include "Weapons/Weapon.h"
#include "engine/input/InputSystem.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/render/AnimationLibrary.h"
#include "engine/services/PlatformServices.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"
#include "support/TestSupport.h"

using namespace Development;
using Managers::HeadlessMatch;
using Managers::HeadlessMatchOptions;
using nlohmann::json;

namespace {

Engine::RuntimeOptions RealData(uint64_t seed) {
    Engine::RuntimeOptions options;
    options.dataDir = THICKET_SOURCE_DATA_DIR;
    options.seed = seed;
    return options;
}

// One start of the game on a data folder, with every system a headless run has.
struct GameRun {
    GameRun(const std::filesystem::path& folder, uint64_t seed) : runtime(RealData(seed)) {
        Testing::InstallGame(runtime, folder);
    }
    Engine::Runtime runtime;
};

// A scripted attacker standing in for the player's thumbs: every `interval` frames the player's
// own weapon strikes the first living bot until it falls, so the kill is the player's.
std::function<void(Engine::Runtime&)> PlayerHuntsBots(int interval) {
    auto frame = std::make_shared<int>(0);
    return [frame, interval](Engine::Runtime& runtime) {
        if (++*frame % interval != 0) return;
        auto* rooms = runtime.FindObjectOfType<Room::RoomManager>();
        if (!rooms || rooms->Characters.empty()) return;
        Character::Character* player = rooms->Characters.front().Get();
        if (!player || player->IsDead || !player->ShootController || !player->ShootController->Weapon) return;
        Weapons::Weapon* weapon = player->ShootController->Weapon.Get();
        for (const auto& ref : rooms->Characters) {
            Character::Character* bot = ref.Get();
            if (!bot || bot->IsPlayer || bot->IsDead) continue;
            for (int hit = 0; hit < 200 && !bot->IsDead; ++hit) bot->TakeDamage(weapon);
            return;
        }
    };
}

// Every `interval` frames the player steps onto the first gem that can be picked up now.
std::function<void(Engine::Runtime&)> PlayerCollectsGems(int interval) {
    auto frame = std::make_shared<int>(0);
    return [frame, interval](Engine::Runtime& runtime) {
        if (++*frame % interval != 0) return;
        auto* rooms = runtime.FindObjectOfType<Room::RoomManager>();
        auto* pickups = runtime.FindObjectOfType<Managers::PickupManager>();
        if (!rooms || !pickups || rooms->Characters.empty() || pickups->ScoreGems().empty()) return;
        Character::Character* player = rooms->Characters.front().Get();
        if (!player || player->IsDead || !pickups->ScoreGems().front()) return;
        player->Host().SetPosition(pickups->ScoreGems().front()->Host().Position());
    };
}

int64_t Threshold(int64_t level) { return level < 1 ? 0 : 200 * level + 25 * level * (level + 1); }
int LevelForScore(int score) {
    int level = 1;
    while (score >= Threshold(level)) ++level;
    return level;
}
int RoundHalfEven(double v) { return static_cast<int>(std::nearbyint(v)); }

class MatchScenarioTest : public ::testing::Test {
protected:
    std::string Play(const std::filesystem::path& folder, uint64_t seed, HeadlessMatchOptions options) {
        GameRun run(folder, seed);
        return HeadlessMatch::Run(run.runtime, options);
    }
};

TEST_F(MatchScenarioTest, ATwoMinuteDeathmatchKeepsEveryRuleAndPaysTheProfileOnDisk) {
    Testing::TempDir folder;
    HeadlessMatchOptions options;
    options.Mode = Room::RoomMode::Deathmatch;
    options.Seconds = 120;
    options.ReportPath = folder.Path() / "report.json";
    const auto hunt = PlayerHuntsBots(150);
    const auto collect = PlayerCollectsGems(200);
    // The player continues after every death as soon as the game-over panel offers it (as a
    // granted video or paid hard coins would), so the whole two minutes are played.
    auto continues = std::make_shared<int>(0);
    options.BeforeMatchFrame = [hunt, collect, continues](Engine::Runtime& rt) {
        hunt(rt);
        collect(rt);
        auto* screens = rt.FindObjectOfType<UI::RoomCanvas>();
        if (screens && screens->GameOverPanel->ActiveInHierarchy() && screens->CanContinue()) {
            screens->Respawn();
            ++*continues;
        }
    };
    const std::string text = Play(folder.Path(), 7, options);
    const json report = json::parse(text);
    std::ifstream written(options.ReportPath);
    std::stringstream onDisk;
    onDisk << written.rdbuf();
    EXPECT_EQ(onDisk.str(), text);

    EXPECT_EQ(report["mode"], "deathmatch");
    EXPECT_EQ(report["seed"], 7);
    EXPECT_GE(report["simulatedSeconds"].get<double>(), 120.0);
    EXPECT_GE(report["frames"].get<int>(), 7200);

    // The bots fight too (they hunt each other and the player), so the checks are the rules that
    // hold whoever shoots whom.
    const json& characters = report["characters"];
    const json& events = report["events"];
    ASSERT_EQ(characters.size(), 8u);
    EXPECT_EQ(characters[0]["nickname"], "Player");
    std::set<std::string> nicknames;
    int allKills = 0, allDeaths = 0, allScore = 0, botDeaths = 0, botsStillDead = 0;
    for (size_t i = 0; i < characters.size(); ++i) {
        const json& c = characters[i];
        SCOPED_TRACE(c.dump());
        nicknames.insert(c["nickname"].get<std::string>());
        EXPECT_EQ(c["isPlayer"].get<bool>(), i == 0);
        EXPECT_FALSE(c["weapon"].is_null());
        const int level = c["level"], score = c["score"];
        EXPECT_EQ(level, LevelForScore(score));
        // 20 health per level gained, and 20 more for each health perk it took. A bot takes one
        // perk per level gained; nobody presses the scripted player's cards.
        int healthPerks = 0;
        for (const json& perk : c["perks"]) healthPerks += perk == "Increase health" ? 1 : 0;
        EXPECT_EQ(c["maxHealth"].get<int>(), 100 + 20 * (level - 1) + 20 * healthPerks);
        EXPECT_EQ(c["perks"].size(), i == 0 ? 0u : static_cast<size_t>(level - 1));
        EXPECT_GT(c["lifetime"].get<double>(), 0.0);
        EXPECT_LE(c["lifetime"].get<double>(), 120.0 + 1e-3);
        EXPECT_EQ(c["isDead"].get<bool>(), c["health"].get<int>() == 0);
        allKills += c["kills"].get<int>();
        allDeaths += c["deaths"].get<int>();
        allScore += score;
        if (i > 0) {
            botDeaths += c["deaths"].get<int>();
            botsStillDead += c["isDead"].get<bool>() ? 1 : 0;
        }
    }
    EXPECT_EQ(nicknames.size(), 8u);
    const json& player = characters[0];
    const int kills = player["kills"];
    EXPECT_GE(kills, 1);  // the scripted thumbs strike first
    // Every death of the player was continued, but one that came too late for its panel.
    EXPECT_GE(*continues, 1);
    EXPECT_EQ(player["deaths"].get<int>(), *continues + (player["isDead"].get<bool>() ? 1 : 0));
    EXPECT_GT(botDeaths, 20);  // a real fight, not a standoff
    // Every death is announced once; a kill needs a death (a blast without an owner kills for nobody).
    EXPECT_EQ(events["OnCharacterDead"].get<int>(), allDeaths);
    EXPECT_LE(allKills, allDeaths);
    // Score comes from kills (150 each) and gems (50 each) and from nothing else.
    const int gems = events["ScoreGemPickedUp"];
    EXPECT_GE(gems, 10);
    EXPECT_EQ(allScore, 150 * allKills + 50 * gems);
    const int gemsBack = events["ScoreGemSpawned"];
    EXPECT_LE(gemsBack, gems);
    EXPECT_GE(gemsBack, gems - 11);  // at most every gem of the arena is still waiting
    // Every dead bot came back unless its wait was still running, and the player at each
    // continue: each spawn is announced.
    EXPECT_EQ(events["OnPlayerSpawned"].get<int>(), 8 + botDeaths - botsStillDead + *continues);

    // The reward of the player's kills, level and lifetime.
    const int level = player["level"];
    const int r = RoundHalfEven(static_cast<float>(level) / 10.0f);
    const int seconds = RoundHalfEven(player["lifetime"].get<float>());
    const int coins = (50 * r + 50) * kills + seconds + 30;
    const int exp = (10 * r + 10) * kills + 30;
    EXPECT_EQ(report["reward"]["coins"].get<int>(), coins);
    EXPECT_EQ(report["reward"]["exp"].get<int>(), exp);
    EXPECT_EQ(report["profile"]["softCoins"].get<int>(), 500 + coins);
    EXPECT_EQ(report["profile"]["hardCoins"].get<int>(), 10);
    EXPECT_EQ(report["profile"]["exp"].get<int>(), exp);
    EXPECT_EQ(report["profile"]["level"].get<int>(), Settings::PlayerProfile::GetLevelByExp(exp));

    EXPECT_EQ(events["OnMatchStarted"], 1);
    EXPECT_EQ(events["OnMatchLeft"], 1);
    EXPECT_EQ(events["OnMatchFinished"], 1);  // leaving finishes the match, once
    EXPECT_EQ(events["OnLoadScene"], 2);      // the arena, then the menu again
    EXPECT_EQ(events["OnSceneLoaded"], 3);    // the menu at start-up, the arena, the menu
    EXPECT_EQ(events.size(), 18u);

    // What the next start of the game will find on disk.
    Engine::PreferenceStore store(folder.Path());
    EXPECT_EQ(store.GetInt("SoftCoins"), 500 + coins);
    EXPECT_EQ(store.GetInt("Exp"), exp);
    EXPECT_EQ(store.GetInt("CountOfGames"), 1);
}

std::function<void(Engine::Runtime&)> HuntAndCollect() {
    const auto hunt = PlayerHuntsBots(60);
    const auto collect = PlayerCollectsGems(45);
    return [hunt, collect](Engine::Runtime& rt) {
        hunt(rt);
        collect(rt);
    };
}

TEST_F(MatchScenarioTest, TheSameSeedGivesTheSameReportByteForByte) {
    HeadlessMatchOptions options;
    options.Seconds = 15;
    Testing::TempDir a, b, c;
    options.BeforeMatchFrame = HuntAndCollect();
    const std::string first = Play(a.Path(), 11, options);
    options.BeforeMatchFrame = HuntAndCollect();
    const std::string second = Play(b.Path(), 11, options);
    EXPECT_EQ(first, second);
    options.BeforeMatchFrame = HuntAndCollect();
    const std::string other = Play(c.Path(), 12, options);
    EXPECT_NE(first, other);
    EXPECT_GT(json::parse(first)["characters"][0]["kills"].get<int>(), 5);
    EXPECT_GT(json::parse(first)["events"]["ScoreGemPickedUp"].get<int>(), 5);
}

// The stored nickname is outside input: a quote, a line break and a broken UTF-8 sequence still
// give a report that is valid JSON, with the broken bytes replaced. Times are written as the
// shortest text that reads back as the same float.
TEST_F(MatchScenarioTest, TheReportIsValidJsonWhateverTheStoredNicknameHolds) {
    Testing::TempDir folder;
    GameRun run(folder.Path(), 5);
    run.runtime.GetSystem<Engine::PreferenceStore>()->SetString("PlayerNickname", "Ли\"s\nfox\xff\xfe");
    HeadlessMatchOptions options;
    options.Seconds = 5;
    const std::string text = HeadlessMatch::Run(run.runtime, options);
    const json report = json::parse(text, nullptr, false);
    ASSERT_FALSE(report.is_discarded()) << text;
    EXPECT_EQ(report["characters"][0]["nickname"], "Ли\"s\nfox\xef\xbf\xbd\xef\xbf\xbd");
    EXPECT_EQ(text.back(), '\n');
    for (const json& c : report["characters"]) {
        const float lifetime = c["lifetime"].get<float>();
        char shortest[32];
        const auto end = std::to_chars(shortest, shortest + sizeof shortest, lifetime).ptr;
        EXPECT_NE(text.find("\"lifetime\": " + std::string(shortest, end) + ",\n"), std::string::npos) << c.dump();
    }
}

TEST_F(MatchScenarioTest, ABattleRoyaleKeepsTheDeadDeadAndFinishesWhenOneIsLeft) {
    Testing::TempDir folder;
    HeadlessMatchOptions options;
    options.Mode = Room::RoomMode::BattleRoyale;
    options.Seconds = 20;
    options.NumberOfBots = 5;
    options.BeforeMatchFrame = PlayerHuntsBots(120);  // a bot every 2 s: all five by 10 s
    const json report = json::parse(Play(folder.Path(), 3, options));
    EXPECT_EQ(report["mode"], "battleroyale");
    const json& characters = report["characters"];
    ASSERT_EQ(characters.size(), 6u);
    EXPECT_FALSE(characters[0]["isDead"].get<bool>());
    for (size_t i = 1; i < characters.size(); ++i) {
        EXPECT_TRUE(characters[i]["isDead"].get<bool>()) << i;
        EXPECT_EQ(characters[i]["deaths"], 1) << i;
    }
    // The player hunts them all; a bot may have taken one first, and none is counted twice.
    int kills = 0;
    for (const json& c : characters) kills += c["kills"].get<int>();
    EXPECT_GE(characters[0]["kills"].get<int>(), 3);
    EXPECT_LE(kills, 5);
    EXPECT_EQ(report["events"]["OnMatchFinished"], 1);
    EXPECT_EQ(report["events"]["OnPlayerSpawned"], 6);  // nobody came back
}

// A seeded, autoplayed Battle Royale within the zone's timeline: it is left when it is over for
// the player (the last survivor, or its own death and the statistics), finished once; the report
// says who killed whom and how far the zone came, the same bytes for the same seed.
TEST_F(MatchScenarioTest, ABattleRoyaleEndsWithOneSurvivorWithinTheZonesTimelineAndReportsIt) {
    HeadlessMatchOptions options;
    options.Mode = Room::RoomMode::BattleRoyale;
    options.Seconds = 90;  // the whole timeline is 69.5 s; then radius 0 hurts everyone
    options.Autoplay = true;
    Testing::TempDir a, b;
    const std::string text = Play(a.Path(), 7, options);
    EXPECT_EQ(text, Play(b.Path(), 7, options)) << "reproducible";
    const json report = json::parse(text);
    const json& characters = report["characters"];
    ASSERT_EQ(characters.size(), 8u);
    EXPECT_EQ(report["events"]["OnMatchFinished"], 1);
    std::set<std::string> nicknames;
    for (const json& c : characters) nicknames.insert(c["nickname"].get<std::string>());
    int alive = 0;
    for (const json& c : characters) {
        SCOPED_TRACE(c.dump());
        ASSERT_TRUE(c.contains("hiddenSeconds"));
        EXPECT_GE(c["hiddenSeconds"].get<double>(), 0.0);
        EXPECT_LE(c["hiddenSeconds"].get<double>(), c["lifetime"].get<double>() + 1e-3);
        if (!c["isDead"].get<bool>()) {
            ++alive;
            EXPECT_TRUE(c["killedBy"].is_null());
            continue;
        }
        EXPECT_EQ(c["deaths"], 1) << "nobody comes back";
        ASSERT_TRUE(c["killedBy"].is_string());
        const std::string killer = c["killedBy"];
        EXPECT_TRUE(killer == "zone" || nicknames.count(killer)) << killer;
    }
    EXPECT_GE(alive, 1);
    if (alive > 1) {
        EXPECT_TRUE(characters[0]["isDead"].get<bool>()) << "left before the end only at the player's death";
    }
    ASSERT_TRUE(report.contains("zone"));
    const int stage = report["zone"]["stage"];
    EXPECT_GE(stage, 0);
    EXPECT_LE(stage, 5);
    EXPECT_GE(report["zone"]["radius"].get<double>(), 0.0);
    EXPECT_LE(report["zone"]["radius"].get<double>(), 36.5);
}

// Alone in the canyon and standing still, the player is caught by a shrinking zone: it dies by the
// zone, which credits nobody, and the report shows the zone as it was when the match was left.
TEST_F(MatchScenarioTest, ThePlayerAloneIsKilledByTheLastZoneAndTheReportSaysSo) {
    HeadlessMatchOptions options;
    options.Mode = Room::RoomMode::BattleRoyale;
    options.Seconds = 100;
    options.NumberOfBots = 0;
    Testing::TempDir folder;
    const json report = json::parse(Play(folder.Path(), 4, options));
    const json& player = report["characters"][0];
    EXPECT_TRUE(player["isDead"].get<bool>());
    EXPECT_EQ(player["killedBy"], "zone");
    EXPECT_EQ(player["deaths"], 1);
    EXPECT_EQ(player["kills"], 0);
    EXPECT_GE(report["zone"]["stage"].get<int>(), 1) << "a zone after the first shrink";
    EXPECT_LT(report["zone"]["radius"].get<double>(), 36.5);
    // Deathmatch reports have no zone.
    HeadlessMatchOptions deathmatch;
    deathmatch.Seconds = 5;
    Testing::TempDir other;
    const json dm = json::parse(Play(other.Path(), 4, deathmatch));
    EXPECT_FALSE(dm.contains("zone"));
    EXPECT_TRUE(dm["characters"][0]["killedBy"].is_null());
}

// In a real match on the canyon, with the player kept in a patch of tall grass: whoever has
// only hidden enemies within its weapon's reach aims at nobody, the player included, and a
// character that aims has a visible enemy in reach.
TEST_F(MatchScenarioTest, NobodyAimsAtTheHiddenInARealMatch) {
    HeadlessMatchOptions options;
    options.Seconds = 40;
    int hiddenOnlyInReach = 0, playerHiddenFrames = 0, aiming = 0;
    options.BeforeMatchFrame = [&](Engine::Runtime& rt) {
        auto* rooms = rt.FindObjectOfType<Room::RoomManager>();
        if (!rooms || rooms->Characters.empty()) return;
        Character::Character* player = rooms->Characters.front().Get();
        if (player && !player->IsDead) {
            // Crouched in the middle of the patch west of the middle of the canyon.
            player->Host().SetPosition({-9.2f, 0, 9.1f});
            playerHiddenFrames += player->IsVisible() ? 0 : 1;
        }
        for (const auto& ref : rooms->Characters) {
            const Character::Character* c = ref.Get();
            if (!c || c->IsDead || !c->ShootController || !c->ShootController->Weapon) continue;
            const float reach = c->ShootController->Weapon->Range();
            bool visibleInReach = false, hiddenInReach = false;
            for (const auto& other : c->ShootController->Enemies()) {
                if (!other || other->IsDead) continue;
                if (Engine::Vector3::Distance(other->Host().Position(), c->Host().Position()) > reach) continue;
                (other->IsVisible() ? visibleInReach : hiddenInReach) = true;
            }
            if (c->ShootController->LookingAtEnemy) {
                ++aiming;
                EXPECT_TRUE(visibleInReach) << c->Host().Name() << " aims with nobody visible in reach";
            }
            if (hiddenInReach && !visibleInReach) {
                ++hiddenOnlyInReach;
                EXPECT_FALSE(c->ShootController->LookingAtEnemy) << c->Host().Name() << " aims at a hidden enemy";
            }
        }
    };
    Testing::TempDir folder;
    const json report = json::parse(Play(folder.Path(), 12, options));
    EXPECT_GT(playerHiddenFrames, 60 * 10) << "the player spent a good while hidden";
    EXPECT_GT(report["characters"][0]["hiddenSeconds"].get<double>(), 10.0);
    EXPECT_GT(hiddenOnlyInReach, 60) << "with hidden characters in reach of others";
    EXPECT_GT(aiming, 60) << "and a fight going on";
}

void Press(Engine::Runtime& rt, const char* key) {
    Engine::InputEvent event;
    event.type = Engine::InputEventType::KeyDown;
    std::strcpy(event.name, key);
    rt.GetSystem<Engine::InputSystem>()->HandleEvent(event);
    rt.RunFrames(1);
    event.type = Engine::InputEventType::KeyUp;
    rt.GetSystem<Engine::InputSystem>()->HandleEvent(event);
}

TEST_F(MatchScenarioTest, EscapeOpensTheInMatchMenuWhoseLeaveButtonPaysAndTheStatisticsLeadBackToTheMenu) {
    Testing::TempDir folder;
    GameRun run(folder.Path(), 5);
    Engine::Runtime& rt = run.runtime;
    rt.LoadScene("MenuScene");
    rt.RunFrames(45);
    auto* modes = rt.FindObjectOfType<UI::GameModePanel>();
    ASSERT_NE(modes, nullptr);
    modes->DeathmatchButton->Click();
    EXPECT_EQ(Managers::GameManager::Instance()->SelectedRoomMode, Room::RoomMode::Deathmatch);
    rt.RunFrames(120);
    ASSERT_EQ(rt.ActiveScene().Name(), "DM_Canyon");
    auto* screens = rt.FindObjectOfType<UI::RoomCanvas>();
    ASSERT_NE(screens, nullptr);
    auto* profile = rt.FindObjectOfType<Settings::PlayerProfile>();
    const int before = profile->SoftCoins();
    // Escape opens the menu and closes it again; the match goes on meanwhile.
    Press(rt, "Escape");
    EXPECT_TRUE(screens->MenuPanel->ActiveInHierarchy());
    const double time = rt.GetTime().TimeSinceStart();
    rt.RunFrames(30);
    EXPECT_GT(rt.GetTime().TimeSinceStart(), time + 0.4);
    EXPECT_EQ(profile->SoftCoins(), before);  // opening the menu leaves nothing
    Press(rt, "Escape");
    EXPECT_FALSE(screens->MenuPanel->ActiveInHierarchy());
    Press(rt, "Escape");
    ASSERT_TRUE(screens->MenuPanel->ActiveInHierarchy());
    screens->ToMainMenuButton->Click();
    EXPECT_GT(profile->SoftCoins(), before);  // paid while the arena still stood
    EXPECT_EQ(rt.FindObjectOfType<Room::RoomManager>()->Characters.front()->LeaveType, "leave");
    EXPECT_FALSE(screens->MenuPanel->ActiveInHierarchy());
    EXPECT_TRUE(screens->StatisticsPanel->ActiveInHierarchy());
    // Enter takes the statistics panel's default button: back to the menu, through the loader.
    Press(rt, "Return");
    for (int i = 0; i < 60 && rt.ActiveScene().Name() != "MenuScene"; ++i) rt.RunFrames(1);
    EXPECT_EQ(rt.ActiveScene().Name(), "MenuScene");
    rt.RunFrames(30);
    // Nothing of the match is left behind in the menu, and the mode buttons start the next one.
    EXPECT_EQ(rt.FindObjectOfType<Room::Room>(true), nullptr);
    EXPECT_EQ(rt.FindObjectOfType<Room::RoomManager>(true), nullptr);
    // The menu's own preview clones stand on its preview stage; no character of the match is left.
    const Engine::SceneObject* previewStage = rt.Find("Main Menu Character Preview");
    ASSERT_NE(previewStage, nullptr);
    for (const auto* c : rt.FindObjectsOfType<Character::Character>(true))
        EXPECT_TRUE(c->Host().IsChildOf(*previewStage)) << c->Host().Path();
    EXPECT_EQ(rt.FindObjectsOfType<Managers::GameManager>().size(), 1u);
    EXPECT_EQ(rt.FindObjectsOfType<Settings::PlayerProfile>().size(), 1u);
    EXPECT_EQ(profile, rt.FindObjectOfType<Settings::PlayerProfile>());
    rt.FindObjectOfType<UI::GameModePanel>()->BattleRoyaleButton->Click();
    rt.RunFrames(60);
    ASSERT_EQ(rt.ActiveScene().Name(), "DM_Canyon");
    ASSERT_NE(rt.FindObjectOfType<Room::Room>(), nullptr);
    EXPECT_EQ(rt.FindObjectOfType<Room::Room>()->RoomMode, Room::RoomMode::BattleRoyale);
    EXPECT_EQ(rt.FindObjectsOfType<Room::Room>().size(), 1u);
    EXPECT_EQ(rt.GetSystem<Engine::PreferenceStore>()->GetInt("CountOfGames"), 2);
}

TEST_F(MatchScenarioTest, StartingTheGameAgainOnTheSameFolderKeepsProfileOwnedItemsAndSelection) {
    Testing::TempDir folder;
    {
        GameRun run(folder.Path(), 1);
        Engine::Runtime& rt = run.runtime;
        rt.LoadScene("MenuScene");
        rt.RunFrames(2);
        auto* game = Managers::GameManager::Instance();
        ASSERT_NE(game, nullptr);
        Character::Character* frank = nullptr;
        for (Character::Character* c : game->CharacterRepository().Characters())
            if (c->Name == "Frank") frank = c;
        Weapons::Weapon* typer = nullptr;
        for (Weapons::Weapon* w : game->WeaponRepository().Weapons())
            if (w->Name == "Typer") typer = w;
        ASSERT_TRUE(frank && typer);
        Managers::CharacterService::BuyCharacter(rt, *frank);
        Managers::WeaponService::BuyWeapon(rt, *typer);
        Events::EventManager::OnCharacterSelected.Invoke(frank);
        Events::EventManager::OnWeaponSelected.Invoke(typer);
        auto* profile = rt.FindObjectOfType<Settings::PlayerProfile>();
        profile->SetPlayerNickname("Hazel");
        profile->IncreaseCoins(Settings::CoinType::Hard, 5);
        profile->IncreaseExp(150);
    }
    GameRun run(folder.Path(), 2);
    HeadlessMatchOptions options;
    options.Seconds = 2;
    const json report = json::parse(HeadlessMatch::Run(run.runtime, options));
    Engine::Runtime& rt = run.runtime;
    auto* profile = rt.FindObjectOfType<Settings::PlayerProfile>();
    EXPECT_EQ(profile->PlayerNickname(), "Hazel");
    EXPECT_EQ(profile->HardCoins(), 15);
    EXPECT_EQ(Managers::CharacterService::GetBoughtCharacterCount(rt), 3);
    EXPECT_EQ(rt.GetSystem<Engine::PreferenceStore>()->GetString("BoughtCharacters"), "Bob,Mabel,Frank");
    EXPECT_EQ(rt.GetSystem<Engine::PreferenceStore>()->GetString("BoughtWeapons"), "Big Boy,Typer");
    auto* game = Managers::GameManager::Instance();
    ASSERT_NE(game->CharacterRepository().GetSelectedCharacter(), nullptr);
    EXPECT_EQ(game->CharacterRepository().GetSelectedCharacter()->Name, "Frank");
    EXPECT_EQ(game->WeaponRepository().GetSelectedWeapon()->Name, "Typer");
    // The match was played with the restored selection.
    EXPECT_EQ(report["characters"][0]["character"], "Frank");
    EXPECT_EQ(report["characters"][0]["weapon"], "Typer");
    EXPECT_EQ(report["characters"][0]["nickname"], "Hazel");
    EXPECT_EQ(report["profile"]["exp"].get<int>(), 150 + 30);
}

}  // namespace
