// Camera projections both ways, the camera rig, and the shape of every generated mesh.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Camera.h"
#include "engine/render/CameraRig.h"
#include "engine/render/MeshBuilder.h"
#include "support/TestSupport.h"

using namespace Engine;

namespace {

// Checks that world and screen agree through the camera, that a rig carries its camera after an
// anchor, and that generated meshes are well formed. This fixture gives each camera test a runtime
// with one camera 10 up and 10 back, aimed at the origin, so the origin has to land in the middle
// of the 800 by 600 picture. The rig test builds its own runtime and moves objects between frames.
// The mesh tests need no runtime: they make a key, build vertices and indices from it, and measure
// the result.
struct CameraScene : ::testing::Test {
    Testing::TestRuntime t;
    Camera* camera = nullptr;
    void SetUp() override {
        SceneObject& o = t.runtime.CreateObject("Camera");
        o.SetPosition({0, 10, -10});
        o.LookAt({0, 0, 0});
        camera = o.AddComponent<Camera>();
        camera->SetPixelSize(800, 600);
    }
};

}  // namespace

TEST_F(CameraScene, WorldToScreenPutsTheLookedAtPointInTheMiddleAndUpIsUp) {
    Vector2 p;
    ASSERT_TRUE(camera->WorldToScreen({0, 0, 0}, p));
    EXPECT_NEAR(p.x, 400.0f, 1e-2);
    EXPECT_NEAR(p.y, 300.0f, 1e-2);

    Vector2 right, above;
    ASSERT_TRUE(camera->WorldToScreen({2, 0, 0}, right));
    ASSERT_TRUE(camera->WorldToScreen({0, 2, 0}, above));
    EXPECT_GT(right.x, 400.0f);  // world +x is to the right on screen
    EXPECT_NEAR(right.y, 300.0f, 1.0f);
    EXPECT_LT(above.y, 300.0f);  // higher in the world is higher on screen (smaller y)
}

TEST_F(CameraScene, PointsBehindTheCameraDoNotProject) {
    // The unusual starting value shows at the end that a failed projection leaves its output
    // untouched.
    Vector2 p{-1, -1};
    // This point lies on the view line extended backwards: camera (0, 10, -10) minus the step (0,
    // -10, 10) to the origin.
    EXPECT_FALSE(camera->WorldToScreen({0, 20, -20}, p));
    // The camera's own position has depth zero, where a perspective divide has no answer.
    EXPECT_FALSE(camera->WorldToScreen(camera->Host().Position(), p));
    EXPECT_EQ(p, Vector2(-1, -1));
}

TEST_F(CameraScene, ScreenPointToRayHitsWhatWorldToScreenShowed) {
    struct Case {
        Vector3 world;
        bool orthographic;
    } cases[] = {{{3, 0, 2}, false}, {{-4, 1, -1}, false}, {{0, 0, 5}, false}, {{3, 0, 2}, true}, {{-2, 2, 1}, true}};
    for (const auto& c : cases) {
        // Both projections run on the same camera, so a changed flag has to take effect on the
        // next call.
        camera->Orthographic = c.orthographic;
        Vector2 screen;
        ASSERT_TRUE(camera->WorldToScreen(c.world, screen));
        Vector3 origin, direction;
        camera->ScreenPointToRay(screen, origin, direction);
        EXPECT_NEAR(direction.Magnitude(), 1.0f, 1e-5);
        // The ray passes through the world point: its distance to the line is ~0.
        const Vector3 toPoint = c.world - origin;
        // Dropping the point onto the line this way is only right for a unit direction, hence the
        // length check before it.
        const Vector3 closest = origin + direction * Vector3::Dot(toPoint, direction);
        EXPECT_LT(Vector3::Distance(closest, c.world), 1e-3f) << c.world.x << " ortho " << c.orthographic;
        // A line also runs backwards; the positive dot product puts the point ahead of the ray's
        // origin.
        EXPECT_GT(Vector3::Dot(toPoint, direction), 0.0f);
    }
}

