// The Battle Royale zone: its damage margin, its timeline, where new zones go, the finish and
// what bots ask of it.
#include <cmath>
#include <fmt/format.h>
#include <vector>

#include "Character/PlayerInfo.h"
#include "Environment/Zone.h"
#include "Environment/ZoneManager.h"
#include "Events/EventManager.h"
#include "MatchFixture.h"
#include "Room/BattleRoyaleRoom.h"
#include "Room/ISpawnManager.h"
#include "Room/RoomManager.h"
#include "engine/render/GroundProjector.h"

using namespace Development;
using Engine::Vector3;
using Environment::Zone;
using Environment::ZoneManager;
using Events::EventManager;
using Testing::Fighter;

namespace {

constexpr double Frame = 1.0 / 60.0;

// A Battle Royale room with the zone of tests/data/match, and characters the tests place.
class ZoneWorld : public Testing::MatchWorld {
protected:
    ZoneWorld() {
        game->SelectRoomMode(Room::RoomMode::BattleRoyale);
        Engine::SceneObject& match = rt().CreateObject("Match");
        rooms = match.AddComponent<Room::RoomManager>();
        rooms->SetEnabled(false);  // no spawning of its own
        EventManager::OnMatchStarted.AddListener(started);
        EventManager::OnMatchFinished.AddListener(finished);
    }
    ~ZoneWorld() override {
        EventManager::OnMatchStarted.RemoveListener(started);
        EventManager::OnMatchFinished.RemoveListener(finished);
    }
    Fighter* Enlist(const std::string& name, Vector3 position, bool player = false) {
        Fighter* f = MakeFighter(name, position, player);
        rooms->Characters.emplace_back(f);
        return f;
    }
    // The room of the mode with the zone manager template; its first frame clones the manager.
    void OpenRoom() {
        room = rt().CreateObject("Room").AddComponent<Room::BattleRoyaleRoom>();
        room->ZoneManagerPrefab = Engine::Ref<Engine::SceneObject>(
            const_cast<Engine::SceneObject*>(&rt().Resources().RequireTemplate("Environment\\ZoneManager")));
        Frames(1);
        zones = rt().FindObjectOfType<ZoneManager>();
        ASSERT_NE(zones, nullptr);
    }
    // A zone of the manager's own template, made current.
    Zone* CurrentZone(Vector3 centre, float radius) {
        Zone* zone = zones->GenerateZone(centre, radius, zones->ZoneDamage);
        zones->SetCurrentZone(zone);
        return zone;
    }

    Room::RoomManager* rooms = nullptr;
    Room::BattleRoyaleRoom* room = nullptr;
    ZoneManager* zones = nullptr;
    double startedAt = -1;
    std::vector<Fighter*> winners;
    Events::StartMatchEvent::Callback started{[this](Room::Room*) { startedAt = Now(); }};
    Events::MatchEvent::Callback finished{[this](Room::Room*, Fighter* w) { winners.push_back(w); }};
};

TEST_F(ZoneWorld, OnlyThoseOutsideOrWithinThreeTenthsOfTheEdgeAreHurt) {
    struct Case {
        float radius;
        float inside;  // how far inside the edge the character stands (negative: outside)
        bool hurt;
    };
    const std::vector<Case> cases = {
        {10, -1.0f, true}, {10, 0.0f, true}, {10, 0.2f, true}, {10, 0.3f, false}, {10, 0.4f, false}, {10, 9.0f, false},
        {36.5f, 0.2f, true}, {36.5f, 0.3f, false}, {36.5f, 0.4f, false},
    };
    Enlist("player", {0, 0, 0}, true);
    OpenRoom();
    std::vector<Fighter*> standing;
    for (size_t i = 0; i < cases.size(); ++i)
        standing.push_back(Enlist(fmt::format("c{}", i), {0, 0, 0}));
    Frames(1);  // their first frame: full health
    for (size_t i = 0; i < cases.size(); ++i) {
        // Each case on a zone of its own, far from the others; the character stands off its
        // centre along x (so the distance is exactly the offset).
        const Case& c = cases[i];
        const Vector3 centre{0, 0, 100.0f * static_cast<float>(i + 1)};
        Zone* zone = CurrentZone(centre, c.radius);
        ASSERT_NE(zone, nullptr);
        standing[i]->Host().SetPosition({c.radius - c.inside, 0, centre.z});
        EXPECT_EQ(zone->Hurts(standing[i]->Host().Position()), c.hurt) << "radius " << c.radius << ", " << c.inside << " inside";
        const int before = standing[i]->GetHealth();
        Frames(2);  // the zone's first active frame ticks
        EXPECT_EQ(standing[i]->GetHealth() < before, c.hurt) << "radius " << c.radius << ", " << c.inside << " inside";
    }
}

TEST_F(ZoneWorld, TheRingDrawnOnTheGroundIsExactlyTheRadius) {
    OpenRoom();
    Zone* zone = zones->GenerateZone({3, 0, 4}, 21.9f, 10);
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->Host().Position(), (Vector3{3, 5, 4})) << "made 5 above its ground point";
    EXPECT_FALSE(zone->IsActive);
    EXPECT_FALSE(zone->IsVisible()) << "made invisible";
    auto* ring = zone->Host().GetComponent<Engine::GroundProjector>();
    auto* tint = zone->OutsideTint.Get();
    ASSERT_TRUE(ring && tint);
    for (float r : {21.9f, 13.14f, 7.884f, 0.37f, 0.0f}) {
        zone->SetRadius(r);
        EXPECT_EQ(ring->DrawnRadius(), r);
        EXPECT_NEAR(tint->DrawnRadius(), r, 1e-5f);
    }
    zones->SetCurrentZone(zone);
    EXPECT_TRUE(zone->IsActive);
    EXPECT_TRUE(zone->IsVisible());
    EXPECT_TRUE(tint->Enabled());
}

