/*
 * Draws a DrawList with OpenGL, using one program each for lit meshes, ground decals and
 * particles. The constructor links the programs, looks up their uniform locations by slot and
 * creates the shared decal quad and the particle buffers; MeshFor builds and uploads a mesh the
 * first time a list names it and keeps it after that. Render clears, draws the opaque meshes, then
 * blends decals, transparent meshes and particles over them, so the steps depend on the blend,
 * depth and culling state set before them. The calls need a current OpenGL context, and after
 * ReleaseGraphics Render does nothing.
 */
#include "engine/render/GlSceneRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>

#include "engine/render/MeshBuilder.h"
#include "engine/render/ParticleBurst.h"

namespace Engine {

namespace {

// ---- Shaders ----

constexpr const char* LitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform vec3 uInverseScale;
out vec3 vNormal;
out vec3 vWorld;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    // The model is rotation * scale: its inverse transpose is rotation / scale.
    vNormal = mat3(uModel) * (aNormal * uInverseScale * uInverseScale);
    gl_Position = uViewProjection * world;
}
)";

// Half-Lambert key light with a hemisphere ambient, a touch of rim light so silhouettes read
// against the ground, and a soft highlight.
constexpr const char* LitFragment = R"(#version 330 core
in vec3 vNormal;
in vec3 vWorld;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform float uVisibility;
uniform int uUnlit;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uCameraPosition;
uniform vec4 uFog;       // the clear colour
uniform vec2 uFogRange;  // start and end distance
out vec4 fragColor;
void main() {
    vec3 base = uColor.rgb;
    vec3 color;
    if (uUnlit != 0) {
        color = base;
    } else {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        vec3 toLight = -normalize(uLightDirection);
        float ndl = dot(n, toLight);
        float diffuse = clamp(ndl * 0.8 + 0.2, 0.0, 1.0);
        diffuse *= diffuse;
        vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
        vec3 toEye = normalize(uCameraPosition - vWorld);
        float rim = pow(1.0 - clamp(dot(n, toEye), 0.0, 1.0), 3.0) * 0.18;
        vec3 halfway = normalize(toLight + toEye);
        float highlight = pow(clamp(dot(n, halfway), 0.0, 1.0), 24.0) * 0.12 * step(0.0, ndl);
        color = base * (ambient * 0.55 + uLightColor * diffuse * 0.75) + uAmbientSky * rim + uLightColor * highlight;
    }
    color += uEmission;
    if (uFogRange.y > uFogRange.x) {
        float fog = smoothstep(uFogRange.x, uFogRange.y, distance(uCameraPosition, vWorld));
        color = mix(color, uFog.rgb, fog);
    }
    fragColor = vec4(color, uColor.a * uVisibility);
}
)";

// Passes the quad's -1..1 coordinates on unchanged, so the fragment shader can multiply them by
// the half extents and measure the shape in world units, whatever the model matrix does.
constexpr const char* DecalVertex = R"(#version 330 core
layout(location = 0) in vec2 aLocal;
uniform mat4 uModel;
uniform mat4 uViewProjection;
out vec2 vLocal;
void main() {
    vLocal = aLocal;
    gl_Position = uViewProjection * (uModel * vec4(aLocal.x, 0.0, aLocal.y, 1.0));
}
)";

