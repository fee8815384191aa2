#pragma once
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/MeshKey.h"

namespace Engine {

// Draws a DrawList with OpenGL 3.3 core into the framebuffer that is bound. Needs the context
// current for its whole life: made after the context, ReleaseGraphics() (or destruction) before
// the context goes away. Meshes are uploaded once per MeshKey on first use; a frame's particle
// vertices go through one reused buffer, so a settled scene uploads nothing but particles.
class GlSceneRenderer {
public:
    GlSceneRenderer();  // compiles the shaders; throws std::runtime_error when they fail
    ~GlSceneRenderer();
    GlSceneRenderer(const GlSceneRenderer&) = delete;
    GlSceneRenderer& operator=(const GlSceneRenderer&) = delete;

    void Render(const DrawList& list, int width, int height);
    void ReleaseGraphics();
    size_t UploadedMeshCount() const { return meshes.size(); }

private:
    struct GpuMesh {
        MeshKey key;
        unsigned vao = 0, vbo = 0, ibo = 0;
        int indexCount = 0;
    };
    struct Program {
        unsigned id = 0;
        int locations[16] = {};
    };
    struct ParticleVertex {
        float position[3];
        float corner[2];
        float size;
        float color[4];
    };

    const GpuMesh& MeshFor(const MeshKey& key);
    void DrawMeshes(const std::vector<DrawList::Mesh>& items, const DrawList& list, bool transparent);
    void DrawDecals(const DrawList& list);
    void DrawParticles(const DrawList& list);

    std::vector<GpuMesh> meshes;
    Program lit, decal, particle;
    unsigned decalVao = 0, decalVbo = 0;
    unsigned particleVao = 0, particleVbo = 0, particleIbo = 0;
    size_t particleCapacity = 0;  // quads the index buffer holds
    std::vector<ParticleVertex> particleVertices;
    bool released = false;
};

}  // namespace Engine
