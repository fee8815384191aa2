// Tall grass on the game's own tufts: how tufts form areas, how they turn see-through around
// the player in the open and in hiding, who stands in them, the simple grass of its own, and the
// names the grass types go by.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "ContentFixture.h"
#include "Character/Character.h"
#include "Character/Invisibility.h"
#include "Environment/Grass.h"
#include "Environment/GrassAreas.h"
#include "Environment/GrassAreasLoader.h"
#include "Environment/SimpleGrass/Grass.h"
#include "Environment/Transparency.h"
#include "Events/EventManager.h"
#include "Interface/IDamageable.h"
#include "Room/ISpawnManager.h"
#include "Room/RoomManager.h"
#include "engine/core/ComponentType.h"
#include "engine/render/Animator.h"
#include "engine/render/ClipPlayer.h"
#include "engine/render/MeshRenderer.h"

using namespace Development;
using Engine::Vector3;
using TallGrass = Development::Environment::Grass;
using Fighter = Development::Character::Character;

namespace {

// ---- Areas ----

TEST(GrassAreas, TuftsJoinedByStepsOfAtMostOneAndAHalfShareAnArea) {
    struct Case {
        const char* what;
        std::vector<Vector3> tufts;
        std::vector<int> areas;  // the area of each tuft
    };
    const std::vector<Case> cases = {
        {"1.5 apart: one area", {{0, 0, 0}, {1.5f, 0, 0}}, {0, 0}},
        {"1.51 apart with nothing between: two", {{0, 0, 0}, {1.51f, 0, 0}}, {0, 1}},
        {"a chain of short steps, ends far apart", {{0, 0, 0}, {5.6f, 0, 0}, {1.4f, 0, 0}, {4.2f, 0, 0}, {2.8f, 0, 0}},
         {0, 0, 0, 0, 0}},
        {"a lone tuft has an area of its own", {{0, 0, 0}, {1, 0, 0}, {10, 0, 10}, {2, 0, 0}}, {0, 0, 1, 0}},
        {"heights count", {{0, 0, 0}, {0, 1.6f, 0}}, {0, 1}},
        {"areas numbered by their first tuft", {{9, 0, 9}, {0, 0, 0}, {9, 0, 10}, {0, 0, 1}, {-9, 0, 0}}, {0, 1, 0, 1, 2}},
    };
    for (const Case& c : cases) {
        std::vector<int> areaOf;
        std::vector<std::vector<int>> areas;
        Environment::GroupIntoAreas(c.tufts, TallGrass::NearestGrassSearchingRadius, areaOf, areas);
        EXPECT_EQ(areaOf, c.areas) << c.what;
        size_t listed = 0;
        for (size_t a = 0; a < areas.size(); ++a)
            for (int i : areas[a]) {
                ++listed;
                EXPECT_EQ(areaOf[static_cast<size_t>(i)], static_cast<int>(a)) << c.what;
            }
        EXPECT_EQ(listed, c.tufts.size()) << c.what << ": every tuft in exactly one area";
    }
    // A patch far larger than any arena's, grown without recursion: a snake of 20000 tufts
    // reached one from the next.
    std::vector<Vector3> snake;
    for (int i = 0; i < 20000; ++i) snake.push_back({static_cast<float>(i % 100), 0, static_cast<float>(i / 100) * 1.5f});
    std::vector<int> areaOf;
    std::vector<std::vector<int>> areas;
    Environment::GroupIntoAreas(snake, TallGrass::NearestGrassSearchingRadius, areaOf, areas);
    EXPECT_EQ(areas.size(), 1u);
}

// ---- The arena's tufts in a small world ----

class KillingBlow : public Interface::IDamageable {
public:
    int GetBaseDamage() const override { return 100000; }
    void SetBaseDamage(int) override {}
    int GetDamage() override { return 100000; }
    Weapons::DamageType GetDamageType() const override { return Weapons::DamageType::Simple; }
    void SetDamageType(Weapons::DamageType) override {}
};

class GrassWorld : public Testing::ContentWorld {
protected:
    GrassWorld() {
        rooms = t.runtime.CreateObject("Match").AddComponent<Room::RoomManager>();
        rooms->SetEnabled(false);
    }
    TallGrass* Tuft(Vector3 at, const char* kind = "Environment\\GrassTuftA") {
        return t.runtime.Instantiate(t.runtime.Resources().RequireTemplate(kind), at, Engine::Quaternion::Identity())
            .GetComponent<TallGrass>();
    }
    Fighter* Enlist(const std::string& name, Vector3 at, bool player) {
        Engine::SceneObject& o =
            t.runtime.Instantiate(t.runtime.Resources().RequireTemplate("Characters\\Bob"), at, Engine::Quaternion::Identity());
        o.SetName(name);
        auto* c = o.GetComponent<Fighter>();
        c->IsPlayer = player;
        rooms->Characters.emplace_back(c);
        return c;
    }
    static float Drawn(const TallGrass* g) { return g->Transparency()->CurrentTransparency(); }
    Room::RoomManager* rooms = nullptr;
};

TEST_F(GrassWorld, TheTuftsOfOneSceneShareTheirAreas) {
    std::vector<TallGrass*> tufts = {Tuft({0, 0, 0}), Tuft({1.5f, 0, 0}), Tuft({20, 0, 0}), Tuft({21.51f, 0, 0}),
                                 Tuft({40, 0, 0})};
    t.Frames(1);
    ASSERT_EQ(tufts[0]->Grasses().size(), 5u);
    ASSERT_EQ(tufts[0]->GrassAreas().size(), 4u);
    EXPECT_EQ(&tufts[0]->GrassAreas(), &tufts[4]->GrassAreas()) << "one list for the whole scene";
    EXPECT_EQ(tufts[0]->AreaIndex(), tufts[1]->AreaIndex());
    EXPECT_NE(tufts[2]->AreaIndex(), tufts[3]->AreaIndex());
    EXPECT_EQ(tufts[4]->AreaIndex(), 3);
    EXPECT_EQ(tufts[0]->GrassAreas()[0].size(), 2u);
}

// In the open every tuft within the player's UnmaskingDistance (3) turns see-through; hiding
// in a patch, only the nearby tufts of that patch do, not those of the patch next to it.
TEST_F(GrassWorld, TheGrassAroundThePlayerTurnsSeeThroughInTheOpenAndOnlyItsOwnPatchInHiding) {
    // Patch A: three tufts along x at z = 0; patch B: one tuft 2.6 to the side of A's middle
    // (more than 1.5 from any tuft of A, so another area).
    TallGrass* a0 = Tuft({-1.2f, 0, 0});
    TallGrass* a1 = Tuft({0, 0, 0});
    TallGrass* a2 = Tuft({1.2f, 0, 0});
    TallGrass* b = Tuft({0, 0, 2.6f});
    TallGrass* far = Tuft({8, 0, 0});
    Fighter* player = Enlist("player", {30, 0, 0}, true);
    Fighter* bot = Enlist("bot", {60, 0, 0}, false);
    t.Frames(2);
    ASSERT_NE(a1->AreaIndex(), b->AreaIndex());
    for (TallGrass* g : {a0, a1, a2, b, far}) EXPECT_FLOAT_EQ(Drawn(g), 1.0f);

    // In the open beside the patch: the tufts within 3 of the player turn see-through, whatever
    // patch they belong to; a2 (3.8 away) and the far one do not.
    player->Host().SetPosition({-2.2f, 0, 1.6f});
    t.Frames(30);
    ASSERT_FALSE(player->Invisibility->InHideZone);
    for (TallGrass* g : {a0, a1, b}) EXPECT_FLOAT_EQ(Drawn(g), TallGrass::TransparencyLowerBound);
    EXPECT_FLOAT_EQ(Drawn(a2), 1.0f);
    EXPECT_FLOAT_EQ(Drawn(far), 1.0f);

    // Into patch A: hidden, and now only A's tufts within reach are see-through.
    player->Host().SetPosition({0, 0, 0});
    t.Frames(30);
    ASSERT_TRUE(player->Invisibility->InHideZone);
    ASSERT_FALSE(player->IsVisible());
    ASSERT_FALSE(a1->GrassOf(*player).empty());
    for (TallGrass* g : {a0, a1, a2}) EXPECT_FLOAT_EQ(Drawn(g), TallGrass::TransparencyLowerBound);
    EXPECT_FLOAT_EQ(Drawn(b), 1.0f) << "the next patch hides what is in it";
    EXPECT_FLOAT_EQ(Drawn(far), 1.0f);
    // A bot walking into the same patch changes nothing of it: the fade follows the player.
    bot->Host().SetPosition({1.2f, 0, 0});
    t.Frames(10);
    EXPECT_FLOAT_EQ(Drawn(b), 1.0f);

    // Out again, far away: everything closes up.
    player->Host().SetPosition({30, 0, 0});
    t.Frames(30);
    EXPECT_TRUE(player->IsVisible());
    for (TallGrass* g : {a0, a1, a2, b, far}) EXPECT_FLOAT_EQ(Drawn(g), 1.0f);
    EXPECT_TRUE(a1->GrassOf(*player).empty());
}

TEST_F(GrassWorld, ATuftKnowsWhoStandsInItSwaysForTheVisibleAndForgetsTheDead) {
    TallGrass* tuft = Tuft({0, 0, 0});
    TallGrass* other = Tuft({1.2f, 0, 0});
    Fighter* bot = Enlist("bot", {30, 0, 0}, false);
    Fighter* sneaker = Enlist("sneaker", {-30, 0, 0}, false);
    t.Frames(2);
    auto* sway = tuft->Host().GetComponent<Engine::ClipPlayer>();
    ASSERT_NE(sway, nullptr);
    bot->Host().SetPosition({0, 0, 0});
    t.Frames(2);
    EXPECT_TRUE(sway->IsPlaying()) << "a visible character walking in";
    EXPECT_EQ(tuft->GrassOf(*bot), (std::vector<TallGrass*>{tuft}));
    bot->Host().SetPosition({30, 0, 0});
    t.Frames(60);
    ASSERT_FALSE(sway->IsPlaying());
    EXPECT_TRUE(tuft->GrassOf(*bot).empty()) << "gone out";
    // Hidden in the neighbouring tuft first, a character slips in without a sway.
    sneaker->Host().SetPosition({1.6f, 0, 0.3f});
    t.Frames(2);
    ASSERT_FALSE(sneaker->IsVisible());
    EXPECT_EQ(other->GrassOf(*sneaker).size(), 1u);
    sneaker->Host().SetPosition({0.6f, 0, 0.3f});  // in both
    t.Frames(2);
    EXPECT_EQ(tuft->GrassOf(*sneaker), (std::vector<TallGrass*>{other, tuft})) << "in the order it walked in";
    EXPECT_FALSE(sway->IsPlaying()) << "it came in hidden";
    bot->Host().SetPosition({0, 0, 0});
    t.Frames(2);
    ASSERT_EQ(tuft->GrassOf(*bot).size(), 1u);
    // The dead stand nowhere.
    KillingBlow blow;
    bot->TakeDamage(&blow);
    EXPECT_TRUE(tuft->GrassOf(*bot).empty());
    t.Frames(2);
    EXPECT_TRUE(tuft->GrassOf(*bot).empty()) << "the late leave takes nothing more away";
}

// The map of who stands where and the areas belong to the match scene: the next scene starts
// without them.
TEST(GrassScenes, ASecondMatchSceneHasFreshAreasAndNobodyInItsGrass) {
    Testing::TestRuntime t;
    Engine::SceneObject& survivor = t.runtime.CreateObject("Loader");
    auto* loader = survivor.AddComponent<Environment::GrassAreasLoader>();
    t.runtime.LoadScene("GrassMeadow");
    t.Frames(2);
    auto first = t.runtime.FindObjectsOfType<TallGrass>();
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0]->GrassAreas().size(), 2u);
    EXPECT_EQ(loader->GrassAreas().size(), 2u) << "the loader groups each loaded scene too";
    const Engine::Ref<TallGrass> old(first[0]);
    t.runtime.LoadScene("GrassMeadow");
    t.Frames(2);
    EXPECT_FALSE(old) << "the first scene's grass is gone";
    auto second = t.runtime.FindObjectsOfType<TallGrass>();
    ASSERT_EQ(second.size(), 3u);
    EXPECT_EQ(second[0]->Grasses().size(), 3u) << "only the new scene's tufts";
    ASSERT_EQ(second[0]->GrassAreas().size(), 2u);
    for (const auto& area : second[0]->GrassAreas())
        for (const auto& g : area) EXPECT_TRUE(g) << "areas of the new tufts";
    ASSERT_EQ(loader->Grasses().size(), 3u);
    for (TallGrass* g : loader->Grasses()) EXPECT_TRUE(std::find(second.begin(), second.end(), g) != second.end());
    ASSERT_EQ(loader->GrassAreas().size(), 2u);
    EXPECT_EQ(loader->GrassAreas()[0].size(), 2u);
    EXPECT_EQ(loader->GetGrassArea(second[2]), &loader->GrassAreas()[1]);
    EXPECT_EQ(loader->GetNearestGrassWithoutArea(second[0], 1.5f), nullptr) << "all grouped";
}