// Shapes by signed distance in world units, antialiased over one pixel's footprint.
constexpr const char* DecalFragment = R"(#version 330 core
in vec2 vLocal;
uniform int uShape;          // 0 ring, 1 aim fan, 2 circle, 3 shadow, 4 outside a circle
uniform vec2 uHalf;          // half width, half length
uniform float uRadius;
uniform float uBand;
uniform float uFanStart;
uniform vec4 uColor;
out vec4 fragColor;
float Coverage(float d) {
    float w = max(fwidth(d), 1e-5);
    return clamp(0.5 - d / w, 0.0, 1.0);
}
void main() {
    vec2 p = vLocal * uHalf;
    float alpha = 0.0;
    if (uShape == 0 || uShape == 2) {
        float aspect = max(uHalf.x / uHalf.y, 1e-4);
        float r = length(vec2(p.x / aspect, p.y));
        if (uShape == 0) {
            float band = min(uBand, uRadius);
            float d = abs(r - (uRadius - band * 0.5)) - band * 0.5;
            float glow = 0.22 * smoothstep(uRadius - band * 5.0, uRadius, r) * step(r, uRadius);
            alpha = max(Coverage(d), glow);
        } else {
            alpha = Coverage(r - uRadius) * (0.5 + 0.5 * smoothstep(0.0, uRadius, r));
        }
    } else if (uShape == 1) {
        float apex = -uHalf.y + 2.0 * uHalf.y * uFanStart;
        vec2 rel = vec2(p.x, p.y - apex);
        float reach = uHalf.y - apex;
        float halfAngle = atan(uHalf.x, reach);
        float len = length(rel);
        float side = (abs(atan(rel.x, rel.y)) - halfAngle) * len;
        float d = max(len - reach, side);
        float fill = 0.2 + 0.3 * clamp(len / reach, 0.0, 1.0);
        float outline = Coverage(abs(d + uBand * 0.5) - uBand * 0.5);
        alpha = max(Coverage(d) * fill, outline * 0.85);
    } else if (uShape == 4) {
        float aspect = max(uHalf.x / uHalf.y, 1e-4);
        float r = length(vec2(p.x / aspect, p.y));
        alpha = Coverage(uRadius - r) * (0.6 + 0.4 * smoothstep(uRadius, uRadius + max(uBand, 1e-3), r));
    } else {
        float r = length(vLocal);
        float s = clamp(1.0 - r, 0.0, 1.0);
        alpha = s * s * (3.0 - 2.0 * s);
    }
    alpha *= uColor.a;
    if (alpha <= 0.002) discard;
    fragColor = vec4(uColor.rgb, alpha);
}
)";

// Spreads each particle's four vertices around its centre along the camera's right and up axes, so
// the quad is parallel to the screen. The corners are at -1 and 1 and are multiplied by half the
// size, which makes aSize the full edge length: size 2 gives a quad 2 units wide.
constexpr const char* ParticleVertexSource = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in float aSize;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProjection;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vCorner;
out vec4 vColor;
void main() {
    vCorner = aCorner;
    vColor = aColor;
    vec3 world = aPosition + (uRight * aCorner.x + uUp * aCorner.y) * (aSize * 0.5);
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// Makes a round dot out of the square quad: full alpha up to a quarter of the radius, half at
// 0.625 and none from 1 outward, so the quad's corners, at about 1.41, are discarded.
constexpr const char* ParticleFragment = R"(#version 330 core
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float r = length(vCorner);
    float a = vColor.a * (1.0 - smoothstep(0.25, 1.0, r));
    if (a <= 0.002) discard;
    fragColor = vec4(vColor.rgb, a);
}
)";

// Uniform slots, shared by name across programs.
enum Slot {
    // The first twelve values, SModel to SCameraPosition, are also the indices of litNames in the
    // constructor, so the two lists must keep the same order.
    SModel, SViewProjection, SInverseScale, SColor, SEmission, SVisibility, SUnlit, SLightDirection, SLightColor,
    SAmbientSky, SAmbientGround, SCameraPosition, SShape, SHalf, SRadius, SBand
};
// The lit program has no shape uniforms: its fog takes those slots.
constexpr int SFog = SShape;
constexpr int SFogRange = SHalf;
// Slots past 15 reuse entries a program does not have.
constexpr int SFanStart = SEmission;
// The particle program has no inverse scale and takes its colour per vertex, so the two camera
// axes can use these slots.
constexpr int SRight = SInverseScale;
constexpr int SUp = SColor;

