// Materials, renderers switched on and off, and the frame's draw list (what is drawn, in which
// order), all without a window.
#include <gtest/gtest.h>

#include "engine/render/BlobShadow.h"
#include "engine/render/Camera.h"
#include "engine/render/GroundProjector.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleBurst.h"
#include "engine/render/Renderer.h"
#include "support/TestSupport.h"

using namespace Engine;

namespace {

// Checks how material values decide what is drawn, then how a scene's components turn into one
// draw list. The fixture tests place objects before a camera, change component state and call
// BuildDrawList again, since the changes show in the next list built. That list keeps solid
// meshes, see-through meshes, ground decals and particles apart, and the tests read order,
// matrices and counts from it. No window is needed because the checks stop at the list.
constexpr const char* RenderData = THICKET_TEST_DATA_DIR "/render";

// Members are initialised in the order written: the runtime reference needs t, and the renderer
// needs the runtime. The renderer therefore exists before SetUp adds the camera.
struct RenderScene : ::testing::Test {
    Testing::TestRuntime t{RenderData};
    Runtime& runtime = t.runtime;
    Renderer& renderer = runtime.AddSystem<Renderer>(runtime);
    Camera* camera = nullptr;

    void SetUp() override {
        SceneObject& cam = runtime.CreateObject("Camera");
        cam.SetTag("MainCamera");
        // The camera keeps its default rotation and looks along +z, so an object at z has depth z
        // + 10.
        cam.SetPosition({0, 0, -10});
        camera = cam.AddComponent<Camera>();
    }

    // The component belongs to the new object, so the returned reference must not be used once
    // that object is destroyed.
    MeshRenderer& AddBox(const char* name, Vector3 position) {
        SceneObject& o = runtime.CreateObject(name);
        o.SetPosition(position);
        return *o.AddComponent<MeshRenderer>();
    }
};

}  // namespace

TEST(Material, TransparencyIsAlwaysThereAndOtherFloatsByName) {
    Material m;
    EXPECT_TRUE(m.HasProperty("_Transparency"));
    EXPECT_FLOAT_EQ(m.GetFloat("_Transparency"), 1.0f);
    EXPECT_FALSE(m.IsTransparent());

    m.SetFloat("_Transparency", 0.33f);
    EXPECT_FLOAT_EQ(m.GetFloat("_Transparency"), 0.33f);
    EXPECT_TRUE(m.IsTransparent());

    EXPECT_FALSE(m.HasProperty("_Glow"));
    // Reading a name that was never written gives 0 and does not add it, as the HasProperty check
    // before it requires.
    EXPECT_FLOAT_EQ(m.GetFloat("_Glow"), 0.0f);
    m.SetFloat("_Glow", 2.0f);
    m.SetFloat("_Glow", 3.0f);
    EXPECT_TRUE(m.HasProperty("_Glow"));
    EXPECT_FLOAT_EQ(m.GetFloat("_Glow"), 3.0f);
    // The second write replaced the first, and _Transparency is not kept in this list.
    EXPECT_EQ(m.Floats.size(), 1u);
}

TEST(Material, VisibilityIsClampedAndNanHides) {
    // Out of range values are clamped when read for drawing. NaN needs its own rule because
    // comparisons with it are false, and it counts as fully hidden.
    struct Case {
        float written, drawn;
    } cases[] = {{1.5f, 1.0f}, {-0.5f, 0.0f}, {0.25f, 0.25f}, {std::nanf(""), 0.0f}};
    for (const auto& c : cases) {
        Material m;
        m.SetFloat("_Transparency", c.written);
        EXPECT_FLOAT_EQ(m.Visibility(), c.drawn) << c.written;
    }
    Material halfAlpha;
    // A colour alpha below 1 makes a material see-through even with _Transparency left at 1.
    halfAlpha.Color.a = 0.5f;
    EXPECT_TRUE(halfAlpha.IsTransparent());
}