// ---- The simple grass of its own ----

TEST_F(GrassWorld, TheSimpleGrassFadesByHalfNearThePlayerNotNearTheFirstCharacterFound) {
    Engine::SceneObject& o = t.runtime.CreateObject("SimpleGrass");
    auto* look = o.AddComponent<Engine::MeshRenderer>();
    auto* sway = o.AddComponent<Engine::Animator>();
    auto* grass = o.AddComponent<::Grass>();
    grass->rend = Engine::Ref<Engine::MeshRenderer>(look);
    Fighter* bot = Enlist("bot", {1, 0, 0}, false);  // listed (and tagged "Player") before the player
    Fighter* player = Enlist("player", {10, 0, 0}, true);
    t.Frames(20);
    EXPECT_EQ(grass->target.Get(), &player->Host());
    EXPECT_FLOAT_EQ(look->Material.GetFloat("_Transparency"), 1.0f) << "a bot close by changes nothing";
    player->Host().SetPosition({1.5f, 0, 0});
    t.Frames(10);  // falls by 2 a second: 0.5 after a quarter of a second
    EXPECT_NEAR(look->Material.GetFloat("_Transparency"), 1.0f - 2.0f * 10 / 60.0f, 1e-4f);
    t.Frames(20);
    EXPECT_FLOAT_EQ(look->Material.GetFloat("_Transparency"), 0.5f);
    player->Host().SetPosition({10, 0, 0});
    t.Frames(40);
    EXPECT_FLOAT_EQ(look->Material.GetFloat("_Transparency"), 1.0f);
    grass->OnTriggerEnter(*bot->Collider);
    EXPECT_TRUE(sway->IsTriggerSet(Engine::Animator::StringToHash("Shake")));
}

// Component names are the names in data files: each names one type, and that type goes by it.
TEST(ComponentNames, EveryRegisteredNameIsUniqueAndIsItsTypesOwnName) {
    struct Seen {
        std::set<std::string> names;
        std::set<const Engine::ComponentType*> types;
        std::vector<std::string> mismatched;
    } seen;
    Engine::ComponentType::ForEachRegistered(
        [](std::string_view name, const Engine::ComponentType& type, void* context) {
            auto& s = *static_cast<Seen*>(context);
            s.names.insert(std::string(name));
            if (!s.types.insert(&type).second || type.Name() != name) s.mismatched.emplace_back(name);
        },
        &seen);
    EXPECT_TRUE(seen.mismatched.empty()) << seen.mismatched.front();
    EXPECT_GT(seen.names.size(), 60u);
    EXPECT_EQ(Engine::ComponentType::Find("Grass"), &Engine::ComponentType::Of<TallGrass>());
    EXPECT_EQ(Engine::ComponentType::Find("SimpleGrass"), &Engine::ComponentType::Of<::Grass>());
    EXPECT_NE(Engine::ComponentType::Of<TallGrass>().Name(), Engine::ComponentType::Of<::Grass>().Name());
}

}  // namespace
