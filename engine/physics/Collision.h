#pragma once
#include "engine/math/Vector3.h"

namespace Engine {

class Collider;
class Rigidbody;
class SceneObject;

// What a component's OnCollisionEnter learns about a new contact, seen from its own object.
// The pointers are valid for the duration of the call.
struct Collision {
    Collider* collider = nullptr;       // the other collider
    Rigidbody* rigidbody = nullptr;     // the other collider's body, or null for a static collider
    SceneObject* sceneObject = nullptr;  // the other collider's object
    Vector3 point;                      // the first contact, world space
    Vector3 normal;                     // unit length, from the other collider toward this one
    Vector3 relativeVelocity;           // this body's velocity minus the other's, just before contact
};

}  // namespace Engine
