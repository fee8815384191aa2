/*
 * Eases a rect between its size at Start and ScaleFactor times that size, depending on whether the
 * hold handler on the same object reports a hold.
 */
#include "UI/PointerHoldZoom.h"

#include <algorithm>

#include "Character/PointerHoldHandler.h"
#include "engine/core/Runtime.h"
#include "engine/ui/RectTransform.h"

namespace Development::UI {

void PointerHoldZoom::Start() {
    rect = Engine::Ref<Engine::RectTransform>(GetComponent<Engine::RectTransform>());
    pointerHoldHandler = Engine::Ref<Character::PointerHoldHandler>(GetComponent<Character::PointerHoldHandler>());
    if (const Engine::RectTransform* r = rect.Get()) {
        // Read once: Update works from this resting size, so the shrink never compounds.
        rectSizeX = scaleX = r->SizeDelta.x;
        rectSizeY = scaleY = r->SizeDelta.y;
    }
}

void PointerHoldZoom::Update() {
    Engine::RectTransform* r = rect.Get();
    if (!r) return;
    const bool holding = pointerHoldHandler && pointerHoldHandler->IsHolding;
    // With 0.02 s frames the step is 0.2, so t needs five frames from 0 to 1.
    const float step = 10.0f * GetRuntime().GetTime().DeltaTime();
    t = std::clamp(holding ? t + step : t - step, 0.0f, 1.0f);
    scaleX = rectSizeX + (rectSizeX * ScaleFactor - rectSizeX) * t;
    scaleY = rectSizeY + (rectSizeY * ScaleFactor - rectSizeY) * t;
    r->SizeDelta = {scaleX, scaleY};
}

THICKET_COMPONENT(PointerHoldZoom)

}  // namespace Development::UI
