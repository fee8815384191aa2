#include "engine/ui/ScrollView.h"

#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/math/Mathf.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace Engine {

void ScrollView::VisitFields(FieldVisitor& v) {
    v("Content", Content);
    v("Viewport", Viewport);
    v("Horizontal", Horizontal);
    v("Vertical", Vertical);
    v("ScrollSensitivity", ScrollSensitivity);
}

RectTransform* ScrollView::ViewportRect() const {
    if (RectTransform* v = Viewport.Get()) return v;
    return Host().GetComponent<RectTransform>();
}

bool ScrollView::Rects(Rect& view, Rect& content) const {
    RectTransform* viewport = ViewportRect();
    RectTransform* c = Content.Get();
    if (!viewport || !c) return false;
    // Positions asked for before anything was drawn still need the viewport's size.
    if (!viewport->WasLaidOut())
        if (UiSystem* ui = GetRuntime().GetSystem<UiSystem>()) ui->LayoutNow();
    view = viewport->LayoutRect();
    content = c->ComputeRect(view);
    return true;
}

namespace {
// How far the content's low edge lies below the view's low edge, as a fraction of what is hidden.
float Normalized(float viewMin, float viewSize, float contentMin, float contentSize) {
    const float hidden = contentSize - viewSize;
    if (hidden <= 0.0f) return 0.0f;
    return Mathf::Clamp01((viewMin - contentMin) / hidden);
}
}  // namespace

float ScrollView::HorizontalNormalizedPosition() const {
    Rect view, content;
    if (!Rects(view, content)) return 0.0f;
    return Normalized(view.x, view.width, content.x, content.width);
}

float ScrollView::VerticalNormalizedPosition() const {
    Rect view, content;
    if (!Rects(view, content)) return 0.0f;
    return Normalized(view.y, view.height, content.y, content.height);
}

void ScrollView::SetHorizontalNormalizedPosition(float value) {
    Rect view, content;
    if (!Rects(view, content) || !std::isfinite(value)) return;
    const float hidden = std::fmax(0.0f, content.width - view.width);
    const float wantedMin = view.x - Mathf::Clamp01(value) * hidden;
    Vector2 p = Content->AnchoredPosition;
    p.x += wantedMin - content.x;
    MoveContent(p);
}

void ScrollView::SetVerticalNormalizedPosition(float value) {
    Rect view, content;
    if (!Rects(view, content) || !std::isfinite(value)) return;
    const float hidden = std::fmax(0.0f, content.height - view.height);
    // Content that fits sits at the top edge.
    const float wantedMin = hidden > 0.0f ? view.y - Mathf::Clamp01(value) * hidden : view.YMax() - content.height;
    Vector2 p = Content->AnchoredPosition;
    p.y += wantedMin - content.y;
    MoveContent(p);
}

void ScrollView::ClampContent(const Rect& view) {
    RectTransform* c = Content.Get();
    if (!c) return;
    const Rect content = c->ComputeRect(view);
    Vector2 offset;
    // Horizontal: the left edge lies between view.x - hidden and view.x.
    if (content.width <= view.width) offset.x = view.x - content.x;
    else offset.x = Mathf::Clamp(content.x, view.XMax() - content.width, view.x) - content.x;
    if (content.height <= view.height) offset.y = view.YMax() - content.YMax();
    else offset.y = Mathf::Clamp(content.y, view.YMax() - content.height, view.y) - content.y;
    if (offset.x != 0.0f || offset.y != 0.0f) c->AnchoredPosition += offset;
}

void ScrollView::MoveContent(Vector2 anchoredPosition) {
    RectTransform* c = Content.Get();
    RectTransform* viewport = ViewportRect();
    if (!c || !viewport) return;
    const Vector2 before = c->AnchoredPosition;
    c->AnchoredPosition = anchoredPosition;
    ClampContent(viewport->LayoutRect());
    if (!(c->AnchoredPosition == before)) OnValueChanged.Invoke(NormalizedPosition());
}

void ScrollView::OnBeginDrag(const PointerEventData& eventData) {
    if (!Content) return;
    dragging = true;
    // From where the finger went down, so the content stays under it past the drag threshold.
    dragStartPointer = eventData.PressPosition;
    dragStartContent = Content->AnchoredPosition;
}

void ScrollView::OnDrag(const PointerEventData& eventData) {
    RectTransform* viewport = ViewportRect();
    if (!dragging || !Content || !viewport) return;
    const Vector2 ppu = viewport->PixelsPerUnit();
    Vector2 moved = eventData.Position - dragStartPointer;
    // Screen y points down, canvas y up.
    Vector2 delta{ppu.x > 0 ? moved.x / ppu.x : 0.0f, ppu.y > 0 ? -moved.y / ppu.y : 0.0f};
    if (!Horizontal) delta.x = 0;
    if (!Vertical) delta.y = 0;
    MoveContent(dragStartContent + delta);
}

void ScrollView::OnEndDrag(const PointerEventData&) { dragging = false; }

void ScrollView::OnScroll(const PointerEventData& eventData) {
    if (!Content) return;
    // Turning the wheel toward the user (negative) shows what lies below, or to the right in a
    // list that only scrolls sideways.
    const Vector2 wheel = eventData.ScrollDelta;
    Vector2 delta{-wheel.x, -wheel.y};
    if (Horizontal && !Vertical) {
        if (std::fabs(wheel.y) > std::fabs(wheel.x)) delta.x = wheel.y;
        delta.y = 0;
    }
    if (Vertical && !Horizontal) delta.x = 0;
    MoveContent(Content->AnchoredPosition + delta * ScrollSensitivity);
}

THICKET_COMPONENT(ScrollView)

}  // namespace Engine
