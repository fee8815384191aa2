#pragma once
#include "engine/ui/UiBehaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/ui/IBeginDragHandler.h"
#include "engine/ui/IDragHandler.h"
#include "engine/ui/IEndDragHandler.h"
#include "engine/ui/IScrollHandler.h"
#include "engine/ui/Rect.h"
#include "engine/ui/UiEvent.h"

namespace Engine {

class RectTransform;

// A window onto a larger Content rectangle, moved by dragging and by the mouse wheel and kept
// inside the viewport's edges. Content must be a direct child of Viewport (the scroll view's own
// rectangle when Viewport is empty); give the viewport a RectMask to clip what lies outside.
//
// Normalised positions: horizontal 0 shows the content's left edge, 1 its right edge; vertical
// 0 its bottom edge, 1 its top edge. Content that fits the viewport reads 0 and stays at its
// left and top edges.
class ScrollView : public UiBehaviour, public IBeginDragHandler, public IDragHandler, public IEndDragHandler,
                   public IScrollHandler {
public:
    ScrollView() : UiBehaviour(UiKind::ScrollView) {}
    Ref<RectTransform> Content;
    Ref<RectTransform> Viewport;
    bool Horizontal = true;
    bool Vertical = true;
    // Canvas units per wheel step.
    float ScrollSensitivity = 40.0f;
    // Raised with the normalised position (horizontal, vertical) whenever the content moves.
    UiEvent<Vector2> OnValueChanged;

    float HorizontalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float value);
    float VerticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float value);
    Vector2 NormalizedPosition() const { return {HorizontalNormalizedPosition(), VerticalNormalizedPosition()}; }

    // Keeps the content inside the viewport (the layout calls it with the viewport's rectangle).
    void ClampContent(const Rect& view);

    void VisitFields(FieldVisitor& v) override;
    void OnBeginDrag(const PointerEventData& eventData) override;
    void OnDrag(const PointerEventData& eventData) override;
    void OnEndDrag(const PointerEventData& eventData) override;
    void OnScroll(const PointerEventData& eventData) override;

private:
    RectTransform* ViewportRect() const;
    // The viewport's and the content's rectangles in the viewport's parent's canvas units.
    bool Rects(Rect& view, Rect& content) const;
    void MoveContent(Vector2 anchoredPosition);

    Vector2 dragStartPointer;
    Vector2 dragStartContent;
    bool dragging = false;
};

}  // namespace Engine
