// The damage bodies' own templates in the game's data: the spinning sword and the default blast.
#include <gtest/gtest.h>

#include "Character/Character.h"
#include "Character/PlayerInfo.h"
#include "Character/Score.h"
#include "ContentFixture.h"
#include "Room/ISpawnManager.h"
#include "Room/RoomManager.h"
#include "Weapons/CollisionExplosion.h"
#include "Weapons/PeriodicDamage.h"
#include "Weapons/PeriodicalDamageBody.h"
#include "Weapons/SpinningSword.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleBurst.h"

using namespace Development;

namespace {

class DamageBodyContentTest : public Testing::ContentWorld {};

// Checks the template as loaded, without running a frame: the component, its trigger, its meshes
// and the collision pairs of its layer.
TEST_F(DamageBodyContentTest, TheSwordTemplateIsAVisibleTriggerThatMeetsOnlyCharacters) {
    Engine::SceneObject& sword = t.runtime.Instantiate(t.runtime.Resources().RequireTemplate("SpinningSword"));
    ASSERT_NE(sword.GetComponent<Weapons::SpinningSword>(), nullptr);
    auto* collider = sword.GetComponent<Engine::Collider>();
    ASSERT_NE(collider, nullptr);
    EXPECT_TRUE(collider->IsTrigger());
    EXPECT_GE(sword.GetComponentsInChildren<Engine::MeshRenderer>().size(), 3u) << "blade, guard, grip";
    const Engine::Layers& layers = t.runtime.GetLayers();
    // Collisions are switched off per pair of layers, so what the sword meets depends on the layer
    // saved in its template. These four pairs must be ignored, while the pair with Player must
    // stay on.
    for (const char* other : {"Default", "Projectile", "Ground", "Pickup"})
        EXPECT_TRUE(world->GetIgnoreLayerCollision(sword.Layer(), layers.NameToLayer(other))) << other;
    EXPECT_FALSE(world->GetIgnoreLayerCollision(sword.Layer(), layers.NameToLayer("Player")));
}

TEST_F(DamageBodyContentTest, AnExplosionWithoutAnEffectOfItsOwnShowsTheDefaultBlastOnTheGround) {
    // One unit to the side of the rocket, well inside the blast radius of 2.5 set below.
    Engine::SceneObject& victim = Body("victim", {1, 0, 0});
    auto* character = victim.AddComponent<Character::Character>();
    victim.AddComponent<Character::PlayerInfo>();
    victim.AddComponent<Character::Score>();
    character->Name = "Bob";
    t.runtime.CreateObject("RoomManager").AddComponent<Room::RoomManager>();
    t.Frames(1);
    Engine::SceneObject& rocket = t.runtime.CreateObject("Rocket");
    rocket.SetPosition({0, 1.2f, 0});
    auto* blast = rocket.AddComponent<Weapons::CollisionExplosion>();
    blast->BaseDamage = 15;
    blast->Radius = 2.5f;
    // The fallback is only exercised while no effect is assigned, so this guards the premise of
    // the test.
    ASSERT_FALSE(blast->ExplosionEffect);
    blast->Explode(rocket.Position());
    // 100 health less the full BaseDamage of 15: standing one unit off the centre takes nothing
    // off the damage.
    EXPECT_EQ(character->GetHealth(), 85);

    // Found by its clone name before another frame has run, so Explode itself must spawn the
    // effect.
    Engine::SceneObject* effect = t.runtime.Find("Explosion(Clone)");
    ASSERT_NE(effect, nullptr);
    // The rocket blew up at height 1.2, yet the effect has to lie at 0.
    EXPECT_FLOAT_EQ(effect->Position().y, 0);
    t.Frames(1);
    auto bursts = effect->GetComponentsInChildren<Engine::ParticleBurst>();
    ASSERT_FALSE(bursts.empty());
    EXPECT_TRUE(bursts.front()->IsPlaying());
    t.Frames(150);  // 2.5 s and a little
    // The effect has to remove itself; nothing in the test destroys it.
    EXPECT_EQ(t.runtime.Find("Explosion(Clone)"), nullptr);
}

// Follows one poisoning through its whole life: the look appears with the hit, is switched off
// when the ticks end, and comes back with a second hit on the same victim.
TEST_F(DamageBodyContentTest, APoisonedCharacterBubblesGreenWhileThePoisonTicks) {
    Engine::SceneObject& victim = Body("victim", {});
    auto* character = victim.AddComponent<Character::Character>();
    victim.AddComponent<Character::PlayerInfo>();
    victim.AddComponent<Character::Score>();
    character->Name = "Bob";
    Engine::SceneObject& owner = Body("owner", {5, 0, 0});
    t.Frames(1);
    auto* body = t.runtime.CreateObject("Dart").AddComponent<Weapons::PeriodicalDamageBody>();
    body->SetOwner(&owner);
    // A duration of 1 with a delay of 0.5 gives two ticks of 3 damage, hence 100 - 6 = 94 health
    // further down.
    body->Duration = 1;
    body->Delay = 0.5f;
    body->BaseDamage = 3;
    Weapons::PeriodicDamage* poison = body->AddPeriodicDamage(victim);
    ASSERT_NE(poison, nullptr);
    ASSERT_NE(poison->Look(), nullptr);
    // Gives the burst time to emit, since reading the front particle below needs at least one.
    t.Frames(2);
    EXPECT_TRUE(poison->Look()->ActiveInHierarchy());
    auto* bubbles = poison->Look()->GetComponent<Engine::ParticleBurst>();
    ASSERT_NE(bubbles, nullptr);
    EXPECT_TRUE(bubbles->IsPlaying());
    EXPECT_GT(bubbles->Particles().front().velocity.y, 0) << "the bubbles rise";
    t.Frames(70);  // both ticks are over
    EXPECT_EQ(character->GetHealth(), 94);
    // The look is switched off and not destroyed, so `poison` and its look can still be read after
    // the last tick.
    EXPECT_FALSE(poison->Look()->ActiveSelf());
    // The result is not needed: the check reads the look of the first `poison`, so a second hit
    // must reuse that one and not bring a look of its own.
    body->AddPeriodicDamage(victim);
    EXPECT_TRUE(poison->Look()->ActiveSelf()) << "shown again at the next hit";
}

}  // namespace
