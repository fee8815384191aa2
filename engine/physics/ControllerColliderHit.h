#pragma once
#include "engine/math/Vector3.h"

namespace Engine {

class CharacterController;
class Collider;
class Rigidbody;
class SceneObject;

// One collider that the character mover touched during a move. The pointers are valid for the
// duration of the callback.
struct ControllerColliderHit {
    CharacterController* controller = nullptr;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;      // the touched collider's body, or null
    SceneObject* sceneObject = nullptr;  // the touched collider's object
    Vector3 point;                       // contact point, world space
    Vector3 normal;                      // surface normal of the touched collider, unit length
    Vector3 moveDirection;               // unit direction of the motion that met it
    float moveLength = 0;                // how far that motion was meant to go, world units
};

}  // namespace Engine
