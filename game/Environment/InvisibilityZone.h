#pragma once
#include "engine/core/SceneObject.h"

namespace Development::Environment {

// A trigger volume laid over tall grass: whatever enters it with an Invisibility is counted in,
// and out again when it leaves.
class InvisibilityZone : public Engine::Component {
public:
    void OnTriggerEnter(Engine::Collider& other) override;
    void OnTriggerExit(Engine::Collider& other) override;
};

}  // namespace Development::Environment
