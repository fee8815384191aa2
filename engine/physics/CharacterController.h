#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/CollisionFlags.h"

namespace Engine {

class IControllerColliderHitHandler;

// The character mover: an upright capsule that moves only when told to, sliding along what it
// meets. Move(displacement) sweeps the capsule through the world (static colliders, kinematic
// and dynamic bodies, other movers; never triggers), stops short of each surface by SkinWidth and
// slides along it, climbs ledges up to StepOffset high, and honours the layer matrix and ignored
// pairs. Gravity is the caller's business: push down to stay grounded.
//
// After the move, every component on this object that implements IControllerColliderHitHandler
// hears OnControllerColliderHit once per collider touched during the move.
//
// As a collider it blocks dynamic bodies, enters triggers and is found by ray casts; dynamic
// bodies bounce off it as off a moving wall.
//
// Data-file fields: "Center", "Radius", "Height", "SkinWidth", "StepOffset", "SlopeLimit"
// (degrees), "MinMoveDistance", plus those of Collider.
class CharacterController : public Collider {
public:
    Vector3 Center() const { return center; }
    void SetCenter(Vector3 value);
    float Radius() const { return radius; }
    void SetRadius(float value);
    float Height() const { return height; }
    void SetHeight(float value);
    float SkinWidth() const { return skinWidth; }
    void SetSkinWidth(float value) { skinWidth = value < 0 ? 0 : value; }
    float StepOffset() const { return stepOffset; }
    void SetStepOffset(float value) { stepOffset = value < 0 ? 0 : value; }
    float SlopeLimit() const { return slopeLimit; }
    void SetSlopeLimit(float degrees) { slopeLimit = degrees; }
    float MinMoveDistance() const { return minMoveDistance; }
    void SetMinMoveDistance(float value) { minMoveDistance = value < 0 ? 0 : value; }

    // Moves by `displacement` (world units) as far as the world allows; returns where it touched.
    // A disabled or inactive mover does not move. With no physics world it moves freely.
    CollisionFlags Move(Vector3 displacement);
    // The displacement actually made by the last move over that frame's (scaled) duration.
    Vector3 Velocity() const { return velocity; }
    // The last move touched ground below (a surface no steeper than SlopeLimit).
    bool IsGrounded() const { return HasFlag(lastFlags, CollisionFlags::Below); }
    CollisionFlags LastCollisionFlags() const { return lastFlags; }

    ColliderShape LocalShape() const override;
    void VisitFields(FieldVisitor& v) override;

    // At most this many distinct colliders are reported per move.
    static constexpr int MaxHitsPerMove = 8;

    // One touched collider, as gathered during a move (for the engine).
    struct HitRecord {
        Collider* collider = nullptr;
        Vector3 point, normal, moveDirection;
        float moveLength = 0;
    };

private:
    void DeliverHits(int count);
    // The hit handler among the host's components at `index`, or null; kept per component
    // index and rebuilt only when the host's component list changes, so a hit costs no casts.
    IControllerColliderHitHandler* HandlerAt(size_t index);

    std::vector<IControllerColliderHitHandler*> handlers;
    uint32_t handlersVersion = 0;
    bool handlersBuilt = false;
    int handlerCount = 0;

    Vector3 center;
    float radius = 0.5f;
    float height = 2.0f;
    float skinWidth = 0.03f;
    float stepOffset = 0.3f;
    float slopeLimit = 45.0f;
    float minMoveDistance = 0.0f;
    Vector3 velocity;
    CollisionFlags lastFlags = CollisionFlags::None;
    std::array<HitRecord, MaxHitsPerMove> hits{};
};

}  // namespace Engine
