#pragma once
#include "engine/core/SceneObject.h"

namespace Development::Environment {

// Deactivates its object a set time after every activation: pooled effects hand themselves back.
class DeactivateAfter : public Engine::Component {
public:
    float Seconds = 1;

    void VisitFields(Engine::FieldVisitor& v) override { v("Seconds", Seconds); }
    void OnEnable() override;

private:
    Engine::Routine Countdown();
};

}  // namespace Development::Environment
