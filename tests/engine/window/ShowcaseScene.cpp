/*
 * Builds one fixed scene from the header's constants, so a test can compute from the same numbers
 * where a part should appear and roughly what colour it should have. Build creates the objects in
 * the caller's runtime and keeps plain pointers to the camera and to the parts tests sample or
 * change. Those pointers are null until Build has run.
 */
#include "ShowcaseScene.h"

#include "engine/render/BlobShadow.h"
#include "engine/render/Light.h"

namespace Testing {

using namespace Engine;

void ShowcaseScene::Build(Runtime& runtime) {
    SceneObject& cam = runtime.CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.SetPosition({0, 4.2f, -8.5f});
    cam.LookAt({0, 1.2f, 0});
    camera = cam.AddComponent<Camera>();
    camera->FieldOfView = 45;
    camera->ClearColor = Sky;

    SceneObject& sun = runtime.CreateObject("Sun");
    sun.SetForward({0.4f, -1.0f, 0.55f});
    sun.AddComponent<Light>();

    SceneObject& ground = runtime.CreateObject("Ground");
    auto* plane = ground.AddComponent<MeshRenderer>();
    plane->Mesh = MeshKind::Plane;
    plane->Size = {200, 1, 200};
    plane->Material.Color = Ground;

    SceneObject& hero = runtime.CreateObject("Hero");
    hero.SetPosition({CapsuleCentre.x, 0, CapsuleCentre.z});
    capsule = hero.AddComponent<MeshRenderer>();
    capsule->Mesh = MeshKind::Capsule;
    capsule->Size = {2 * CapsuleRadius, 2.0f, 2 * CapsuleRadius};
    // The object sits on the ground and the mesh is raised instead: 0 + 1.0 puts the capsule's
    // middle at CapsuleCentre.
    capsule->Center = {0, CapsuleCentre.y, 0};
    capsule->Segments = 20;
    capsule->Material.Color = CapsuleColor;
    hero.AddComponent<BlobShadow>()->Radius = 0.7f;

    SceneObject& crate = runtime.CreateObject("Glass Crate");
    crate.SetPosition(BoxCentre);
    crate.SetEulerAngles({0, 25, 0});
    box = crate.AddComponent<MeshRenderer>();
    box->Size = {1.2f, 1.2f, 1.2f};
    box->Material.Color = BoxColor;
    // Higher means more solid here: the window test sets 1.0 to get the opaque box.
    box->Material.SetFloat("_Transparency", 0.5f);
    crate.AddComponent<BlobShadow>()->Radius = 0.9f;

    SceneObject& marker = runtime.CreateObject("Ring");
    marker.SetPosition(RingCentre);
    ring = marker.AddComponent<GroundProjector>();
    ring->Shape = ProjectorShape::Ring;
    ring->Size = RingRadius;
    ring->BandWidth = RingBand;
    ring->Material.Color = RingColor;
}

}  // namespace Testing