// The written timeline with four zones between the first and the last: 6 s calm, then for each
// zone 5 s announced, a shrink of 1 / speed seconds and 3 s settled; then the last zone, 5 s
// announced and a shrink of 3.3 s to radius 0.
TEST_F(ZoneWorld, TheZonesFollowTheirTimelineToRadiusZero) {
    Enlist("player", {0, 0, 0}, true);
    OpenRoom();
    ASSERT_EQ(zones->ZoneAmount, 4);
    EXPECT_EQ(zones->CurrentPhase(), ZoneManager::Phase::WaitingForStart);
    EXPECT_EQ(zones->GetCurrentZone(), nullptr);
    Frames(1);
    ASSERT_GE(startedAt, 0.0);
    ASSERT_NE(zones->GetCurrentZone(), nullptr) << "the first zone comes with the match start";

    struct Span {
        double from, to;  // seconds after the start
        float radiusFrom, radiusTo;
        bool shrinking;
        ZoneManager::Phase phase;
        int stage;
    };
    std::vector<Span> spans;
    double t = 0;
    float r = 36.5f;
    spans.push_back({t, t + 6, r, r, false, ZoneManager::Phase::Calm, 0});
    t += 6;
    for (int i = 0; i < 5; ++i) {
        const bool last = i == 4;
        const float next = last ? 0.0f : r * 0.6f;
        const double shrink = last ? 1.0 / 0.3 : 1.0 / ((i + 1) * 0.09);
        spans.push_back({t, t + 5, r, r, false, ZoneManager::Phase::Announced, i});
        t += 5;
        spans.push_back({t, t + shrink, r, next, true, ZoneManager::Phase::Shrinking, i});
        t += shrink;
        r = next;
        if (!last) {
            spans.push_back({t, t + 3, r, r, false, ZoneManager::Phase::Settled, i + 1});
            t += 3;
        }
    }
    const double end = t;
    const double Slack = 4 * Frame;  // more than the lateness of all steps together
    EXPECT_NEAR(end, 6 + 4 * 8 + 1 / 0.09 + 1 / 0.18 + 1 / 0.27 + 1 / 0.36 + 5 + 1 / 0.3, 1e-9);

    int samples = 0;
    ZoneManager::Phase last = zones->CurrentPhase();
    std::vector<std::pair<ZoneManager::Phase, double>> changes{{last, 0.0}};
    while (Now() - startedAt < end + 2) {
        Frames(1);
        const double at = Now() - startedAt;
        if (zones->CurrentPhase() != last) {
            last = zones->CurrentPhase();
            changes.emplace_back(last, at);
        }
        const Zone* zone = zones->GetCurrentZone();
        ASSERT_NE(zone, nullptr);
        for (const Span& s : spans) {
            // Each step ends on a frame, so the steps come up to a frame late each; away from
            // the edges by more than that, the state is that of the span.
            if (at < s.from + Slack || at > s.to - Slack) continue;
            const double f = (at - s.from) / (s.to - s.from);
            const float expected = s.radiusFrom + (s.radiusTo - s.radiusFrom) * static_cast<float>(f);
            const float perFrame = std::fabs(s.radiusFrom - s.radiusTo) / static_cast<float>(s.to - s.from) * Frame;
            ASSERT_NEAR(zone->Radius(), expected, perFrame * Slack / Frame + 1e-3f) << "at " << at << " s";
            ASSERT_EQ(zone->IsShrinking, s.shrinking) << "at " << at << " s";
            ASSERT_EQ(zones->IsShrinking(), s.shrinking) << "at " << at << " s";
            ASSERT_EQ(zones->CurrentPhase(), s.phase) << "at " << at << " s";
            ASSERT_EQ(zones->CurrentStage(), s.stage) << "at " << at << " s";
            ASSERT_EQ(zones->NextZone.Get() != nullptr, s.phase == ZoneManager::Phase::Announced || s.shrinking);
            // What the match screens count down to.
            ASSERT_NEAR(zones->SecondsUntilNextChange(), s.to - at, Slack) << "at " << at << " s";
            ++samples;
        }
        if (at > end + Slack) {
            ASSERT_EQ(zone->Radius(), 0.0f);
            ASSERT_FALSE(zone->IsShrinking);
            ASSERT_EQ(zones->CurrentPhase(), ZoneManager::Phase::Done);
            ASSERT_EQ(zones->CurrentStage(), zones->FinalStage());
        }
    }
    EXPECT_GT(samples, 3500);
    // Step by step: the written order, each step within a frame of its written length.
    ASSERT_EQ(changes.size(), spans.size() + 1);
    for (size_t i = 0; i < spans.size(); ++i) {
        EXPECT_EQ(changes[i].first, spans[i].phase) << "step " << i;
        const double took = changes[i + 1].second - changes[i].second;
        EXPECT_GE(took, spans[i].to - spans[i].from - 1e-6) << "step " << i;
        EXPECT_LE(took, spans[i].to - spans[i].from + Frame + 1e-6) << "step " << i;
    }
    EXPECT_EQ(changes.back().first, ZoneManager::Phase::Done);
    // Only the current zone is left: every shrunk zone was destroyed when the next took over.
    EXPECT_EQ(rt().FindObjectsOfType<Zone>(true).size(), 1u);
}