TEST_F(RenderScene, TemplateMaterialLoadsAndEveryCloneOwnsItsInstance) {
    // The template itself is returned here; Instantiate makes the separate copies. The name is
    // written with a backslash and still has to be found.
    SceneObject& crate = runtime.Resources().RequireTemplate("Props\\Crate");
    SceneObject& a = runtime.Instantiate(crate);
    SceneObject& b = runtime.Instantiate(crate);
    auto* ra = a.GetComponent<MeshRenderer>();
    auto* rb = b.GetComponent<MeshRenderer>();
    ASSERT_TRUE(ra && rb);
    EXPECT_EQ(ra->Mesh, MeshKind::Box);
    EXPECT_FLOAT_EQ(ra->Material.GetFloat("_Transparency"), 0.75f);
    EXPECT_FLOAT_EQ(ra->Material.GetFloat("_Glow"), 0.5f);
    EXPECT_NEAR(ra->Material.Color.r, 0x8B / 255.0f, 1e-6);

    // Only the first clone is changed. If the material were shared, the second clone or the
    // template would also read 0.1.
    ra->Material.SetFloat("_Transparency", 0.1f);
    EXPECT_FLOAT_EQ(rb->Material.GetFloat("_Transparency"), 0.75f);
    EXPECT_FLOAT_EQ(crate.GetComponent<MeshRenderer>()->Material.GetFloat("_Transparency"), 0.75f);

    // The lid fades with the crate's own renderer, and the handle follows into each clone.
    auto* lid = a.FindChild("Lid")->GetComponent<MeshRenderer>();
    // Inside the clone the handle has to point at the clone's renderer; still pointing at the
    // template's, the lid would stay at 0.75.
    EXPECT_EQ(lid->FadeWith.Get(), ra);
    EXPECT_FLOAT_EQ(lid->DrawnVisibility(), 0.1f);
    EXPECT_FLOAT_EQ(b.FindChild("Lid")->GetComponent<MeshRenderer>()->DrawnVisibility(), 0.75f);

    auto* fan = a.GetComponent<GroundProjector>();
    EXPECT_EQ(fan->Shape, ProjectorShape::AimFan);
    EXPECT_FLOAT_EQ(fan->HalfWidth(), 1.0f);
    EXPECT_FLOAT_EQ(fan->HalfLength(), 5.0f);
}

TEST_F(RenderScene, SwitchedOffOrInactiveRenderersAreNotDrawnAndComeBack) {
    MeshRenderer& box = AddBox("Box", {0, 0, 0});
    // Each call builds a new list, so the counts reflect the state at that moment.
    auto drawn = [&] { return renderer.BuildDrawList().opaque.size(); };
    EXPECT_EQ(drawn(), 1u);

    box.SetEnabled(false);
    EXPECT_FALSE(box.Enabled());
    EXPECT_EQ(drawn(), 0u);
    box.SetEnabled(true);
    EXPECT_EQ(drawn(), 1u);

    // Deactivating the object hides the box without using the renderer's own switch, so activating
    // it again is enough to bring it back.
    box.Host().SetActive(false);
    EXPECT_EQ(drawn(), 0u);
    box.Host().SetActive(true);
    EXPECT_EQ(drawn(), 1u);

    // A part that fades with the model hides with it too.
    MeshRenderer& part = AddBox("Part", {1, 0, 0});
    part.FadeWith = &box;
    EXPECT_EQ(drawn(), 2u);
    // The part itself stays enabled, yet the count drops to 0 because it follows the box.
    box.SetEnabled(false);
    EXPECT_EQ(drawn(), 0u);
    box.SetEnabled(true);

    // The part's FadeWith still refers to the box that goes away here. The handle must then
    // resolve to nothing, so that the part is drawn on its own.
    runtime.Destroy(box.Host());
    t.Frames(1);
    EXPECT_EQ(renderer.MeshRenderers().size(), 1u);
    EXPECT_EQ(drawn(), 1u);  // the part no longer follows anything
}

TEST_F(RenderScene, TransparentObjectsFollowOpaqueOnesBackToFront) {
    // The depths are 10, 18 and 14, and creation order differs from the expected order, so only
    // sorting can pass. Blending needs the farthest surface first, because each one mixes with
    // what is already behind it.
    MeshRenderer& near = AddBox("NearGlass", {0, 0, 0});
    MeshRenderer& far = AddBox("FarGlass", {0, 0, 8});
    MeshRenderer& middle = AddBox("MiddleGlass", {0, 0, 4});
    AddBox("Solid", {0, 0, 6});
    AddBox("CloserSolid", {0, 0, 2});
    for (MeshRenderer* r : {&near, &far, &middle}) r->Material.SetFloat("_Transparency", 0.5f);

    const DrawList& list = renderer.BuildDrawList();
    ASSERT_EQ(list.opaque.size(), 2u);
    ASSERT_EQ(list.transparent.size(), 3u);
    EXPECT_LT(list.opaque[0].depth, list.opaque[1].depth);  // front to back
    // An item's order field holds its renderer's instance id, which tells here which glass it is.
    EXPECT_EQ(list.transparent[0].order, far.InstanceId());
    EXPECT_EQ(list.transparent[1].order, middle.InstanceId());
    EXPECT_EQ(list.transparent[2].order, near.InstanceId());
    EXPECT_FLOAT_EQ(list.transparent[0].visibility, 0.5f);

    // Fully faded is not drawn at all; back to 1 it is opaque again.
    near.Material.SetFloat("_Transparency", 0.0f);
    far.Material.SetFloat("_Transparency", 1.0f);
    const DrawList& again = renderer.BuildDrawList();
    // The far glass joins the two solids, the near one is dropped, and only the middle one remains
    // see-through.
    EXPECT_EQ(again.opaque.size(), 3u);
    EXPECT_EQ(again.transparent.size(), 1u);
}

