// The grid of where the characters stand: a search around a point must visit every character a
// walk over the whole list would find there, each once, however the characters moved or the list
// changed since the last search.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Character/Character.h"
#include "Character/CharacterGrid.h"
#include "support/TestSupport.h"

using namespace Development;
using Fighter = Development::Character::Character;

namespace {

class CharacterGridTest : public ::testing::Test {
protected:
    Fighter* Spawn(Engine::Vector3 at) {
        Engine::SceneObject& o = t.runtime.CreateObject(fmt::format("c{}", made++));
        o.SetPosition(at);
        return o.AddComponent<Fighter>();
    }
    Engine::Vector3 RandomPoint(float half) {
        std::uniform_real_distribution<float> along(-half, half), up(-2.0f, 2.0f);
        return {along(random), up(random), along(random)};
    }
    // Compares one search with the whole list: what lies within `radius` (measured as the
    // callers measure) must be visited, and nothing twice.
    void ExpectSearchMatchesTheList(Engine::Vector3 center, float radius) {
        std::vector<int> visits(list.size(), 0);
        grid.ForEachNear(list, center, radius, [&](size_t i, Fighter* c) {
            ASSERT_LT(i, list.size());
            EXPECT_EQ(c, list[i].Get()) << "the visited character is the one listed there";
            ++visits[i];
        });
        for (size_t i = 0; i < list.size(); ++i) {
            EXPECT_LE(visits[i], 1) << "index " << i;
            const Fighter* c = list[i].Get();
            if (!c) continue;
            const float d = Engine::Vector3::Distance(c->Host().Position(), center);
            if (d <= radius) {
                EXPECT_EQ(visits[i], 1) << "index " << i << " at " << d << " of " << radius;
            }
        }
    }
    void ExpectManySearchesMatch(const char* when) {
        SCOPED_TRACE(when);
        grid.Refresh(list, t.runtime);
        std::uniform_real_distribution<float> radii(0.0f, 40.0f);
        for (int i = 0; i < 300; ++i) {
            const Engine::Vector3 center = RandomPoint(260);
            ExpectSearchMatchesTheList(center, radii(random));
            if (HasFailure()) return;
        }
        // Exactly on cell edges, and searches too wide for the grid (the whole list).
        for (float radius : {0.0f, Character::CharacterGrid::CellSize, 84.0f, 500.0f, INFINITY}) {
            ExpectSearchMatchesTheList({0, 0, 0}, radius);
            ExpectSearchMatchesTheList({-Character::CharacterGrid::CellSize, 0, 2 * Character::CharacterGrid::CellSize}, radius);
        }
    }

