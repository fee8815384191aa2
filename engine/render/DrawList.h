#pragma once
#include <cstdint>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/render/Matrix4x4.h"
#include "engine/render/MeshKey.h"

namespace Engine {

class ParticleBurst;

// Everything one frame draws, in drawing order, built by the Renderer from its components and
// consumed by a graphics back-end. The lists keep their capacity between frames, so building
// the frame's list allocates nothing once the scene has settled.
struct DrawList {
    struct Mesh {
        MeshKey mesh;
        Matrix4x4 model;        // unit mesh to world
        Vector3 inverseScale;   // for normals: 1 / the model's scale per axis
        Color color;
        Color emission;
        float visibility = 1;   // "_Transparency", 0..1
        float depth = 0;        // view-space distance along the camera's forward
        bool unlit = false;
        uint64_t order = 0;     // creation order of the renderer, breaks depth ties
    };
    enum class DecalShape : uint8_t { Ring, AimFan, Circle, Shadow, Outside };
    // A shape on the ground: the unit square -1..1 (x, z) mapped by `model` onto the ground.
    struct Decal {
        DecalShape shape = DecalShape::Circle;
        Matrix4x4 model;
        float halfWidth = 1, halfLength = 1;  // world units
        float radius = 1;                     // ring/circle outer radius along the length
        float band = 0.1f;                    // ring band or fan outline width, world units
        float fanStart = 0.2f;
        Color color;                          // alpha already includes the visibility factor
    };

    Matrix4x4 view, projection, viewProjection;
    Vector3 cameraPosition, cameraRight{1, 0, 0}, cameraUp{0, 1, 0}, cameraForward{0, 0, 1};
    Color clearColor;
    float fogStart = 0, fogEnd = 0;    // world units; no fog when fogEnd <= fogStart
    Vector3 lightDirection{0, -1, 0};  // the way the light travels
    Color lightColor;                  // colour times intensity
    Color ambientSky, ambientGround;   // times the ambient intensity

    std::vector<Mesh> opaque;        // front to back
    std::vector<Decal> decals;       // shadows first, then projectors
    std::vector<Mesh> transparent;   // back to front
    std::vector<const ParticleBurst*> particles;
    size_t particleCount = 0;        // live particles over all bursts
    size_t culledMeshes = 0;         // enabled renderers outside the view

    void Clear() {
        opaque.clear();
        decals.clear();
        transparent.clear();
        particles.clear();
        particleCount = 0;
        culledMeshes = 0;
    }
};

}  // namespace Engine
