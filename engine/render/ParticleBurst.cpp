#include "engine/render/ParticleBurst.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Presentation.h"
#include "engine/render/Renderer.h"

namespace Engine {

namespace {
// Keeps a data-file typo (a million particles) from eating the frame.
constexpr int MaxParticlesPerBurst = 2048;
}  // namespace

float ParticleBurst::NextUnit() {
    // xorshift64*: tiny, fast and good enough for where sparks fly.
    randomState ^= randomState >> 12;
    randomState ^= randomState << 25;
    randomState ^= randomState >> 27;
    const uint64_t r = randomState * 0x2545F4914F6CDD1Dull;
    return static_cast<float>(r >> 40) / static_cast<float>(1ull << 24);
}

void ParticleBurst::Emit() {
    // Nobody sees sparks where the picture sleeps.
    if (Presentation::IsAsleep(GetRuntime())) {
        Stop();
        return;
    }
    const int count = std::clamp(Count, 0, MaxParticlesPerBurst);
    particles.resize(static_cast<size_t>(count));
    const SceneObject& host = Host();
    const Vector3 origin = host.Position();
    const Quaternion rotation = host.Rotation();
    const float spread = Mathf::Clamp(SpreadAngle, 0.0f, 180.0f) * Mathf::Deg2Rad;
    const float cosSpread = std::cos(spread);
    const float life = Lifetime > 0.0f ? Lifetime : 0.0f;
    for (auto& p : particles) {
        // Uniform over the spherical cap of half-angle `spread` around forward (+z).
        const float z = 1.0f - NextUnit() * (1.0f - cosSpread);
        const float phi = 2.0f * Mathf::PI * NextUnit();
        const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
        const Vector3 local{r * std::cos(phi), r * std::sin(phi), z};
        const float speed = Speed * (1.0f + SpeedVariation * (NextUnit() * 2.0f - 1.0f));
        p.position = origin;
        p.velocity = rotation * local * speed;
        p.age = 0;
        p.lifetime = life * (0.75f + 0.25f * NextUnit());
        p.size = Size * (0.8f + 0.4f * NextUnit());
    }
    playing = !particles.empty() && life > 0.0f;
    if (!playing) particles.clear();
    SetUpdatesAsleep(!playing);
}

void ParticleBurst::Play() {
    // Effects are often started just before their object is switched on (a pooled projectile
    // is set up, then activated): the burst then starts with the object.
    if (!IsActiveAndEnabled()) {
        playPending = true;
        return;
    }
    Emit();
}

void ParticleBurst::Stop() {
    particles.clear();
    playing = false;
    playPending = false;
    SetUpdatesAsleep(true);
}

Color ParticleBurst::ColorOf(const Particle& p) const {
    return ::Engine::Color::Lerp(Color, EndColor, p.lifetime > 0.0f ? p.age / p.lifetime : 1.0f);
}

float ParticleBurst::SizeOf(const Particle& p) const {
    const float t = p.lifetime > 0.0f ? Mathf::Clamp01(p.age / p.lifetime) : 1.0f;
    return p.size * Mathf::LerpUnclamped(1.0f, EndSize, t);
}

void ParticleBurst::Update() {
    if (!playing) return;
    const float dt = GetRuntime().GetTime().DeltaTime();
    const float damping = Drag > 0.0f ? std::exp(-Drag * dt) : 1.0f;
    const Vector3 fall{0, -Gravity * dt, 0};
    for (auto& p : particles) {
        p.age += dt;
        p.velocity = p.velocity * damping + fall;
        p.position += p.velocity * dt;
    }
    std::erase_if(particles, [](const Particle& p) { return p.age >= p.lifetime; });
    if (particles.empty()) {
        if (Loop) {
            Emit();
        } else {
            playing = false;
            SetUpdatesAsleep(true);
        }
    }
}

void ParticleBurst::VisitFields(FieldVisitor& v) {
    v("Count", Count);
    v("Lifetime", Lifetime);
    v("Speed", Speed);
    v("SpeedVariation", SpeedVariation);
    v("Size", Size);
    v("EndSize", EndSize);
    v("SpreadAngle", SpreadAngle);
    v("Gravity", Gravity);
    v("Drag", Drag);
    v("Color", Color);
    v("EndColor", EndColor);
    v("Additive", Additive);
    v("Loop", Loop);
    v("PlayOnEnable", PlayOnEnable);
}

void ParticleBurst::Awake() {
    // Each burst scatters differently, and the same way in every run.
    randomState ^= (InstanceId() + 1) * 0xBF58476D1CE4E5B9ull;
    if (randomState == 0) randomState = 1;
    // Out of the frame until something plays.
    SetUpdatesAsleep(!playing);
}

void ParticleBurst::OnEnable() {
    if (auto* renderer = GetRuntime().GetSystem<Renderer>()) renderer->Register(*this);
    if (PlayOnEnable || playPending) Emit();
    playPending = false;
}

void ParticleBurst::OnDisable() {
    Stop();
    if (auto* renderer = GetRuntime().GetSystem<Renderer>()) renderer->Unregister(*this);
}

THICKET_COMPONENT(ParticleBurst)

}  // namespace Engine