// Returns a compiled shader that the caller must delete. On failure the shader is deleted first
// and the driver's log goes into the exception.
unsigned Compile(GLenum type, const char* source) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // Zeroed, and filled with at most one byte less than its size, so the text stays
        // terminated even if the driver writes nothing.
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log - 1, nullptr, log);
        glDeleteShader(shader);
        throw std::runtime_error(std::string("shader does not compile: ") + log);
    }
    return shader;
}

// Returns a linked program owned by the caller. If the fragment shader does not compile, the
// vertex shader made before it is deleted before the exception goes on.
unsigned Link(const char* vertex, const char* fragment) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertex);
    GLuint fs = 0;
    try {
        fs = Compile(GL_FRAGMENT_SHADER, fragment);
    } catch (...) {
        glDeleteShader(vs);
        throw;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // OpenGL only marks an attached shader for deletion and frees it together with its program, so
    // both can be let go here whether or not the link succeeded.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof log - 1, nullptr, log);
        glDeleteProgram(program);
        throw std::runtime_error(std::string("shader program does not link: ") + log);
    }
    return program;
}

void SetColor3(int location, const Color& c) { glUniform3f(location, c.r, c.g, c.b); }

}  // namespace

GlSceneRenderer::GlSceneRenderer() {
    lit.id = Link(LitVertex, LitFragment);
    decal.id = Link(DecalVertex, DecalFragment);
    particle.id = Link(ParticleVertexSource, ParticleFragment);
    const char* litNames[] = {"uModel", "uViewProjection", "uInverseScale", "uColor", "uEmission", "uVisibility",
                              "uUnlit", "uLightDirection", "uLightColor", "uAmbientSky", "uAmbientGround",
                              "uCameraPosition"};
    // A uniform that the linker dropped as unused gives -1, a location that the glUniform calls
    // silently ignore.
    for (int i = 0; i < 12; ++i) lit.locations[i] = glGetUniformLocation(lit.id, litNames[i]);
    lit.locations[SFog] = glGetUniformLocation(lit.id, "uFog");
    lit.locations[SFogRange] = glGetUniformLocation(lit.id, "uFogRange");
    decal.locations[SModel] = glGetUniformLocation(decal.id, "uModel");
    decal.locations[SViewProjection] = glGetUniformLocation(decal.id, "uViewProjection");
    decal.locations[SShape] = glGetUniformLocation(decal.id, "uShape");
    decal.locations[SHalf] = glGetUniformLocation(decal.id, "uHalf");
    decal.locations[SRadius] = glGetUniformLocation(decal.id, "uRadius");
    decal.locations[SBand] = glGetUniformLocation(decal.id, "uBand");
    decal.locations[SFanStart] = glGetUniformLocation(decal.id, "uFanStart");
    decal.locations[SColor] = glGetUniformLocation(decal.id, "uColor");
    particle.locations[SViewProjection] = glGetUniformLocation(particle.id, "uViewProjection");
    particle.locations[SRight] = glGetUniformLocation(particle.id, "uRight");
    particle.locations[SUp] = glGetUniformLocation(particle.id, "uUp");

    // The ground quad shared by every decal: -1..1 in x and z, as a strip.
    const float quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glGenVertexArrays(1, &decalVao);
    glGenBuffers(1, &decalVbo);
    glBindVertexArray(decalVao);
    glBindBuffer(GL_ARRAY_BUFFER, decalVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // Two floats per vertex, read by DecalVertex as x and z; the shader supplies y = 0.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);

    glGenVertexArrays(1, &particleVao);
    glGenBuffers(1, &particleVbo);
    glGenBuffers(1, &particleIbo);
    glBindVertexArray(particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
    // The vertex array records this index buffer binding, so DrawParticles only has to bind the
    // array to reach the buffer. The GL_ARRAY_BUFFER binding is not recorded that way and is made
    // again there.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, particleIbo);
    // The locations 0 to 3 below must match the layout numbers in ParticleVertexSource, and the
    // component counts 3, 2, 1 and 4 must match position, corner, size and colour in
    // ParticleVertex.
    const auto stride = static_cast<GLsizei>(sizeof(ParticleVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ParticleVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ParticleVertex, corner)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ParticleVertex, size)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ParticleVertex, color)));
    glBindVertexArray(0);
}