TEST_F(ZoneWorld, WithNoZonesBetweenTheFirstIsFollowedByTheLastAfterSixAndFiveSeconds) {
    Enlist("player", {0, 0, 0}, true);
    OpenRoom();
    zones->ZoneAmount = 0;
    Frames(1);
    rt().RunFrames(static_cast<int>(10.9 * 60));
    EXPECT_FALSE(zones->IsShrinking());
    EXPECT_EQ(zones->CurrentRadius(), 36.5f);
    ASSERT_NE(zones->NextZone.Get(), nullptr);
    EXPECT_EQ(zones->NextZone->Radius(), 0.0f);
    Frames(12);
    EXPECT_TRUE(zones->IsShrinking());
    rt().RunFrames(4 * 60);
    EXPECT_EQ(zones->CurrentRadius(), 0.0f);
    EXPECT_EQ(zones->CurrentPhase(), ZoneManager::Phase::Done);
    EXPECT_EQ(zones->CurrentStage(), 1);
}

TEST_F(ZoneWorld, EveryNewZoneLiesWhollyInsideTheOneBeforeForAnySeed) {
    OpenRoom();
    float farthest = 0;  // how close to the edge the draws come, over all seeds
    for (uint64_t seed = 1; seed <= 300; ++seed) {
        rt().GetRandom().Seed(seed);
        Zone* outer = zones->GenerateZone({4, 0, -3}, ZoneManager::FirstRadius, 10);
        for (int level = 0; level < 6; ++level) {
            const float radius = level == 5 ? 0.0f : outer->Radius() * 0.6f;
            Zone* inner = zones->GenerateZoneInsideAnother(*outer, radius);
            ASSERT_NE(inner, nullptr);
            EXPECT_EQ(inner->Radius(), radius);
            EXPECT_EQ(inner->Host().Position().y, outer->Host().Position().y) << "on the same ground";
            const Vector3 offset = inner->Host().Position() - outer->Host().Position();
            const float reach = std::sqrt(offset.x * offset.x + offset.z * offset.z) + radius;
            ASSERT_LE(reach, outer->Radius() + 1e-4f) << "seed " << seed << ", level " << level;
            farthest = std::max(farthest, reach / outer->Radius());
            rt().Destroy(outer->Host());
            outer = inner;
        }
        rt().Destroy(outer->Host());
        Frames(1);
    }
    EXPECT_GT(farthest, 0.97f) << "the whole of the old zone is used, not only its middle";
    // A zone as large as the one around it (or larger) can only sit at its centre.
    Zone* outer = zones->GenerateZone({7, 0, 7}, 5, 10);
    for (float radius : {5.0f, 8.0f}) {
        Zone* same = zones->GenerateZoneInsideAnother(*outer, radius);
        ASSERT_NE(same, nullptr);
        EXPECT_EQ(same->Host().Position(), outer->Host().Position());
    }
}

