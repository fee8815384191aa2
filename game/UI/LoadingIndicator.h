#pragma once
#include "engine/core/SceneObject.h"

namespace Development::UI {

// The spinner of the loading overlay: turns about its own forward axis by Speed degrees every
// frame (per frame, not per second, so it keeps turning while a stalled load holds the clock).
class LoadingIndicator : public Engine::Component {
public:
    float Speed = 6;  // degrees per frame, clockwise on screen

    void VisitFields(Engine::FieldVisitor& v) override { v("Speed", Speed); }
    void Update() override;
};

}  // namespace Development::UI
