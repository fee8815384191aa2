#pragma once
#include "Interface/IDamageable.h"
#include "engine/core/SceneObject.h"

namespace Engine {
class GroundProjector;
}
namespace Development::Room {
class RoomManager;
}

namespace Development::Environment {

// One circle of the Battle Royale zone, drawn as a band on the ground with a tint beyond it.
// While active it hurts, every TickTime seconds, each character outside it or within
// EdgeMargin of its edge. It is not owned by anybody: a death by the zone credits no kill.
class Zone : public Engine::Component, public Interface::IDamageable {
public:
    // World units inside the edge that still hurt.
    static constexpr float EdgeMargin = 0.3f;

    int BaseDamage = 0;   // per tick, set from the zone manager's ZoneDamage
    float TickTime = 1;   // seconds between two damage ticks
    bool IsActive = false;
    bool IsShrinking = false;
    // Optional: the projector that tints the ground beyond the edge, a child of the zone.
    Engine::Ref<Engine::GroundProjector> OutsideTint;

    // World units. The drawn ring follows it exactly.
    float Radius() const { return radius; }
    void SetRadius(float value);
    // The ring and the tint on or off.
    void SetVisible(bool visible);
    bool IsVisible() const;
    // True when a character standing here takes the zone's damage (heights ignored).
    bool Hurts(Engine::Vector3 position) const;
    // Shrinks and slides onto `another` at `speed` (a fraction of the whole distance per second);
    // the routine ends when the radius has reached the other's.
    Engine::Routine Shrink(Zone& another, float speed);
    // The same shrink one frame at a time, for a routine that runs it inline: BeginShrink, then
    // ShrinkStep once a frame while it returns true.
    void BeginShrink(const Zone& another, float speed);
    bool ShrinkStep();

    // IDamageable
    int GetBaseDamage() const override { return BaseDamage; }
    void SetBaseDamage(int value) override { BaseDamage = value; }
    int GetDamage() override { return BaseDamage; }
    Weapons::DamageType GetDamageType() const override { return damageType; }
    void SetDamageType(Weapons::DamageType value) override { damageType = value; }

    void VisitFields(Engine::FieldVisitor& v) override;
    void Awake() override;
    void Update() override;

private:
    void ApplyRadius();
    void DamagePass();

    float radius = 0;
    float tickTimer = 0;
    // The running shrink: where it started and where it goes.
    float shrinkStartRadius = 0, shrinkTargetRadius = 0, shrinkSpeed = 0;
    Engine::Vector3 shrinkTargetPosition;
    Weapons::DamageType damageType = Weapons::DamageType::Simple;
    Engine::Ref<Engine::GroundProjector> ring;
    Engine::Ref<Room::RoomManager> roomManager;
};

}  // namespace Development::Environment
