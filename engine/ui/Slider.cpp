/*
 * Turns pointer positions into a number kept within a range, and that number into anchors. Presses
 * and drags pass through SetFromPointer as a 0..1 fraction and end in Set, which clamps, stores
 * and notifies. UpdateVisuals goes the other way at layout, so a new value moves the fill and
 * handle only then.
 */
#include "engine/ui/Slider.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/math/Mathf.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

void Slider::VisitFields(FieldVisitor& v) {
    v("FillRect", FillRect);
    v("HandleRect", HandleRect);
    v("Direction", Direction);
    v("Interactable", Interactable);
    v("WholeNumbers", WholeNumbers);
    v("MinValue", minValue);
    v("MaxValue", maxValue);
    v("Value", value);
}

// Assigns directly instead of going through Set, so this clamp raises no OnValueChanged.
void Slider::Awake() {
    // A data file may give the fields in any order; the value is clamped once they are all in.
    value = Clamp(value);
}

float Slider::Clamp(float v) const {
    if (!std::isfinite(v)) v = minValue;
    // The bounds may be reversed: 10 and 0 still clamp to 0..10.
    const float lo = std::fmin(minValue, maxValue), hi = std::fmax(minValue, maxValue);
    v = Mathf::Clamp(v, lo, hi);
    if (WholeNumbers) v = std::nearbyint(v);
    return v;
}

void Slider::Set(float v, bool notify) {
    const float next = Clamp(v);
    // Compared after clamping, so pushing further past an end already reached raises no event.
    if (next == value) return;
    value = next;
    if (notify) OnValueChanged.Invoke(value);
}

void Slider::SetMinValue(float v) {
    if (!std::isfinite(v)) return;
    minValue = v;
    // Fits the stored value to the new range: raising the minimum to 0.4 moves a value of 0.2 to
    // 0.4 and notifies.
    Set(value, true);
}

void Slider::SetMaxValue(float v) {
    if (!std::isfinite(v)) return;
    maxValue = v;
    Set(value, true);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

float Slider::NormalizedValue() const {
    if (minValue == maxValue) return 0.0f;
    return Mathf::InverseLerp(minValue, maxValue, value);
}

void Slider::SetNormalizedValue(float t) { SetValue(Mathf::LerpUnclamped(minValue, maxValue, Mathf::Clamp01(t))); }

void Slider::UpdateVisuals() {
    const float t = NormalizedValue();
    const bool vertical = Direction == SliderDirection::BottomToTop || Direction == SliderDirection::TopToBottom;
    const bool reversed = Direction == SliderDirection::RightToLeft || Direction == SliderDirection::TopToBottom;
    const int axis = vertical ? 1 : 0;
    auto set = [axis](Vector2& v, float x) { (axis == 0 ? v.x : v.y) = x; };
    if (RectTransform* fill = FillRect.Get()) {
        Vector2 lo{0, 0}, hi{1, 1};
        // Only the sliding axis changes; the other stays 0..1. At t = 0.25 the fill spans 0..0.25,
        // or 0.75..1 when reversed.
        if (reversed) set(lo, 1.0f - t); else set(hi, t);
        fill->AnchorMin = lo;
        fill->AnchorMax = hi;
    }
    if (RectTransform* handle = HandleRect.Get()) {
        Vector2 lo{0, 0}, hi{1, 1};
        const float at = reversed ? 1.0f - t : t;
        set(lo, at);
        set(hi, at);
        handle->AnchorMin = lo;
        handle->AnchorMax = hi;
    }
}

void Slider::SetFromPointer(const PointerEventData& eventData) {
    if (!Interactable) return;
    const RectTransform* rect = Host().GetComponent<RectTransform>();
    if (!rect) return;
    // Window pixels, like the pointer: with x = 100 and width 200, a pointer at 150 gives 0.25
    // left to right, 0.75 right to left.
    const Rect& r = rect->ScreenRect();
    float t = 0.0f;
    switch (Direction) {
        case SliderDirection::LeftToRight: t = r.width > 0 ? (eventData.Position.x - r.x) / r.width : 0; break;
        case SliderDirection::RightToLeft: t = r.width > 0 ? (r.XMax() - eventData.Position.x) / r.width : 0; break;
        // Screen y points down.
        case SliderDirection::BottomToTop: t = r.height > 0 ? (r.YMax() - eventData.Position.y) / r.height : 0; break;
        case SliderDirection::TopToBottom: t = r.height > 0 ? (eventData.Position.y - r.y) / r.height : 0; break;
    }
    // A drag past either end gives t outside 0..1, which SetNormalizedValue clamps.
    SetNormalizedValue(t);
}

void Slider::OnPointerDown(const PointerEventData& eventData) { SetFromPointer(eventData); }
void Slider::OnDrag(const PointerEventData& eventData) { SetFromPointer(eventData); }

THICKET_COMPONENT(Slider)

}  // namespace Engine
