// Building the frame's draw list for 200 objects allocates nothing once the scene has settled.
// This program counts every allocation through a replaced global operator new.
#include <gtest/gtest.h>

#include "engine/render/Animator.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Camera.h"
#include "engine/render/GroundProjector.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleBurst.h"
#include "engine/render/Renderer.h"
#include "support/AllocationCounter.h"
#include "support/TestSupport.h"


using namespace Engine;

namespace {

// 200 drawn objects of every kind: solids (a quarter of them see-through), characters with an
// animator, shadows and ground shapes, and looping particle bursts.
void BuildCrowd(Runtime& runtime) {
    SceneObject& cam = runtime.CreateObject("Camera");
    cam.SetTag("MainCamera");
    cam.SetPosition({0, 18, -16});
    cam.LookAt({0, 0, 0});
    cam.AddComponent<Camera>();
    runtime.CreateObject("Sun").AddComponent<Light>();
    const MeshKind kinds[] = {MeshKind::Box, MeshKind::Sphere, MeshKind::Capsule, MeshKind::Cylinder,
                              MeshKind::Cone, MeshKind::Plane, MeshKind::Ring, MeshKind::Disc};
    // The props form a grid of 15 columns and 10 rows, with x from -10 to 11 and z from -7 to 6.5.
    for (int i = 0; i < 150; ++i) {
        SceneObject& o = runtime.CreateObject("Prop");
        o.SetPosition({static_cast<float>(i % 15) * 1.5f - 10.0f, 0.5f, static_cast<float>(i / 15) * 1.5f - 7.0f});
        auto* r = o.AddComponent<MeshRenderer>();
        r->Mesh = kinds[i % 8];
        // Heights of 1, 2 and 3 give the capsules different proportions, so they need several
        // meshes rather than one.
        r->Size = {1, 1.0f + static_cast<float>(i % 3), 1};
        if (i % 4 == 0) r->Material.SetFloat("_Transparency", 0.5f);
        // Every third prop has a shadow, which makes 50 decals.
        if (i % 3 == 0) o.AddComponent<BlobShadow>();
        if (i % 10 == 0) {
            auto* burst = o.AddComponent<ParticleBurst>();
            // Looping keeps particles alive through the settling frames and the counted ones.
            burst->Loop = true;
            burst->Count = 16;
            burst->Play();
        }
    }
    // Each hero brings two meshes, body and arm, so 25 of them add 50 to the 150 props. Their
    // rings add 25 decals to the 50 shadows.
    for (int i = 0; i < 25; ++i) {
        SceneObject& hero = runtime.CreateObject("Hero");
        hero.SetPosition({static_cast<float>(i) - 12.0f, 0, 9});
        SceneObject& body = runtime.CreateObject("Body", &hero);
        body.AddComponent<MeshRenderer>()->Mesh = MeshKind::Capsule;
        runtime.CreateObject("ArmR", &body).AddComponent<MeshRenderer>()->Mesh = MeshKind::Cylinder;
        auto* animator = hero.AddComponent<Animator>();
        animator->SetOverrideSet(i % 2 ? "Light" : "Heavy");
        animator->SetFloat("Move", 1.0f);
        auto* ring = hero.AddComponent<GroundProjector>();
        ring->Size = 0.6f;
    }
}

}  // namespace

TEST(DrawAllocation, TwoHundredObjectsDrawWithoutAllocating) {
    Testing::TestRuntime t{THICKET_TEST_DATA_DIR "/render"};
    Runtime& runtime = t.runtime;
    Renderer& renderer = runtime.AddSystem<Renderer>(runtime);
    BuildCrowd(runtime);
    for (int i = 0; i < 90; ++i) {  // settle: every list and particle pool at its size
        t.Frames(1);
        renderer.BuildDrawList();
    }
    const DrawList& settled = renderer.BuildDrawList();
    // Culled meshes are counted too, so the sum is 200 whatever the camera sees.
    ASSERT_EQ(settled.opaque.size() + settled.transparent.size() + settled.culledMeshes, 200u);
    // 38 props are see-through (i = 0, 4, ... 148); the lower bound leaves room for some being
    // culled.
    EXPECT_GT(settled.transparent.size(), 30u);
    EXPECT_GT(settled.decals.size(), 60u);
    EXPECT_GT(settled.particleCount, 0u);

    // A counter that is not hooked in would also report zero, so it has to prove itself before the
    // measurement means anything.
    ASSERT_TRUE(AllocationCounter::Works());
    AllocationCounter::Start();
    size_t drawn = 0;
    for (int i = 0; i < 120; ++i) {
        // The whole frame is counted along with the draw list, so updates made by components must
        // not allocate either.
        runtime.Frame(1.0f / 60.0f);
        const DrawList& list = renderer.BuildDrawList();
        drawn += list.opaque.size() + list.transparent.size();
    }
    EXPECT_EQ(AllocationCounter::Stop(), 0u);
    // Checked after counting has stopped; it rules out passing with nothing drawn.
    EXPECT_GT(drawn, 0u);
}

TEST(DrawAllocation, TheDefaultViewAndLightAllocateNothingEither) {
    Testing::TestRuntime t{THICKET_TEST_DATA_DIR "/render"};
    Renderer& renderer = t.runtime.AddSystem<Renderer>(t.runtime);
    // No camera or light is created here, so the renderer has to supply both itself.
    for (int i = 0; i < 20; ++i) t.runtime.CreateObject("Box").AddComponent<MeshRenderer>();
    // The first build may allocate while the lists grow to 20 items, so it stays outside the
    // count.
    renderer.BuildDrawList();
    AllocationCounter::Start();
    for (int i = 0; i < 10; ++i) renderer.BuildDrawList();
    EXPECT_EQ(AllocationCounter::Stop(), 0u);
    EXPECT_EQ(renderer.LastDrawList().opaque.size(), 20u);
}
