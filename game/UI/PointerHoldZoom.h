#pragma once
#include "engine/core/SceneObject.h"

namespace Engine {
class RectTransform;
}
namespace Development::Character {
class PointerHoldHandler;
}

namespace Development::UI {

// Shrinks a held on-screen button a little: toward ScaleFactor of its size within 0.1 s of
// holding, and back as fast once let go.
class PointerHoldZoom : public Engine::Component {
public:
    float ScaleFactor = 0.9f;

    void VisitFields(Engine::FieldVisitor& v) override { v("ScaleFactor", ScaleFactor); }
    void Start() override;
    void Update() override;

private:
    float t = 0;  // 0 at rest, 1 fully shrunk
    float scaleX = 0, scaleY = 0;
    Engine::Ref<Engine::RectTransform> rect;
    float rectSizeX = 0, rectSizeY = 0;
    Engine::Ref<Character::PointerHoldHandler> pointerHoldHandler;
};

}  // namespace Development::UI
