#pragma once
#include "engine/core/SceneObject.h"
#include "engine/ui/IPointerDownHandler.h"
#include "engine/ui/IPointerUpHandler.h"

namespace Development::Character {

// Whether a pointer holds the widget it sits on (the fire button): a finger, the mouse, or the
// keyboard and gamepad through the UI's simulated press.
class PointerHoldHandler : public Engine::Component, public Engine::IPointerDownHandler, public Engine::IPointerUpHandler {
public:
    bool IsHolding = false;

    void OnEnable() override { IsHolding = false; }
    void OnPointerDown(const Engine::PointerEventData&) override { IsHolding = true; }
    void OnPointerUp(const Engine::PointerEventData&) override { IsHolding = false; }
};

}  // namespace Development::Character
