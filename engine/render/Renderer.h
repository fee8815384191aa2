#pragma once
#include <vector>

#include "engine/core/RuntimeSystem.h"
#include "engine/render/DrawList.h"

namespace Engine {

class Runtime;
class MeshRenderer;
class Light;
class Camera;
class BlobShadow;
class GroundProjector;
class ParticleBurst;
class SceneObject;

// Keeps what is drawn: every enabled renderer, light, camera, shadow, projector and particle
// burst registers itself here while it is enabled on an active object, so a frame never
// searches the scene. BuildDrawList turns them into one frame's DrawList; a graphics back-end
// (the window) submits it. Without a window nothing calls BuildDrawList and the components
// simply keep their state.
class Renderer : public RuntimeSystem {
public:
    // Takes in the components that were already enabled when the renderer was added.
    explicit Renderer(Runtime& runtime);

    void Register(MeshRenderer& c);
    void Unregister(MeshRenderer& c);
    void Register(Light& c);
    void Unregister(Light& c);
    void Register(Camera& c);
    void Unregister(Camera& c);
    void Register(BlobShadow& c);
    void Unregister(BlobShadow& c);
    void Register(GroundProjector& c);
    void Unregister(GroundProjector& c);
    void Register(ParticleBurst& c);
    void Unregister(ParticleBurst& c);

    // The first enabled camera tagged "MainCamera", else the first enabled camera, else null.
    Camera* MainCamera() const;
    // The first enabled light, else null (a soft default light is drawn then).
    const Light* MainLight() const;

    // The drawable size in pixels; every camera (also ones enabled later) takes it.
    void SetViewportSize(int width, int height);
    int ViewportWidth() const { return viewportWidth; }
    int ViewportHeight() const { return viewportHeight; }

    // This frame's list as seen by `camera` (null: the main camera, or a default view of the
    // origin when there is none).
    const DrawList& BuildDrawList(const Camera* camera = nullptr);
    const DrawList& LastDrawList() const { return list; }
    // A still picture of the tree under `root` (a template or a scene object): its renderers
    // that are switched on, framed whole from `viewDirection` (from the tree's centre toward the
    // eye) at `aspect`, lit by the main light, on a clear background. Shares the frame's lists.
    const DrawList& BuildSnapshotList(const SceneObject& root, Vector3 viewDirection, float aspect);

    // Enabled cameras, those that draw into a picture among them.
    const std::vector<Camera*>& Cameras() const { return cameras; }

    const std::vector<MeshRenderer*>& MeshRenderers() const { return meshes; }
    size_t ProjectorCount() const { return projectors.size(); }
    size_t ShadowCount() const { return shadows.size(); }
    size_t ParticleBurstCount() const { return bursts.size(); }

private:
    struct Frustum;
    // Appends `r` to the opaque or transparent list; false when it is outside `frustum` (none:
    // no culling).
    bool AddMesh(const MeshRenderer& r, const Frustum* frustum);
    void SetLight();

    template <class T>
    static void Add(std::vector<T*>& list, T& c);
    template <class T>
    static void Remove(std::vector<T*>& list, T& c);

    std::vector<MeshRenderer*> meshes;
    std::vector<Light*> lights;
    std::vector<Camera*> cameras;
    std::vector<BlobShadow*> shadows;
    std::vector<GroundProjector*> projectors;
    std::vector<ParticleBurst*> bursts;
    int viewportWidth = 1280;
    int viewportHeight = 720;
    DrawList list;
};

}  // namespace Engine
