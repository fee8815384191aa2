// The pools of impact effects belong to the scene and the world that made them: an arena loaded
// again, or another world, gets pools of its own, and an effect that is handed out always lies in
// the scene of the projectile that hit.
#include <gtest/gtest.h>

#include <string>

#include "Managers/GameSystems.h"
#include "Weapons/ProjectileImpact.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/services/PlatformServices.h"
#include "engine/ui/UiSystem.h"
#include "support/TestSupport.h"

using namespace Development;
using Engine::Vector3;

namespace {

constexpr const char* Bullet = "Projectiles\\WessonBullet";

// The game with every system of a headless run on its own data folder.
struct Game {
    explicit Game(const std::filesystem::path& folder) : runtime(Options()) {
        Testing::InstallGame(runtime, folder);
    }
    static Engine::RuntimeOptions Options() {
        Engine::RuntimeOptions options;
        options.dataDir = THICKET_SOURCE_DATA_DIR;
        options.seed = 3;
        return options;
    }
    void Load(const std::string& scene) {
        runtime.LoadScene(scene);
        for (int i = 0; i < 10 && runtime.ActiveScene().Name() != scene; ++i) runtime.RunFrames(1);
        ASSERT_EQ(runtime.ActiveScene().Name(), scene);
    }
    Engine::Runtime runtime;
};

// A projectile made in the world's active scene; what it shows where it hits.
Weapons::ProjectileImpact& Projectile(Engine::Runtime& runtime) {
    Engine::SceneObject& shot = runtime.Instantiate(runtime.Resources().RequireTemplate(Bullet));
    return *shot.GetComponent<Weapons::ProjectileImpact>();
}

std::string PoolName(const Weapons::ProjectileImpact& impact) { return impact.ImpactPrefab->Name() + "ImpactPool"; }

// The effect lying switched on at `point`, searched in every pool object of that name in the world.
Engine::SceneObject* EffectAt(Engine::Runtime& runtime, const std::string& pool, Vector3 point) {
    Engine::SceneObject* parent = runtime.Find(pool);
    if (!parent) return nullptr;
    for (size_t i = 0; i < parent->ChildCount(); ++i) {
        Engine::SceneObject* effect = parent->Child(i);
        if (effect->ActiveSelf() && Vector3::Distance(effect->Position(), point) < 1e-3f) return effect;
    }
    return nullptr;
}

void Hit(Weapons::ProjectileImpact& impact, Vector3 point) { impact.Impact(nullptr, {point, Vector3{0, 0, -1}}); }

TEST(ImpactPoolTest, AnArenaLoadedAgainAndAnotherWorldEachShowTheirOwnEffects) {
    Testing::TempDir folder;
    Game game(folder.Path());
    Engine::Runtime& rt = game.runtime;
    game.Load("MenuScene");
    rt.RunFrames(2);
    game.Load("DM_Canyon");

    Weapons::ProjectileImpact& first = Projectile(rt);
    const std::string pool = PoolName(first);
    const Vector3 a{0, 40, 1}, b{0, 40, 2}, c{0, 40, 3}, d{0, 40, 4};
    Hit(first, a);
    Engine::SceneObject* shown = EffectAt(rt, pool, a);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetScene(), &rt.ActiveScene());
    const Engine::Ref<Engine::SceneObject> oldPool(rt.Find(pool));

    // Out of the arena and into it again: the old pool went with the old scene.
    game.Load("MenuScene");
    EXPECT_FALSE(oldPool) << "the pool is the arena's";
    game.Load("DM_Canyon");
    Weapons::ProjectileImpact& again = Projectile(rt);
    Hit(again, b);
    shown = EffectAt(rt, pool, b);
    ASSERT_NE(shown, nullptr) << "the arena loaded again shows its hits";
    EXPECT_EQ(shown->GetScene(), &rt.ActiveScene());

    // Another world at the same time (as two tests or two tools in one process) has its own.
    Testing::TestRuntime other{THICKET_SOURCE_DATA_DIR};
    other.runtime.AddSystem<Engine::PhysicsWorld>(other.runtime);
    Weapons::ProjectileImpact& elsewhere = Projectile(other.runtime);
    Hit(elsewhere, c);
    EXPECT_EQ(EffectAt(rt, pool, c), nullptr) << "the other world's hit is not shown in this arena";
    shown = EffectAt(other.runtime, pool, c);
    ASSERT_NE(shown, nullptr) << "the other world shows its hit in a pool of its own";
    EXPECT_EQ(shown->GetScene(), &other.runtime.ActiveScene());

    // The arena goes while the other world's projectile still flies, and more shots come there:
    // its projectile still hands out effects of its own world (none freed under it).
    game.Load("MenuScene");
    Projectile(other.runtime);
    Hit(elsewhere, d);
    shown = EffectAt(other.runtime, pool, d);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetScene(), &other.runtime.ActiveScene());
}

}  // namespace