    Testing::TestRuntime t;
    Character::CharacterGrid grid;
    std::vector<Engine::Ref<Fighter>> list;
    std::mt19937 random{12345};
    int made = 0;
};

// Spread over more than the grid's span (so distant characters share cells), with some on the
// same spot and one too far out for any cell.
TEST_F(CharacterGridTest, SearchesFindWhatTheWholeListFindsAfterMovesListChangesAndDeaths) {
    for (int i = 0; i < 80; ++i) list.emplace_back(Spawn(RandomPoint(250)));
    for (int i = 0; i < 4; ++i) list.emplace_back(Spawn({3, 0, 3}));
    list.emplace_back(Spawn({1e12f, 0, -1e12f}));
    ExpectManySearchesMatch("as made");

    // Moved without a frame in between, as a test or a respawn does.
    for (size_t i = 0; i < list.size(); i += 3) list[i]->Host().SetPosition(RandomPoint(250));
    ExpectManySearchesMatch("after moves");

    // Moved through a parent.
    Engine::SceneObject& carrier = t.runtime.CreateObject("carrier");
    list[1]->Host().SetParent(&carrier);
    ExpectManySearchesMatch("after taking a parent");
    carrier.SetPosition({-120, 0, 77});
    ExpectManySearchesMatch("after the parent moved");

    // The list emptied and filled again to the same length with other characters.
    const size_t length = list.size();
    list.clear();
    for (size_t i = 0; i < length; ++i) list.emplace_back(Spawn(RandomPoint(100)));
    ExpectManySearchesMatch("with a new list of the same length");

    // Longer and shorter lists.
    for (int i = 0; i < 10; ++i) list.emplace_back(Spawn(RandomPoint(30)));
    ExpectManySearchesMatch("with a longer list");
    list.resize(20);
    ExpectManySearchesMatch("with a shorter list");
    list.resize(5);
    ExpectManySearchesMatch("with a list short enough to be walked");
    for (int i = 0; i < 30; ++i) list.emplace_back(Spawn(RandomPoint(60)));
    ExpectManySearchesMatch("with a list grown long again");

    // Destroyed characters read as empty and are not visited as anyone.
    t.runtime.Destroy(list[0]->Host());
    t.runtime.Destroy(list[5]->Host());
    t.Frames(1);
    ExpectManySearchesMatch("after two were destroyed");
}

// The point of the grid: searches in a frame in which nobody moved share one build.
TEST_F(CharacterGridTest, TheGridIsRebuiltOnlyWhenACharacterMovedOrTheListChanged) {
    for (int i = 0; i < 40; ++i) list.emplace_back(Spawn(RandomPoint(20)));
    grid.Refresh(list, t.runtime);
    const uint64_t first = grid.Builds();
    struct Case {
        const char* name;
        std::function<void()> change;
        bool rebuilds;
    };
    const Case cases[] = {
        {"nothing", [] {}, false},
        {"a turn", [&] { list[2]->Host().SetRotation(Engine::Quaternion::Euler(0, 45, 0)); }, false},
        {"an unlisted object moved", [&] { t.runtime.CreateObject("rock").SetPosition({1, 0, 1}); }, false},
        {"a frame", [&] { t.Frames(1); }, false},
        {"a move", [&] { list[3]->Host().SetPosition({5, 0, 5}); }, true},
        {"an entry replaced", [&] { list[4] = Engine::Ref<Fighter>(Spawn({0, 0, 0})); }, true},
        {"an entry added", [&] { list.emplace_back(Spawn({2, 0, 2})); }, true},
    };
    uint64_t builds = first;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        grid.Refresh(list, t.runtime);
        grid.Refresh(list, t.runtime);
        EXPECT_EQ(grid.Builds(), builds + (c.rebuilds ? 1 : 0));
        builds = grid.Builds();
    }
}

// The point of the cells: however many characters the room holds, a search reads about those
// around it, in a crowd spread over an arena as in one packed together, and in a list with
// one character standing far out.
TEST_F(CharacterGridTest, ASearchReadsAboutTheCharactersAroundItInACrowdOfAnySize) {
    struct Case {
        const char* name;
        int characters;
        float half;  // of the square they stand in
        bool straggler;
    };
    const Case cases[] = {
        {"a wide arena", 128, 80, false},
        {"a packed square", 512, 40, false},
        {"with one far out", 128, 80, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list.clear();
        for (int i = 0; i < c.characters; ++i) list.emplace_back(Spawn(RandomPoint(c.half)));
        if (c.straggler) list.emplace_back(Spawn({5e6f, 0, -5e6f}));
        grid.Refresh(list, t.runtime);
        size_t visited = 0, within = 0;
        constexpr float Radius = 13.0f;
        for (int i = 0; i < 200; ++i) {
            const Engine::Vector3 center = RandomPoint(c.half);
            grid.ForEachNear(list, center, Radius, [&](size_t, Fighter*) { ++visited; });
            for (const auto& f : list)
                within += Engine::Vector3::Distance(f->Host().Position(), center) <= Radius ? 1 : 0;
            ExpectSearchMatchesTheList(center, Radius);
        }
        // The cells a search meets make a square a little wider than its circle; with far-out
        // characters the cells are coarser, still a small part of the room.
        EXPECT_LT(visited, (c.straggler ? 12 : 4) * within + 200) << visited << " read, " << within << " within reach";
        EXPECT_LT(visited, 200 * list.size() / 4) << "a search reads a small part of the list";
    }
}

}  // namespace
