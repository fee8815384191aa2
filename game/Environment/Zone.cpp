#include "Environment/Zone.h"

#include <cmath>

#include "Character/Character.h"
#include "Room/Room.h"
#include "Room/RoomManager.h"
#include "engine/core/Runtime.h"
#include "engine/math/Mathf.h"
#include "engine/render/GroundProjector.h"

namespace Development::Environment {

void Zone::VisitFields(Engine::FieldVisitor& v) {
    v("DamageType", damageType);
    v("TickTime", TickTime);
    v("OutsideTint", OutsideTint);
}

void Zone::Awake() {
    roomManager = Engine::Ref<Room::RoomManager>(GetRuntime().FindObjectOfType<Room::RoomManager>());
    ring = Engine::Ref<Engine::GroundProjector>(GetComponent<Engine::GroundProjector>());
    ApplyRadius();
    SetVisible(false);
}

void Zone::SetRadius(float value) {
    radius = value > 0.0f ? value : 0.0f;
    ApplyRadius();
}

// The ring's outer edge is ShapeRadius x Size and the tint's hole likewise: both are derived
// from the radius, never the other way round.
void Zone::ApplyRadius() {
    if (Engine::GroundProjector* r = ring.Get()) {
        if (!(r->ShapeRadius > 0.0f)) r->ShapeRadius = 1.0f;
        r->Size = radius / r->ShapeRadius;
    }
    if (Engine::GroundProjector* tint = OutsideTint.Get(); tint && tint->Size > 0.0f)
        tint->ShapeRadius = radius / tint->Size;
}

void Zone::SetVisible(bool visible) {
    if (Engine::GroundProjector* r = ring.Get()) r->SetEnabled(visible);
    if (Engine::GroundProjector* tint = OutsideTint.Get()) tint->SetEnabled(visible);
}

bool Zone::IsVisible() const {
    const Engine::GroundProjector* r = ring.Get();
    return r && r->Enabled();
}

bool Zone::Hurts(Engine::Vector3 position) const {
    const Engine::Vector3 centre = Host().Position();
    const float dx = position.x - centre.x, dz = position.z - centre.z;
    const float d = std::sqrt(dx * dx + dz * dz);
    return radius < d + EdgeMargin;
}

void Zone::Update() {
    if (!IsActive) return;
    if (tickTimer <= 0.0f) {
        tickTimer = TickTime;
        DamagePass();
    }
    tickTimer -= GetRuntime().GetTime().DeltaTime();
}

void Zone::DamagePass() {
    Room::RoomManager* rooms = roomManager.Get();
    if (!rooms) return;
    Room::Room* room = rooms->CurrentRoom();
    // Index by index: a death may add listeners but never characters; the list itself stays.
    for (size_t i = 0; i < rooms->Characters.size(); ++i) {
        // Once the match is finished the zone only draws: it must not kill the winner.
        if (room && room->IsMatchFinished) return;
        Character::Character* c = rooms->Characters[i].Get();
        if (!c || c->IsDead) continue;
        if (Hurts(c->Host().Position())) c->TakeDamage(this);
    }
}

void Zone::BeginShrink(const Zone& another, float speed) {
    shrinkStartRadius = radius;
    shrinkTargetRadius = another.Radius();
    shrinkTargetPosition = another.Host().Position();
    shrinkSpeed = speed;
    IsShrinking = true;
}

bool Zone::ShrinkStep() {
    if (!(radius > shrinkTargetRadius)) {
        IsShrinking = false;
        return false;
    }
    // Each frame takes speed x (start - target) x frame time off the radius, so the radius
    // falls linearly and the centre arrives with it. A speed of 0 or less would never arrive:
    // it lands at once.
    const float dt = GetRuntime().GetTime().DeltaTime();
    const float t = shrinkSpeed > 0.0f
                        ? Engine::Mathf::Clamp01(dt * shrinkSpeed * (shrinkStartRadius - shrinkTargetRadius) /
                                                 (radius - shrinkTargetRadius))
                        : 1.0f;
    if (t >= 1.0f) {
        SetRadius(shrinkTargetRadius);
        Host().SetPosition(shrinkTargetPosition);
    } else {
        SetRadius(Engine::Mathf::LerpUnclamped(radius, shrinkTargetRadius, t));
        Host().SetPosition(Engine::Vector3::Lerp(Host().Position(), shrinkTargetPosition, t));
    }
    return true;
}

Engine::Routine Zone::Shrink(Zone& another, float speed) {
    const Engine::Ref<Zone> self(this);
    BeginShrink(another, speed);
    while (self && ShrinkStep()) co_await Engine::NextFrame();
}

THICKET_COMPONENT(Zone)

}  // namespace Development::Environment