TEST_F(CameraScene, BadClipPlanesStillGiveFiniteProjections) {
    // The far plane ends up behind the near one, and a zero field of view would divide by tan(0) =
    // 0 in a plain perspective matrix. The projection still has to succeed with finite numbers.
    camera->NearClip = 0;
    camera->FarClip = -5;
    camera->FieldOfView = 0;
    Vector2 p;
    ASSERT_TRUE(camera->WorldToScreen({0, 0, 0}, p));
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST(CameraRig, FollowsItsAnchorAndTurnsViewDirectionsOntoTheGround) {
    Testing::TestRuntime t;
    SceneObject& hero = t.runtime.CreateObject("Hero");
    SceneObject& rigObject = t.runtime.CreateObject("Rig");
    SceneObject& cameraObject = t.runtime.CreateObject("Camera", &rigObject);
    cameraObject.SetLocalEulerAngles({60, 0, 0});  // looking down and ahead
    cameraObject.AddComponent<Camera>();
    rigObject.SetEulerAngles({0, 90, 0});          // the rig looks along +x
    auto* rig = rigObject.AddComponent<CameraRig>();
    ASSERT_NE(rig->GetCamera(), nullptr);          // found among the children
    rig->Anchor = &hero;
    // The offset is added along world axes, not turned with the rig: (5, 0, 1) + (0, 12, -6) = (5,
    // 12, -5), although the rig is turned by 90 degrees.
    rig->Offset = {0, 12, -6};

    hero.SetPosition({5, 0, 1});
    // Before SmoothTime is set below, a single frame is enough to land exactly on the target.
    t.Frames(1);
    EXPECT_EQ(rigObject.Position(), Vector3(5, 12, -5));

    // Pushing "up" on a stick walks away from the camera: along +x here, flat, same length.
    const Vector3 forward = rig->ViewToGround({0, 0, 0.5f});
    // Flattening alone would shorten the vector, since the camera looks 60 degrees down: 0.5 * cos
    // 60 = 0.25. The full 0.5 shows that the input's length is restored.
    EXPECT_NEAR(forward.x, 0.5f, 1e-5);
    EXPECT_NEAR(forward.y, 0.0f, 1e-6);
    EXPECT_NEAR(forward.z, 0.0f, 1e-5);
    const Vector3 right = rig->ViewToGround({1, 0, 0});
    EXPECT_NEAR(right.z, -1.0f, 1e-5);  // the view's right is world -z when facing +x
    // A zero input has no direction to normalise and must come back as zero, not NaN.
    EXPECT_EQ(rig->ViewToGround({}), Vector3());
    EXPECT_NEAR(rig->CameraForward().y, -std::sin(60.0f * Mathf::Deg2Rad), 1e-5);

    // With smoothing the rig lags behind, then arrives.
    rig->SmoothTime = 0.2f;
    hero.SetPosition({15, 0, 1});
    t.Frames(1);
    // The target is now x = 15 and the rig starts from 5, so one smoothed frame must end strictly
    // between them.
    EXPECT_GT(rigObject.Position().x, 5.0f);
    EXPECT_LT(rigObject.Position().x, 15.0f);
    t.Frames(120);
    EXPECT_NEAR(rigObject.Position().x, 15.0f, 1e-2);

    // Without an anchor the rig stays where a follow behaviour puts it.
    rig->Anchor = nullptr;
    rigObject.SetPosition({-3, 4, 0});
    t.Frames(2);
    EXPECT_EQ(rigObject.Position(), Vector3(-3, 4, 0));
}

namespace {

// One shape to build, with the measurements its mesh must show.
struct MeshCase {
    MeshKind kind;
    Vector3 size;
    float innerRatio;
    bool closed;   // a solid around its origin (else a flat shape facing up)
    float halfHeight;  // of the unit mesh
};

}  // namespace

TEST(MeshBuilder, EveryShapeFacesOutwardWithUnitNormalsAndItsUnitSize) {
    // A capsule 1 wide and 3 high has a half height of 1.5. One only 0.5 high is lower than its
    // own diameter, so it stops at a sphere with half height 0.5.
    const MeshCase cases[] = {
        {MeshKind::Box, {1, 1, 1}, 0, true, 0.5f},         {MeshKind::Sphere, {1, 1, 1}, 0, true, 0.5f},
        {MeshKind::Capsule, {1, 3, 1}, 0, true, 1.5f},     {MeshKind::Capsule, {1, 0.5f, 1}, 0, true, 0.5f},
        {MeshKind::Cylinder, {1, 1, 1}, 0, true, 0.5f},    {MeshKind::Cone, {1, 1, 1}, 0, true, 0.5f},
        {MeshKind::Plane, {1, 1, 1}, 0, false, 0.0f},      {MeshKind::Ring, {1, 1, 1}, 0.6f, false, 0.0f},
        {MeshKind::Disc, {1, 1, 1}, 0, false, 0.0f},
    };
    for (const auto& c : cases) {
        const MeshKey key = MeshBuilder::KeyFor(c.kind, c.size, 12, c.innerRatio);
        const MeshData mesh = MeshBuilder::Build(key);
        SCOPED_TRACE(static_cast<int>(c.kind));
        ASSERT_FALSE(mesh.indices.empty());
        ASSERT_EQ(mesh.indices.size() % 3, 0u);
        // The limits start out of range, so the first vertex replaces them.
        float minY = 1e9f, maxY = -1e9f, maxRadius = 0;
        for (const auto& v : mesh.vertices) {
            EXPECT_NEAR(v.normal.Magnitude(), 1.0f, 1e-4);
            minY = std::min(minY, v.position.y);
            maxY = std::max(maxY, v.position.y);
            maxRadius = std::max(maxRadius, std::sqrt(v.position.x * v.position.x + v.position.z * v.position.z));
        }
        EXPECT_NEAR(maxY, c.halfHeight, 1e-4);
        EXPECT_NEAR(minY, -c.halfHeight, 1e-4);
        // Box and plane corners lie sqrt(0.5 * 0.5 + 0.5 * 0.5) = 0.7071 from the axis; the round
        // shapes stay within 0.5.
        EXPECT_LE(maxRadius, c.kind == MeshKind::Box || c.kind == MeshKind::Plane ? 0.7072f : 0.5001f);
        for (size_t i = 0; i < mesh.indices.size(); i += 3) {
            ASSERT_LT(mesh.indices[i + 2], mesh.vertices.size());
            const Vector3 a = mesh.vertices[mesh.indices[i]].position;
            const Vector3 b = mesh.vertices[mesh.indices[i + 1]].position;
            const Vector3 d = mesh.vertices[mesh.indices[i + 2]].position;
            // The corner order fixes the sign of this cross product, so swapping two indices flips
            // the face. Its length is twice the triangle's area, which exposes collapsed
            // triangles.
            const Vector3 face = Vector3::Cross(b - a, d - a);
            ASSERT_GT(face.Magnitude(), 1e-7f) << "degenerate triangle " << i / 3;
            const Vector3 centroid = (a + b + d) / 3.0f;
            // These solids are convex around the origin, so an outward face points the same way as
            // its centroid.
            if (c.closed)
                EXPECT_GT(Vector3::Dot(face, centroid), 0.0f) << "triangle " << i / 3 << " faces inward";
            else
                EXPECT_GT(face.y, 0.0f) << "triangle " << i / 3 << " faces down";
            // Vertex normals lean the same way as their face.
            EXPECT_GT(Vector3::Dot(face, mesh.vertices[mesh.indices[i]].normal), 0.0f);
        }
        if (c.kind == MeshKind::Ring) {
            float minRadius = 1e9f;
            for (const auto& v : mesh.vertices)
                minRadius = std::min(minRadius, std::sqrt(v.position.x * v.position.x + v.position.z * v.position.z));
            EXPECT_NEAR(minRadius, 0.3f, 0.01f);  // 0.6 of the outer diameter 1
        }
    }
}

TEST(MeshBuilder, KeysShareMeshesAcrossSizesButNotAcrossShapes) {
    // Neither size nor segment count separates boxes, so one mesh serves them all.
    EXPECT_EQ(MeshBuilder::KeyFor(MeshKind::Box, {1, 2, 3}, 16, 0), MeshBuilder::KeyFor(MeshKind::Box, {5, 5, 5}, 40, 0));
    EXPECT_EQ(MeshBuilder::KeyFor(MeshKind::Sphere, {1, 1, 1}, 16, 0),
              MeshBuilder::KeyFor(MeshKind::Sphere, {3, 2, 1}, 16, 0));
    // For capsules the ratio of height to diameter counts: 2 and 3 differ here, while 2 / 1 and 4
    // / 2 below share a mesh.
    EXPECT_FALSE(MeshBuilder::KeyFor(MeshKind::Capsule, {1, 2, 1}, 16, 0) ==
                 MeshBuilder::KeyFor(MeshKind::Capsule, {1, 3, 1}, 16, 0));
    EXPECT_EQ(MeshBuilder::KeyFor(MeshKind::Capsule, {1, 2, 1}, 16, 0),
              MeshBuilder::KeyFor(MeshKind::Capsule, {2, 4, 2}, 16, 0));
    EXPECT_EQ(MeshBuilder::KeyFor(MeshKind::Sphere, {1, 1, 1}, 1000, 0).segments, MeshBuilder::MaxSegments);
    // NaN equals nothing, not even itself, so a key must turn it into a fixed number to be found
    // again.
    EXPECT_EQ(MeshBuilder::KeyFor(MeshKind::Ring, {1, 1, 1}, 16, std::nanf("")).shape, 32);
}