GlSceneRenderer::~GlSceneRenderer() { ReleaseGraphics(); }

// May be called ahead of destruction, while the context still exists; the flag then turns the
// destructor's call into a no-op, so no name is deleted twice.
void GlSceneRenderer::ReleaseGraphics() {
    if (released) return;
    released = true;
    for (auto& m : meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    meshes.clear();
    glDeleteVertexArrays(1, &decalVao);
    glDeleteBuffers(1, &decalVbo);
    glDeleteVertexArrays(1, &particleVao);
    glDeleteBuffers(1, &particleVbo);
    glDeleteBuffers(1, &particleIbo);
    for (Program* p : {&lit, &decal, &particle}) glDeleteProgram(p->id);
}

// Finds the mesh by comparing keys one after another, and builds and uploads it when none matches.
// DrawMeshes finishes with the returned reference before asking for the next mesh, so it does not
// depend on stored entries staying in place when one is added.
const GlSceneRenderer::GpuMesh& GlSceneRenderer::MeshFor(const MeshKey& key) {
    for (const auto& m : meshes)
        if (m.key == key) return m;
    const MeshData data = MeshBuilder::Build(key);
    GpuMesh m;
    m.key = key;
    // The built data is dropped after the upload; the index count is kept because every draw call
    // needs it.
    m.indexCount = static_cast<int>(data.indices.size());
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshData::Vertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    // Bound while the mesh's vertex array is bound, so the array remembers it and drawing needs
    // only the array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(MeshData::Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshData::Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshData::Vertex, normal)));
    // Unbinding keeps a later index buffer bind from changing this mesh's array. It also means
    // that an upload leaves no array bound, so callers bind theirs after MeshFor returns.
    glBindVertexArray(0);
    meshes.push_back(m);
    return meshes.back();
}

// Draws into whichever framebuffer is bound, as no step here binds one. The width and height are
// the viewport in pixels.
void GlSceneRenderer::Render(const DrawList& list, int width, int height) {
    if (released) return;
    glViewport(0, 0, width, height);
    glClearColor(list.clearColor.r, list.clearColor.g, list.clearColor.b, list.clearColor.a);
    // glClear obeys the depth mask: with depth writes off, the old depth values would survive the
    // clear.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Our meshes wind counter-clockwise by the right-hand rule seen from outside; in the
    // engine's left-handed view that shows on screen as clockwise.
    glFrontFace(GL_CW);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);

    // Meshes first uploaded in this frame go before any drawing state is set up.
    for (const auto& item : list.opaque) MeshFor(item.mesh);
    for (const auto& item : list.transparent) MeshFor(item.mesh);

    // Opaque meshes go first and write depth, so the blended items that follow are hidden wherever
    // a nearer solid surface covers them.
    DrawMeshes(list.opaque, list, false);

    glEnable(GL_BLEND);
    // Alpha has its own factors so that it adds up as coverage: 0.5 drawn over 0.5 gives 0.5 + 0.5
    // * 0.5 = 0.75, where the colour factors would give only 0.5. This matters when the picture's
    // own alpha is used later.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Blended items are still tested against the opaque depth but do not write their own, so they
    // cannot cut holes in one another; their drawing order decides what lies on top.
    glDepthMask(GL_FALSE);
    DrawDecals(list);
    DrawMeshes(list.transparent, list, true);
    DrawParticles(list);

    // Depth writing, blending, culling, the vertex array and the program go back to OpenGL's
    // defaults; the depth test, viewport, blend function and clockwise front face stay as set
    // above.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(0);
    glUseProgram(0);
}