TEST_F(RenderScene, ObjectsOutsideTheViewAreCulled) {
    AddBox("Ahead", {0, 0, 5});
    AddBox("Behind", {0, 0, -20});
    // This box is in front, at depth 15, so only its distance to the side can rule it out.
    AddBox("FarLeft", {-500, 0, 5});
    const DrawList& list = renderer.BuildDrawList();
    EXPECT_EQ(list.opaque.size(), 1u);
    EXPECT_EQ(list.culledMeshes, 2u);
}

TEST_F(RenderScene, MeshSizeCentreAndObjectScaleMakeTheModel) {
    MeshRenderer& capsule = AddBox("Capsule", {2, 0, 3});
    capsule.Mesh = MeshKind::Capsule;
    capsule.Size = {0.8f, 2.0f, 0.8f};
    capsule.Center = {0, 1, 0};
    // The object's scale multiplies both size and centre: a diameter of 0.8 becomes 1.6, a height
    // of 2 becomes 4.
    capsule.Host().SetLocalScale({2, 2, 2});
    const DrawList& list = renderer.BuildDrawList();
    ASSERT_EQ(list.opaque.size(), 1u);
    const auto& item = list.opaque[0];
    // The capsule's height lives in the mesh (2.5 diameters); the scale carries the diameter.
    EXPECT_EQ(item.mesh.shape, 160);
    const Vector3 origin = item.model.MultiplyPoint3x4({0, 0, 0});
    EXPECT_NEAR(origin.x, 2.0f, 1e-5);
    EXPECT_NEAR(origin.y, 2.0f, 1e-5);  // centre 1 up, times the object's scale 2
    EXPECT_NEAR(origin.z, 3.0f, 1e-5);
    const Vector3 top = item.model.MultiplyPoint3x4({0, 1.25f, 0});  // the unit capsule's top
    EXPECT_NEAR(top.y - origin.y, 2.0f, 1e-4);                       // half of 2 high, times 2
    // The mesh has diameter 1, so the model scales x by 0.8 * 2 = 1.6, and this is the inverse.
    EXPECT_NEAR(item.inverseScale.x, 1.0f / 1.6f, 1e-5);
}

TEST_F(RenderScene, ShadowsAndProjectorsLieOnTheGroundTurnedWithTheirObject) {
    SceneObject& hero = runtime.CreateObject("Hero");
    hero.SetPosition({1, 3, 2});
    // The hero stands 3 above the origin's level, so decals that took over its height would fail
    // the checks below.
    hero.SetEulerAngles({0, 90, 0});  // facing +x
    auto* shadow = hero.AddComponent<BlobShadow>();
    shadow->Radius = 0.6f;
    auto* aim = hero.AddComponent<GroundProjector>();
    aim->Shape = ProjectorShape::AimFan;
    aim->Size = 5.0f;
    aim->AspectRatio = 0.789f;

    // A zone-style ring: the object looks straight down, the drawn radius is a fraction of Size.
    SceneObject& zone = runtime.CreateObject("Zone");
    zone.SetPosition({0, 5, 0});
    zone.SetEulerAngles({90, 0, 0});
    auto* ring = zone.AddComponent<GroundProjector>();
    // The two factors cancel: 5.21 * 3 = 15.63, and 15.63 / 5.21 gives the drawn radius of 3.
    ring->Size = 5.21f * 3.0f;
    ring->ShapeRadius = 1.0f / 5.21f;
    ring->Material.Color = {1, 0.3f, 0.2f, 0.8f};

    const DrawList& list = renderer.BuildDrawList();
    ASSERT_EQ(list.decals.size(), 3u);
    EXPECT_EQ(list.decals[0].shape, DrawList::DecalShape::Shadow);  // shadows go under projectors
    const Vector3 shadowCentre = list.decals[0].model.MultiplyPoint3x4({0, 0, 0});
    EXPECT_NEAR(shadowCentre.y, shadow->GroundHeight, 1e-6);
    EXPECT_NEAR(shadowCentre.x, 1.0f, 1e-6);

    const auto& fan = list.decals[1];
    EXPECT_EQ(fan.shape, DrawList::DecalShape::AimFan);
    EXPECT_FLOAT_EQ(fan.halfLength, 5.0f);
    // The half width is Size times AspectRatio: 5 * 0.789 = 3.945.
    EXPECT_NEAR(fan.halfWidth, 3.945f, 1e-4);
    const Vector3 front = fan.model.MultiplyPoint3x4({0, 0, 1});  // the far edge's middle
    // The fan starts at the hero and reaches 5 along its heading, so x = 1 + 5 = 6 while z stays
    // 2.
    EXPECT_NEAR(front.x, 6.0f, 1e-4);
    EXPECT_NEAR(front.z, 2.0f, 1e-4);

    const auto& zoneRing = list.decals[2];
    EXPECT_EQ(zoneRing.shape, DrawList::DecalShape::Ring);
    EXPECT_NEAR(zoneRing.radius, 3.0f, 1e-4);
    EXPECT_NEAR(zoneRing.color.a, 0.8f, 1e-6);
    // The zone's own forward points straight down. Using its rotation unchanged would tip this
    // edge below the ground.
    const Vector3 zoneFront = zoneRing.model.MultiplyPoint3x4({0, 0, 1});
    EXPECT_NEAR(zoneFront.y, ring->GroundHeight, 1e-5);  // flat on the ground, not 5 up

    ring->SetEnabled(false);
    // The shadow and the fan remain.
    EXPECT_EQ(renderer.BuildDrawList().decals.size(), 2u);
}

