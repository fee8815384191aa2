/*
 * Turns a runtime's registered components into a culled, sorted list for one view. Register and
 * Unregister keep one pointer list per component type, with each component storing its own index,
 * so both work in constant time. BuildDrawList and BuildSnapshotList refill the same DrawList, so
 * a result holds only until the next call to either. Both set the view first, because AddMesh
 * measures depth from the camera already in the list; lighting, meshes and sorting follow. A frame
 * goes on to ground decals and particles, while a snapshot walks one object tree and culls
 * nothing.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Camera.h"
#include "engine/render/GroundProjector.h"
#include "engine/render/Light.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleBurst.h"

namespace Engine {

namespace {

// Radius of the sphere around the unit mesh's origin that holds all of it.
float UnitBoundingRadius(const MeshKey& key) {
    // The constants are rounded up so that culling does not cut off a corner: a cube of side 1
    // reaches sqrt(3)/2 = 0.86603, and a shape 1 wide and 1 tall reaches sqrt(2)/2 = 0.70711.
    switch (key.kind) {
        case MeshKind::Box: return 0.8661f;
        case MeshKind::Sphere: return 0.5f;
        // The shape number counts in 64ths and never shrinks the sphere below 0.5: 64 or less
        // gives 0.5, 128 gives 0.5 * 2 = 1.0.
        case MeshKind::Capsule: return 0.5f * std::max(1.0f, static_cast<float>(key.shape) / 64.0f);
        case MeshKind::Cylinder:
        case MeshKind::Cone:
        case MeshKind::Plane: return 0.7072f;
        case MeshKind::Ring:
        case MeshKind::Disc: return 0.5f;
    }
    // Larger than the fixed radii above, so a kind the switch does not name is culled late rather
    // than too early.
    return 1.0f;
}

// Alpha stays as it is, because the factor is a brightness.
Color Scaled(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// The heading of a ground shape: its object's forward flattened onto the ground, or its up
// direction for an object turned to look straight down like a projector.
Quaternion GroundHeading(const SceneObject& host) {
    Vector3 forward = host.Forward();
    forward.y = 0;
    // A squared length below 1e-6 means a flat part shorter than 0.001, too short to give a steady
    // direction.
    if (forward.SqrMagnitude() < 1e-6f) {
        forward = host.Up();
        forward.y = 0;
    }
    if (forward.SqrMagnitude() < 1e-6f) return Quaternion::Identity();
    return Quaternion::LookRotation(forward.Normalized());
}

}  // namespace

// The planes come from the rows of the view-projection matrix: the fourth row plus and minus each
// of the first three. Their normals point inward, so a negative distance means outside.
struct Renderer::Frustum {
    float planes[6][4];
    explicit Frustum(const Matrix4x4& vp) {
        for (int i = 0; i < 3; ++i) {
            for (int s = 0; s < 2; ++s) {
                float* p = planes[i * 2 + s];
                const float sign = s == 0 ? 1.0f : -1.0f;
                for (int c = 0; c < 4; ++c) p[c] = vp.At(3, c) + sign * vp.At(i, c);
                // Dividing all four terms by the normal's length makes the plane equation yield
                // world units, which Touches can compare with a radius. A zero normal is left
                // alone to avoid dividing by zero.
                const float length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
                if (length > 0)
                    for (int c = 0; c < 4; ++c) p[c] /= length;
            }
        }
    }
    // A sphere is rejected only when it lies wholly behind one plane: at distance -2 a radius of
    // 1.5 is out, while a radius of 2 still touches. Near a corner a sphere may pass although it
    // is outside, which costs a draw but loses nothing visible.
    bool Touches(Vector3 centre, float radius) const {
        for (const auto& p : planes)
            if (p[0] * centre.x + p[1] * centre.y + p[2] * centre.z + p[3] < -radius) return false;
        return true;
    }
};

Renderer::Renderer(Runtime& runtime) {
    for (auto* c : runtime.FindObjectsOfType<MeshRenderer>())
        if (c->IsActiveAndEnabled()) Register(*c);
    for (auto* c : runtime.FindObjectsOfType<Light>())
        if (c->IsActiveAndEnabled()) Register(*c);
    for (auto* c : runtime.FindObjectsOfType<Camera>())
        if (c->IsActiveAndEnabled()) Register(*c);
    for (auto* c : runtime.FindObjectsOfType<BlobShadow>())
        if (c->IsActiveAndEnabled()) Register(*c);
    for (auto* c : runtime.FindObjectsOfType<GroundProjector>())
        if (c->IsActiveAndEnabled()) Register(*c);
    for (auto* c : runtime.FindObjectsOfType<ParticleBurst>())
        if (c->IsActiveAndEnabled()) Register(*c);
}

// registryIndex is the component's place in its list and negative while it is in none; Remove
// depends on it.
template <class T>
void Renderer::Add(std::vector<T*>& list, T& c) {
    // A second registration does nothing, so a component cannot be listed twice.
    if (c.registryIndex >= 0) return;
    c.registryIndex = static_cast<int>(list.size());
    list.push_back(&c);
}

// Fills the gap with the last entry instead of shifting the rest: removing index 1 of four moves
// the entry at 3 to 1. The lists therefore keep no lasting order, which is why cameras, lights and
// meshes are ranked by InstanceId.
template <class T>
void Renderer::Remove(std::vector<T*>& list, T& c) {
    const int index = c.registryIndex;
    // Ignores a component that is not registered, or whose index does not lead back to that very
    // component.
    if (index < 0 || static_cast<size_t>(index) >= list.size() || list[static_cast<size_t>(index)] != &c) return;
    T* last = list.back();
    list[static_cast<size_t>(index)] = last;
    last->registryIndex = index;
    list.pop_back();
    // Has to come after the renumbering: when c is itself the last entry, that step has just
    // written the old index into it.
    c.registryIndex = -1;
}

void Renderer::Register(MeshRenderer& c) { Add(meshes, c); }
void Renderer::Unregister(MeshRenderer& c) { Remove(meshes, c); }
void Renderer::Register(Light& c) { Add(lights, c); }
void Renderer::Unregister(Light& c) { Remove(lights, c); }
void Renderer::Register(Camera& c) {
    // A camera with a TargetTexture takes its own size, held to 1 to 2048 per side, and the others
    // take the viewport's. A camera enabled after the last SetViewportSize gets the current size
    // this way.
    if (c.TargetTexture.empty())
        c.SetPixelSize(viewportWidth, viewportHeight);
    else
        c.SetPixelSize(std::clamp(c.TextureWidth, 1, 2048), std::clamp(c.TextureHeight, 1, 2048));
    Add(cameras, c);
}
void Renderer::Unregister(Camera& c) { Remove(cameras, c); }
void Renderer::Register(BlobShadow& c) { Add(shadows, c); }
void Renderer::Unregister(BlobShadow& c) { Remove(shadows, c); }
void Renderer::Register(GroundProjector& c) { Add(projectors, c); }
void Renderer::Unregister(GroundProjector& c) { Remove(projectors, c); }
void Renderer::Register(ParticleBurst& c) { Add(bursts, c); }
void Renderer::Unregister(ParticleBurst& c) { Remove(bursts, c); }

Camera* Renderer::MainCamera() const {
    Camera* first = nullptr;
    uint64_t firstId = UINT64_MAX;
    // Registration order changes as cameras come and go; the oldest camera wins, as in the
    // scene file's order.
    for (Camera* c : cameras) {
        // A camera that draws into a texture cannot become the main one, even when it is tagged.
        if (!c->TargetTexture.empty()) continue;
        if (c->Host().CompareTag("MainCamera") && c->InstanceId() < firstId) {
            first = c;
            firstId = c->InstanceId();
        }
    }
    // firstId changes only together with first, so it is still UINT64_MAX when the second pass
    // starts.
    if (first) return first;
    for (Camera* c : cameras)
        if (c->TargetTexture.empty() && c->InstanceId() < firstId) {
            first = c;
            firstId = c->InstanceId();
        }
    return first;
}

// The lowest InstanceId wins, so the choice does not jump when Remove reorders the list.
const Light* Renderer::MainLight() const {
    const Light* first = nullptr;
    for (const Light* l : lights)
        if (!first || l->InstanceId() < first->InstanceId()) first = l;
    return first;
}

// The floor of 1 keeps a window of size 0 from causing a division by zero in the default view's
// aspect. Cameras with a TargetTexture keep their own size.
void Renderer::SetViewportSize(int width, int height) {
    viewportWidth = std::max(1, width);
    viewportHeight = std::max(1, height);
    for (Camera* c : cameras)
        if (c->TargetTexture.empty()) c->SetPixelSize(viewportWidth, viewportHeight);
}

const DrawList& Renderer::BuildDrawList(const Camera* camera) {
    list.Clear();
    if (!camera) camera = MainCamera();

    // ---- View ----
    if (camera) {
        const SceneObject& host = camera->Host();
        list.view = camera->ViewMatrix();
        list.projection = camera->ProjectionMatrix();
        list.cameraPosition = host.Position();
        list.cameraRight = host.Right();
        list.cameraUp = host.Up();
        list.cameraForward = host.Forward();
        list.clearColor = camera->ClearColor;
        list.fogStart = camera->FogStart;
        list.fogEnd = camera->FogEnd;
    } else {
        // Fills the same fields as the branch above, so the steps below need not know whether
        // there was a camera.
        const Vector3 position{0, 12, -10};
        const Quaternion rotation = Quaternion::LookRotation(Vector3{0, 0, 0} - position);
        const float aspect = static_cast<float>(viewportWidth) / static_cast<float>(viewportHeight);
        list.view = Matrix4x4::View(position, rotation);
        list.projection = Matrix4x4::Perspective(50.0f, aspect, 0.3f, 300.0f);
        list.cameraPosition = position;
        list.cameraRight = rotation * Vector3::Right();
        list.cameraUp = rotation * Vector3::Up();
        list.cameraForward = rotation * Vector3::Forward();
        list.clearColor = Camera::DefaultClearColor;
        list.fogStart = 35.0f;
        list.fogEnd = 120.0f;
    }
    // The view is applied first, then the projection; the culling planes are read from this
    // product.
    list.viewProjection = list.projection * list.view;
    const Frustum frustum(list.viewProjection);

    SetLight();

    // ---- Meshes ----
    for (const MeshRenderer* r : meshes)
        if (r->IsVisible() && !AddMesh(*r, &frustum)) ++list.culledMeshes;
    // Near to far, so that close surfaces can hide what lies behind them before it is shaded.
    // Equal depths fall back on the InstanceId, since std::sort keeps no order among equals.
    std::sort(list.opaque.begin(), list.opaque.end(), [](const DrawList::Mesh& a, const DrawList::Mesh& b) {
        return a.depth != b.depth ? a.depth < b.depth : a.order < b.order;
    });
    // Far to near, because a blended surface has to be drawn after whatever shows through it.
    std::sort(list.transparent.begin(), list.transparent.end(), [](const DrawList::Mesh& a, const DrawList::Mesh& b) {
        return a.depth != b.depth ? a.depth > b.depth : a.order < b.order;
    });

    // ---- Ground: shadows, then projectors over them ----
    for (const BlobShadow* s : shadows) {
        const float opacity = s->DrawnOpacity();
        const float radius = s->Radius;
        // The negated comparisons skip NaN as well as zero and negative values.
        if (!(opacity > 0.0f) || !(radius > 0.0f)) continue;
        Vector3 p = s->Host().Position();
        // The shadow stays at GroundHeight however high its object is, and culling tests this
        // lowered point.
        p.y = s->GroundHeight;
        if (!frustum.Touches(p, radius)) continue;
        DrawList::Decal d;
        d.shape = DrawList::DecalShape::Shadow;
        d.model = Matrix4x4::TRS(p, Quaternion::Identity(), {radius, 1, radius});
        d.halfWidth = d.halfLength = d.radius = radius;
        d.color = {0.0f, 0.02f, 0.05f, opacity};
        list.decals.push_back(d);
    }
    for (const GroundProjector* g : projectors) {
        const float halfWidth = g->HalfWidth(), halfLength = g->HalfLength();
        const float alpha = g->Material.Color.a * g->Material.Visibility();
        if (!(halfWidth > 0.0f) || !(halfLength > 0.0f) || !(alpha > 0.0f)) continue;
        Vector3 p = g->Host().Position();
        p.y = g->GroundHeight;
        // 1.4143 is just over sqrt(2), so the sphere reaches the corners of a square: half sides
        // of 3 put a corner at 4.2426, and 3 * 1.4143 = 4.2429.
        if (!frustum.Touches(p, std::max(halfWidth, halfLength) * 1.4143f)) continue;
        DrawList::Decal d;
        switch (g->Shape) {
            case ProjectorShape::Ring: d.shape = DrawList::DecalShape::Ring; break;
            case ProjectorShape::AimFan: d.shape = DrawList::DecalShape::AimFan; break;
            case ProjectorShape::Circle: d.shape = DrawList::DecalShape::Circle; break;
            case ProjectorShape::Outside: d.shape = DrawList::DecalShape::Outside; break;
        }
        d.model = Matrix4x4::TRS(p, GroundHeading(g->Host()), {halfWidth, 1, halfLength});
        d.halfWidth = halfWidth;
        d.halfLength = halfLength;
        d.radius = g->DrawnRadius();
        d.band = std::max(0.0f, g->BandWidth);
        d.fanStart = Mathf::Clamp(g->FanStart, 0.0f, 0.95f);
        d.color = g->Material.Color;
        // Replaces the material's alpha with the product from above: alpha 0.8 at visibility 0.5
        // is drawn at 0.4.
        d.color.a = alpha;
        list.decals.push_back(d);
    }

    // ---- Particles ----
    for (const ParticleBurst* b : bursts) {
        // Bursts are listed whole and without a frustum test; one with no live particles is left
        // out.
        if (b->AliveCount() == 0) continue;
        list.particles.push_back(b);
        list.particleCount += b->AliveCount();
    }
    return list;
}

// Negative intensities count as 0, so a light cannot take brightness away. Ambient light has its
// own factor and stays on when Intensity is 0.
void Renderer::SetLight() {
    if (const Light* light = MainLight()) {
        list.lightDirection = light->Host().Forward().Normalized();
        list.lightColor = Scaled(light->Color, std::max(0.0f, light->Intensity));
        list.ambientSky = Scaled(light->AmbientSky, std::max(0.0f, light->AmbientIntensity));
        list.ambientGround = Scaled(light->AmbientGround, std::max(0.0f, light->AmbientIntensity));
    } else {
        list.lightDirection = Vector3{0.35f, -1.0f, 0.45f}.Normalized();
        list.lightColor = Light::DefaultColor;
        list.ambientSky = Light::DefaultAmbientSky;
        list.ambientGround = Light::DefaultAmbientGround;
    }
}

bool Renderer::AddMesh(const MeshRenderer& r, const Frustum* frustum) {
    const SceneObject& host = r.Host();
    const MeshKey key = MeshBuilder::KeyFor(r.Mesh, r.Size, r.Segments, r.InnerRatio);
    const Vector3 meshScale = MeshBuilder::ScaleFor(r.Mesh, r.Size);
    const Vector3 hostScale = host.LossyScale();
    const Vector3 total = Vector3::Scale(hostScale, meshScale);
    // A scale near zero on any axis would make inverseScale divide by almost nothing. The answer
    // is true although nothing was added, so that BuildDrawList does not count the mesh as culled.
    if (!(std::fabs(total.x) > 1e-6f && std::fabs(total.y) > 1e-6f && std::fabs(total.z) > 1e-6f)) return true;
    DrawList::Mesh item;
    item.mesh = key;
    // Mesh scale sits in the inner transform, so Center is stretched by the object's scale only:
    // Center (0, 1, 0) on an object scaled by 2 shifts the mesh by 2, whatever its Size.
    item.model = Matrix4x4::TRS(host.Position(), host.Rotation(), hostScale) *
                 Matrix4x4::TRS(r.Center, Quaternion::Identity(), meshScale);
    const Vector3 centre = item.model.Column(3);
    // The largest axis scales the sphere, which then holds the mesh at any rotation: a box with
    // total scale (1, 2, 4) gets 0.8661 * 4 = 3.4644. Absolute values allow for mirrored objects.
    const float radius = UnitBoundingRadius(key) * std::max({std::fabs(total.x), std::fabs(total.y), std::fabs(total.z)});
    if (frustum && !frustum->Touches(centre, radius)) return false;
    item.inverseScale = {1.0f / total.x, 1.0f / total.y, 1.0f / total.z};
    item.color = r.Material.Color;
    item.emission = r.Material.Emission;
    item.visibility = r.DrawnVisibility();
    item.unlit = r.Material.Unlit;
    // Measured along the view direction, not as the straight distance to the eye.
    item.depth = Vector3::Dot(centre - list.cameraPosition, list.cameraForward);
    item.order = r.InstanceId();
    if (item.visibility < 1.0f || item.color.a < 1.0f)
        list.transparent.push_back(item);
    else
        list.opaque.push_back(item);
    return true;
}

namespace {

// The renderers of a tree that are switched on, by a walk that does not rely on the tree being
// in a scene (a template's objects never become active in a hierarchy).
template <class F>
void ForEachShownRenderer(const SceneObject& o, F&& f) {
    // Returning here skips the children too, so an object that is switched off hides its whole
    // subtree.
    if (!o.ActiveSelf()) return;
    for (size_t i = 0; i < o.ComponentCount(); ++i)
        if (const auto* r = dynamic_cast<const MeshRenderer*>(o.ComponentAt(i)); r && r->Enabled() && !r->IsDestroyed())
            if (r->DrawnVisibility() > 0.0f) f(*r);
    for (size_t i = 0; i < o.ChildCount(); ++i) ForEachShownRenderer(*o.Child(i), f);
}

}  // namespace

// Walks the tree twice: once for the bounds that place the eye, then again to add the meshes,
// whose depths need that eye.
const DrawList& Renderer::BuildSnapshotList(const SceneObject& root, Vector3 viewDirection, float aspect) {
    list.Clear();
    // The tree's bounds: every renderer's bounding sphere, so the framing needs no mesh data.
    Vector3 low{1e30f, 1e30f, 1e30f}, high{-1e30f, -1e30f, -1e30f};
    ForEachShownRenderer(root, [&](const MeshRenderer& r) {
        const MeshKey key = MeshBuilder::KeyFor(r.Mesh, r.Size, r.Segments, r.InnerRatio);
        const Vector3 total = Vector3::Scale(r.Host().LossyScale(), MeshBuilder::ScaleFor(r.Mesh, r.Size));
        // Only the translation is read from this matrix, so the mesh's own scale can stay at 1.
        const Matrix4x4 model = Matrix4x4::TRS(r.Host().Position(), r.Host().Rotation(), r.Host().LossyScale()) *
                                Matrix4x4::TRS(r.Center, Quaternion::Identity(), Vector3{1, 1, 1});
        const Vector3 c = model.Column(3);
        // Half of the largest extent: tighter than the sphere, and a thin part (a barrel) does
        // not shrink the rest of the picture.
        const float radius =
            std::min(UnitBoundingRadius(key), 0.5f) * std::max({std::fabs(total.x), std::fabs(total.y), std::fabs(total.z)});
        low = {std::min(low.x, c.x - radius), std::min(low.y, c.y - radius), std::min(low.z, c.z - radius)};
        high = {std::max(high.x, c.x + radius), std::max(high.y, c.y + radius), std::max(high.z, c.z + radius)};
    });
    // The bounds start inside out and remain so when no renderer is shown; the view then frames a
    // radius of 1 around the root.
    const bool empty = low.x > high.x;
    const Vector3 centre = empty ? root.Position() : (low + high) * 0.5f;
    const float radius = empty ? 1.0f : std::max(0.05f, (high - low).Magnitude() * 0.5f);
    Vector3 toEye = viewDirection.SqrMagnitude() > 1e-8f ? viewDirection.Normalized() : Vector3{0, 0, 1};
    const float fov = 30.0f;
    const float safeAspect = aspect > 1e-3f ? aspect : 1.0f;
    const float halfAngle = 0.5f * fov * Mathf::Deg2Rad;
    // The narrower of the vertical and horizontal half angles decides, so the tree fits both ways.
    // At aspect 0.5 the 15 degrees become atan(0.268 * 0.5) = 7.6 degrees, and the eye moves back
    // from 3.28 to 6.40 radii.
    const float fit = std::min(halfAngle, std::atan(std::tan(halfAngle) * safeAspect));
    // A little inside the bounding sphere: its corners are empty for a figure or a gun.
    const float distance = 0.85f * radius / std::sin(fit);
    const Vector3 position = centre + toEye * distance;
    const Quaternion rotation = Quaternion::LookRotation(centre - position);
    list.view = Matrix4x4::View(position, rotation);
    // The depth range reaches two radii to either side of the centre, about 1.28 to 5.28 radii at
    // aspect 1. The floor keeps the near plane in front of the eye.
    list.projection = Matrix4x4::Perspective(fov, safeAspect, std::max(0.01f, distance - radius * 2.0f), distance + radius * 2.0f);
    list.viewProjection = list.projection * list.view;
    list.cameraPosition = position;
    list.cameraRight = rotation * Vector3::Right();
    list.cameraUp = rotation * Vector3::Up();
    list.cameraForward = rotation * Vector3::Forward();
    list.clearColor = {0, 0, 0, 0};
    list.fogStart = list.fogEnd = 0;
    SetLight();
    // With no frustum AddMesh culls nothing, so its result is not needed.
    ForEachShownRenderer(root, [&](const MeshRenderer& r) { AddMesh(r, nullptr); });
    std::sort(list.opaque.begin(), list.opaque.end(), [](const DrawList::Mesh& a, const DrawList::Mesh& b) {
        return a.depth != b.depth ? a.depth < b.depth : a.order < b.order;
    });
    std::sort(list.transparent.begin(), list.transparent.end(), [](const DrawList::Mesh& a, const DrawList::Mesh& b) {
        return a.depth != b.depth ? a.depth > b.depth : a.order < b.order;
    });
    return list;
}

}  // namespace Engine