// Sets the values shared by the whole frame once, then the per-mesh ones before each draw. The
// flag only adds the inner-face draw; blending and depth writing must already be set by Render.
void GlSceneRenderer::DrawMeshes(const std::vector<DrawList::Mesh>& items, const DrawList& list, bool transparent) {
    if (items.empty()) return;
    const int* loc = lit.locations;
    glUseProgram(lit.id);
    // GL_FALSE passes the sixteen floats on without transposing, so they must lie in column order.
    glUniformMatrix4fv(loc[SViewProjection], 1, GL_FALSE, list.viewProjection.m);
    glUniform3f(loc[SLightDirection], list.lightDirection.x, list.lightDirection.y, list.lightDirection.z);
    SetColor3(loc[SLightColor], list.lightColor);
    SetColor3(loc[SAmbientSky], list.ambientSky);
    SetColor3(loc[SAmbientGround], list.ambientGround);
    glUniform3f(loc[SCameraPosition], list.cameraPosition.x, list.cameraPosition.y, list.cameraPosition.z);
    glUniform4f(loc[SFog], list.clearColor.r, list.clearColor.g, list.clearColor.b, 1.0f);
    // Distances of 35 and 120 put the fog at half strength at 77.5. It is mixed in after the
    // emission, so glowing surfaces fade too.
    glUniform2f(loc[SFogRange], list.fogStart, list.fogEnd);
    for (const auto& item : items) {
        const GpuMesh& mesh = MeshFor(item.mesh);
        glBindVertexArray(mesh.vao);
        glUniformMatrix4fv(loc[SModel], 1, GL_FALSE, item.model.m);
        // The vertex shader multiplies this in twice: on an axis scaled by 2, the model's 2 times
        // 1/4 leaves the 1/2 that a normal needs to stay perpendicular to its surface.
        glUniform3f(loc[SInverseScale], item.inverseScale.x, item.inverseScale.y, item.inverseScale.z);
        glUniform4f(loc[SColor], item.color.r, item.color.g, item.color.b, item.color.a);
        SetColor3(loc[SEmission], item.emission);
        // Multiplied into the colour's alpha, so 0.5 on a colour of alpha 0.5 gives 0.25. It shows
        // through only in the transparent pass, where blending is on.
        glUniform1f(loc[SVisibility], item.visibility);
        glUniform1i(loc[SUnlit], item.unlit ? 1 : 0);
        if (transparent) {
            // Inner faces first, then outer ones: a see-through solid shows its far side
            // behind its near side.
            glCullFace(GL_FRONT);
            glDrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr);
            glCullFace(GL_BACK);
        }
        // The only draw for an opaque mesh, and the outer faces for a transparent one.
        glDrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr);
    }
}

