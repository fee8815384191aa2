#pragma once
#include <array>
#include <utility>

#include "engine/ui/UiBehaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/IDragHandler.h"
#include "engine/ui/IPointerDownHandler.h"
#include "engine/ui/UiEvent.h"

namespace Engine {

class RectTransform;

enum class SliderDirection : int { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

constexpr auto EnumNames(SliderDirection) {
    return std::array{std::pair{SliderDirection::LeftToRight, "LeftToRight"},
                      std::pair{SliderDirection::RightToLeft, "RightToLeft"},
                      std::pair{SliderDirection::BottomToTop, "BottomToTop"},
                      std::pair{SliderDirection::TopToBottom, "TopToBottom"}};
}

// A value between MinValue and MaxValue shown as a bar. The slider drives the anchors of its
// FillRect (stretched from the start edge to the value) and HandleRect (at the value) every
// layout, so a fill's AnchoredPosition and SizeDelta stay the designer's (usually zero).
// The value is always clamped to the range; changing the range clamps it again. When
// Interactable, pressing and dragging on the slider sets the value.
class Slider : public UiBehaviour, public IPointerDownHandler, public IDragHandler {
public:
    Slider() : UiBehaviour(UiKind::Slider) {}
    // Raised with the new value whenever it changes (not when it is set to what it was).
    UiEvent<float> OnValueChanged;

    Ref<RectTransform> FillRect;
    Ref<RectTransform> HandleRect;
    SliderDirection Direction = SliderDirection::LeftToRight;
    bool Interactable = true;
    bool WholeNumbers = false;

    float MinValue() const { return minValue; }
    float MaxValue() const { return maxValue; }
    float Value() const { return value; }
    void SetMinValue(float v);
    void SetMaxValue(float v);
    void SetValue(float v);
    // Sets the value without raising OnValueChanged.
    void SetValueWithoutNotify(float v);
    // 0 at MinValue, 1 at MaxValue (0 when the range is empty).
    float NormalizedValue() const;
    void SetNormalizedValue(float t);

    // Moves the fill and handle anchors to the value (the UI system calls it when laying out).
    void UpdateVisuals();

    void VisitFields(FieldVisitor& v) override;
    void Awake() override;
    void OnPointerDown(const PointerEventData& eventData) override;
    void OnDrag(const PointerEventData& eventData) override;
    bool UseDragThreshold() const override { return false; }

private:
    float Clamp(float v) const;
    void Set(float v, bool notify);
    void SetFromPointer(const PointerEventData& eventData);

    float minValue = 0.0f;
    float maxValue = 1.0f;
    float value = 0.0f;
};

}  // namespace Engine