TEST_F(ZoneWorld, TheLastDeathLeavingOneAliveFinishesOnceAndTheZoneThenSparesTheWinner) {
    // Everyone outside: the player first in the list, two weak bots after it.
    Fighter* player = Enlist("player", {0, 0, 30}, true);
    Fighter* a = Enlist("a", {30, 0, 0});
    Fighter* b = Enlist("b", {-30, 0, 0});
    OpenRoom();
    zones->ZoneDamage = 40;
    a->SetHealth(40);
    b->SetHealth(40);
    // The first zone, then a small current one that leaves everybody outside.
    Frames(1);
    ASSERT_NE(zones->GetCurrentZone(), nullptr);
    Zone* small = CurrentZone({0, 0, 0}, 1);
    Frames(3);
    ASSERT_TRUE(a->IsDead && b->IsDead);
    EXPECT_FALSE(player->IsDead);
    ASSERT_EQ(winners.size(), 1u) << "finished once, at the death that left one alive";
    EXPECT_EQ(winners[0], player) << "the survivor wins";
    EXPECT_TRUE(room->IsMatchFinished);
    const int afterFinish = player->GetHealth();
    EXPECT_EQ(afterFinish, 60) << "hurt once, before the finish";
    // The zone kills credit nobody.
    EXPECT_EQ(a->PlayerInfo->Deaths, 1);
    EXPECT_EQ(player->PlayerInfo->Kills, 0);
    // The zone keeps drawing but no longer hurts, however long the survivor stands outside.
    rt().RunFrames(10 * 60);
    EXPECT_TRUE(small->IsVisible());
    EXPECT_EQ(player->GetHealth(), afterFinish);
    EXPECT_FALSE(player->IsDead);
    EXPECT_EQ(winners.size(), 1u);
}

TEST_F(ZoneWorld, ALaterDeathOfTwoLeftAliveFinishesWithTheSurvivorAsWinner) {
    Fighter* player = Enlist("player", {0, 0, 0}, true);
    Fighter* a = Enlist("a", {3, 0, 0});
    Fighter* b = Enlist("b", {-3, 0, 0});
    OpenRoom();
    Frames(1);
    Testing::Blow blow;
    a->TakeDamage(&blow);
    EXPECT_TRUE(winners.empty()) << "two are still alive";
    player->TakeDamage(&blow);
    ASSERT_EQ(winners.size(), 1u);
    EXPECT_EQ(winners[0], b) << "the bot that survived, not the first listed";
    room->FinishMatch();
    EXPECT_EQ(winners.size(), 1u);
}

TEST_F(ZoneWorld, BotsCountAsInsideWhatLiesWithinTheRadiusOrTwoInsideItWhileShrinking) {
    OpenRoom();
    Engine::SceneObject& thing = rt().CreateObject("gem");
    thing.SetPosition({500, 0, 500});
    EXPECT_TRUE(zones->ObjectInCurrentZone(thing)) << "before the first zone everything is inside";
    EXPECT_EQ(zones->CurrentZoneObject(), nullptr);
    Zone* zone = CurrentZone({5, 0, 0}, 10);
    EXPECT_EQ(zones->CurrentZoneObject(), &zone->Host());
    struct Case {
        Vector3 position;
        bool shrinking;
        bool inside;
    };
    const std::vector<Case> cases = {
        {{5, 0, 0}, false, true},  // the centre, although the zone's object is 5 up
        {{5, 0, 9.9f}, false, true},   {{5, 0, 10.0f}, false, true},  {{5, 0, 10.1f}, false, false},
        {{5, 0, 7.9f}, true, true},    {{5, 0, 8.0f}, true, true},    {{5, 0, 8.1f}, true, false},
        {{5, 0, 9.9f}, true, false},   {{-4.9f, 0, 0}, false, true},  {{-5.1f, 0, 0}, false, false},
    };
    for (const Case& c : cases) {
        zone->IsShrinking = c.shrinking;
        thing.SetPosition(c.position);
        EXPECT_EQ(zones->ObjectInCurrentZone(thing), c.inside)
            << c.position.x << ", " << c.position.z << (c.shrinking ? " while shrinking" : "");
    }
}

}  // namespace
