#pragma once
#include "engine/core/SceneObject.h"

namespace Engine {
class RectTransform;
}

namespace Development::UI {

// A marker that pulses: startDelay seconds after it is enabled it jumps to IncreaseValue canvas
// units (width and height) and shrinks to nothing within a second, over and over.
class PingPongScale : public Engine::Component {
public:
    float startDelay = 0;    // scaled seconds
    int IncreaseValue = 40;  // the largest size, canvas units

    void VisitFields(Engine::FieldVisitor& v) override {
        v("startDelay", startDelay);
        v("IncreaseValue", IncreaseValue);
    }
    void Awake() override;
    void OnEnable() override;
    void Update() override;

    float Size() const { return scale; }
    bool Started() const { return startFlag; }

private:
    Engine::Routine StartAfterDelay();

    float scale = 0;
    Engine::Ref<Engine::RectTransform> rect;
    bool startFlag = false;
    float t = 0;  // 1 down to 0 over each pulse
};

}  // namespace Development::UI