void GlSceneRenderer::DrawDecals(const DrawList& list) {
    if (list.decals.empty()) return;
    const int* loc = decal.locations;
    // A flat quad has no inside to hide, so it is drawn whichever way its model turns it.
    glDisable(GL_CULL_FACE);
    glUseProgram(decal.id);
    glUniformMatrix4fv(loc[SViewProjection], 1, GL_FALSE, list.viewProjection.m);
    glBindVertexArray(decalVao);
    for (const auto& d : list.decals) {
        glUniformMatrix4fv(loc[SModel], 1, GL_FALSE, d.model.m);
        // The shader compares plain numbers, so the order of DecalShape must stay Ring 0, AimFan
        // 1, Circle 2, Shadow 3, Outside 4.
        glUniform1i(loc[SShape], static_cast<int>(d.shape));
        // For rings and circles the ratio of the two squeezes the shape into an ellipse: half
        // extents 2 and 4 give 0.5, so x distances count double and the radius is measured along
        // the length.
        glUniform2f(loc[SHalf], d.halfWidth, d.halfLength);
        glUniform1f(loc[SRadius], d.radius);
        // A ring's band lies inside its radius: radius 4 and band 1 cover distances 3 to 4.
        glUniform1f(loc[SBand], d.band);
        // A fraction of the full length, counted from the near edge: half length 5 and 0.2 put the
        // fan's apex at -3, leaving a reach of 8.
        glUniform1f(loc[SFanStart], d.fanStart);
        glUniform4f(loc[SColor], d.color.r, d.color.g, d.color.b, d.color.a);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    // The transparent meshes drawn next pick their inner and outer faces with glCullFace, which
    // has no effect while culling is off.
    glEnable(GL_CULL_FACE);
}

// Gathers the particles of all bursts into one vertex upload, then draws each burst as its own
// range of it, because the blend function can differ from burst to burst.
void GlSceneRenderer::DrawParticles(const DrawList& list) {
    if (list.particleCount == 0) return;
    particleVertices.clear();
    if (particleVertices.capacity() < list.particleCount * 4) particleVertices.reserve(list.particleCount * 4);
    static constexpr float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const ParticleBurst* burst : list.particles) {
        for (const auto& p : burst->Particles()) {
            const Color c = burst->ColorOf(p);
            const float size = burst->SizeOf(p);
            for (const auto& corner : corners)
                particleVertices.push_back({{p.position.x, p.position.y, p.position.z}, {corner[0], corner[1]}, size,
                                            {c.r, c.g, c.b, c.a}});
        }
    }
    const size_t quads = particleVertices.size() / 4;
    glBindVertexArray(particleVao);
    if (quads > particleCapacity) {
        // Grows to at least twice the old capacity, so a slowly rising count does not reallocate
        // every frame: from 100 quads, a need for 120 gives 200 and a need for 300 gives 300.
        particleCapacity = std::max<size_t>(quads, particleCapacity * 2);
        std::vector<uint32_t> indices;
        indices.reserve(particleCapacity * 6);
        for (uint32_t q = 0; q < particleCapacity; ++q) {
            const uint32_t b = q * 4;
            // Two triangles share the diagonal b to b + 2: quad 1 uses vertices 4, 5, 6 and 4, 6,
            // 7. The pattern does not depend on the particles, so it is written only when the
            // capacity grows.
            indices.insert(indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
        }
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
        // Null data reserves the storage without filling it; its size must keep pace with the
        // index buffer, which can address this many quads.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleCapacity * 4 * sizeof(ParticleVertex)), nullptr,
                     GL_STREAM_DRAW);
    }
    // Bound here as well because the growth branch, which also binds it, is usually skipped once
    // the capacity is large enough.
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(particleVertices.size() * sizeof(ParticleVertex)),
                    particleVertices.data());
    glDisable(GL_CULL_FACE);
    glUseProgram(particle.id);
    glUniformMatrix4fv(particle.locations[SViewProjection], 1, GL_FALSE, list.viewProjection.m);
    glUniform3f(particle.locations[SRight], list.cameraRight.x, list.cameraRight.y, list.cameraRight.z);
    glUniform3f(particle.locations[SUp], list.cameraUp.x, list.cameraUp.y, list.cameraUp.z);
    // Counts the quads of the bursts already drawn. This lines up with the vertices only if both
    // loops visit the bursts in the same order and AliveCount equals the number of particles that
    // Particles() gave above.
    size_t first = 0;
    for (const ParticleBurst* burst : list.particles) {
        const size_t count = burst->AliveCount();
        // Additive particles leave the background at full strength and add to it, so overlaps grow
        // brighter; the others cover it in proportion to their alpha.
        if (burst->Additive)
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        else
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // With an index buffer bound the last argument is a byte offset, not a pointer: after a
        // burst of 10 particles the next starts at index 60, byte 240.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(first * 6 * sizeof(uint32_t)));
        first += count;
    }
    // The last burst may have been additive, so the normal blend function is set again.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_CULL_FACE);
}

}  // namespace Engine