TEST_F(RenderScene, LightAndCameraComeFromTheirComponents) {
    SceneObject& sun = runtime.CreateObject("Sun");
    // The given direction has length sqrt(2), so a unit light direction has y = -1 / sqrt(2).
    sun.SetForward({0, -1, 1});
    auto* light = sun.AddComponent<Light>();
    light->Color = {1, 0.5f, 0.25f, 1};
    light->Intensity = 2;
    camera->ClearColor = {0.1f, 0.2f, 0.3f, 1};
    const DrawList& list = renderer.BuildDrawList();
    EXPECT_NEAR(list.lightDirection.y, -0.70710678f, 1e-5);
    // Intensity is already multiplied into the colour: 0.5 * 2 = 1.
    EXPECT_FLOAT_EQ(list.lightColor.g, 1.0f);
    EXPECT_FLOAT_EQ(list.clearColor.b, 0.3f);
    EXPECT_EQ(renderer.MainLight(), light);
}

TEST_F(RenderScene, MainCameraPrefersTheTaggedOneAndTheRendererAdoptsEarlierComponents) {
    SceneObject& other = runtime.CreateObject("Other");
    other.AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(runtime), camera);
    // Disabling the tagged camera makes the search fall back to the untagged one.
    camera->SetEnabled(false);
    EXPECT_EQ(Camera::Main(runtime), other.GetComponent<Camera>());

    // Components enabled before the renderer existed are drawn once it is added.
    Testing::TestRuntime late{RenderData};
    SceneObject& box = late.runtime.CreateObject("Box");
    box.SetPosition({0, 0, 10});
    box.AddComponent<MeshRenderer>();
    auto& lateRenderer = late.runtime.AddSystem<Renderer>(late.runtime);
    EXPECT_EQ(lateRenderer.BuildDrawList().opaque.size(), 1u);
}

TEST_F(RenderScene, ViewportSizeReachesEveryCamera) {
    renderer.SetViewportSize(640, 480);
    EXPECT_EQ(camera->PixelWidth(), 640);
    SceneObject& later = runtime.CreateObject("Later");
    // A camera added after the size was set still gets it, with no second call.
    EXPECT_EQ(later.AddComponent<Camera>()->PixelHeight(), 480);
}

TEST_F(RenderScene, LiveParticlesAreListed) {
    SceneObject& fx = runtime.CreateObject("Fx");
    auto* burst = fx.AddComponent<ParticleBurst>();
    burst->Count = 5;
    // A burst that has not been played adds no entry, not even an empty one.
    EXPECT_TRUE(renderer.BuildDrawList().particles.empty());
    burst->Play();
    const DrawList& list = renderer.BuildDrawList();
    // The list holds one entry for the burst, while particleCount adds up the single particles.
    // Both are there straight after Play, with no frame in between.
    ASSERT_EQ(list.particles.size(), 1u);
    EXPECT_EQ(list.particleCount, 5u);
}
