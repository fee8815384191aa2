#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

namespace Engine {

// A burst of particles thrown out of its object at once (a muzzle flash, an impact, a pickup
// sparkle), simulated on the CPU every frame in world space and drawn as soft camera-facing
// quads. Particles leave along the object's forward direction within SpreadAngle degrees of it
// (180: in every direction), slow down with Drag, fall with Gravity, shrink to EndSize x Size
// and fade from Color to EndColor over their Lifetime (seconds of scaled time).
//
// Play() emits Count particles (restarting a running burst); on a burst that is switched off it
// waits and emits when the burst is switched on. IsPlaying() stays true until the last particle
// has died, or for good with Loop, which emits a new burst whenever one has died out. Stop()
// removes every particle at once (and cancels a waiting Play); switching off stops too. Randomness comes from the burst's own generator, so
// effects never disturb the game's seeded draws. A burst that is not playing takes no part in
// the frame; where the picture sleeps (Presentation) nothing plays and nothing is drawn.
class ParticleBurst : public Component {
public:
    struct Particle {
        Vector3 position;
        Vector3 velocity;
        float age = 0;
        float lifetime = 1;
        float size = 1;
    };

    int Count = 12;
    float Lifetime = 0.5f;
    float Speed = 3.0f;
    float SpeedVariation = 0.5f;  // fraction of Speed, drawn per particle
    float Size = 0.25f;
    float EndSize = 0.3f;         // fraction of Size at the end of life
    float SpreadAngle = 180.0f;
    float Gravity = 0.0f;         // world units per second squared, downward
    float Drag = 2.0f;            // per second
    ::Engine::Color Color{1.0f, 0.85f, 0.4f, 1};
    ::Engine::Color EndColor{1.0f, 0.4f, 0.1f, 0};
    bool Additive = true;
    bool Loop = false;
    bool PlayOnEnable = false;

    void Play();
    void Stop();
    bool IsPlaying() const { return playing; }
    size_t AliveCount() const { return particles.size(); }
    const std::vector<Particle>& Particles() const { return particles; }
    // Colour and size of a live particle at its age.
    ::Engine::Color ColorOf(const Particle& p) const;
    float SizeOf(const Particle& p) const;

    void VisitFields(FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    friend class Renderer;
    void Emit();
    float NextUnit();  // uniform in [0, 1)

    std::vector<Particle> particles;
    uint64_t randomState = 0x9E3779B97F4A7C15ull;
    bool playing = false;
    bool playPending = false;  // Play() while switched off: start when switched on
    int registryIndex = -1;
};

}  // namespace Engine
