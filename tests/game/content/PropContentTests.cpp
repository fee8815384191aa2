// The destroyable props of data/Resources/Props: shot with a real weapon they wobble, break after
// the hits their health allows, leave rubble on the ground and an effect that goes away.
#include <gtest/gtest.h>

#include <cmath>

#include "ContentFixture.h"
#include "Environment/DestroyableObject.h"
#include "engine/physics/Collider.h"
#include "engine/render/ClipPlayer.h"
#include "engine/render/ParticleBurst.h"

using namespace Development;

namespace {

// Each case puts a prop in front of an armed body, fires until the prop is gone, then checks what
// is left in its place and for how long. The expected number of hits is worked out from the loaded
// health and damage, so balance changes carry through as long as one hit is not enough. Both cases
// run in the same runtime, one after the other.
struct PropCase {
    const char* file;
    const char* rubble;  // the rubble clone's name
    const char* effect;  // the effect clone's name
};

class PropContentTest : public Testing::ContentWorld {};

TEST_F(PropContentTest, PropsBreakIntoRubbleUnderFire) {
    for (const PropCase c : {PropCase{"Props\\Crate", "CrateRubble(Clone)", "CrateBreak(Clone)"},
                             PropCase{"Props\\Barrel", "BarrelRubble(Clone)", "BarrelBreak(Clone)"}}) {
        SCOPED_TRACE(c.file);
        // This local hides the fixture's own t, which is why the runtime is reached through
        // this->t in the rest of the loop.
        Engine::SceneObject& t = this->t.runtime.Resources().RequireTemplate(c.file);
        EXPECT_TRUE(t.CompareTag("DestroyableObject"));
        auto* collider = t.GetComponent<Engine::Collider>();
        ASSERT_NE(collider, nullptr) << "a prop is cover: it needs a collider on its tagged object";
        EXPECT_FALSE(collider->IsTrigger());

        Engine::SceneObject& prop = this->t.runtime.Instantiate(t, Engine::Vector3{0, 0, 6}, Engine::Quaternion::Euler(0, 30, 0));
        auto* destroyable = prop.GetComponent<Environment::DestroyableObject>();
        ASSERT_NE(destroyable, nullptr);
        auto* wobble = prop.GetComponent<Engine::ClipPlayer>();
        ASSERT_NE(wobble, nullptr);
        Engine::SceneObject& owner = Body("gunner", {0, 0, 0});
        auto* weapon = Arm(owner, "Weapons\\Wesson");
        this->t.Frames(1);
        // Health and effect time are copied now because the component goes away with the prop, and
        // the effect time is still needed after that.
        const int health = destroyable->Health;
        const float effectTime = destroyable->EffectsDestroyTime;
        const int perHit = 2 * weapon->BaseDamage;  // a prop takes double
        // Integer division rounded up: 100 health at 40 a hit gives 139 / 40 = 3, while 80 health
        // gives 119 / 40 = 2.
        const int expectedHits = (health + perHit - 1) / perHit;
        ASSERT_GE(expectedHits, 2) << "a prop should take more than one revolver bullet";

        int hits = 0;
        weapon->OnHit.AddListener([&](Weapons::Weapon*, Engine::SceneObject* target, Engine::Vector3) {
            if (target == &prop) ++hits;
        });
        bool wobbled = false;
        // The reference turns false once the prop is destroyed, which ends the loop; a plain
        // pointer would not show it.
        Engine::Ref<Engine::SceneObject> alive(&prop);
        // At most 600 frames, so a prop that cannot be broken fails the test instead of hanging
        // it.
        for (int frame = 0; frame < 60 * 10 && alive; ++frame) {
            if (!weapon->CantShoot()) weapon->Shoot();
            this->t.Frames(1);
            // The frame just run may have destroyed the prop and its wobble player with it, so
            // alive is tested again before the player is read.
            if (alive && hits > 0) wobbled = wobbled || wobble->IsPlaying();
        }
        ASSERT_FALSE(alive) << "the prop never broke";
        EXPECT_EQ(hits, expectedHits);
        EXPECT_TRUE(wobbled);

        Engine::SceneObject* rubble = this->t.runtime.Find(c.rubble);
        ASSERT_NE(rubble, nullptr);
        EXPECT_NEAR(rubble->Position().x, 0.0f, 1e-4);
        EXPECT_NEAR(rubble->Position().z, 6.0f, 1e-4);
        EXPECT_FLOAT_EQ(rubble->Position().y, 0.0f);
        EXPECT_EQ(rubble->GetComponentInChildren<Engine::Collider>(true), nullptr) << "rubble must not block";
        Engine::Ref<Engine::SceneObject> effect(this->t.runtime.Find(c.effect));
        ASSERT_TRUE(effect);
        bool bursting = false;
        for (auto* burst : effect->GetComponentsInChildren<Engine::ParticleBurst>()) bursting = bursting || burst->IsPlaying();
        EXPECT_TRUE(bursting);
        const int effectFrames = static_cast<int>(std::ceil(effectTime * 60.0f));
        // Checks on both sides of the end: an effect time of 1.5 gives 90 frames, so the effect
        // must still exist after 78 and be gone after 92.
        this->t.Frames(effectFrames - 12);
        EXPECT_TRUE(effect) << "the effect plays out";
        this->t.Frames(14);
        EXPECT_FALSE(effect) << "the effect is removed after its time";
        // Clears the place for the next case, which sets its prop and gunner at the same
        // positions.
        this->t.runtime.Destroy(*rubble);
        this->t.runtime.Destroy(owner);
        this->t.Frames(1);
    }
}

}  // namespace
