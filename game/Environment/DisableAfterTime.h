#pragma once
#include "engine/core/SceneObject.h"

namespace Development::Environment {

// Switches its object off a set time after every activation: pooled effects hand themselves back.
class DisableAfterTime : public Engine::Component {
public:
    float Time = 1;  // seconds of scaled time

    // The routine that waits `time` seconds and then switches the object off.
    Engine::Routine Disable(float time);

    void VisitFields(Engine::FieldVisitor& v) override { v("Time", Time); }
    void OnEnable() override;
};

}  // namespace Development::Environment
