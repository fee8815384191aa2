/*
 * Turns anchors, pivot, position and size into a rectangle within a given parent, and asks the UI
 * system for an up-to-date layout when there is one.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UiSystem.h"

namespace Engine {

void RectTransform::VisitFields(FieldVisitor& v) {
    v("AnchorMin", AnchorMin);
    v("AnchorMax", AnchorMax);
    v("Pivot", Pivot);
    v("AnchoredPosition", AnchoredPosition);
    v("SizeDelta", SizeDelta);
}

void RectTransform::RefreshLayout() const {
    Runtime* runtime = Host().GetRuntime();
    if (UiSystem* ui = runtime ? runtime->GetSystem<UiSystem>() : nullptr) ui->EnsureLayout();
}

// The size is the anchor span plus SizeDelta, and the pivot point is set within that span. In a
// 200 by 100 parent at the origin, anchors and pivot 0.5, SizeDelta 40 by 20 and position (10, 0)
// put the pivot at (110, 50) and the corner at (90, 40).
Rect RectTransform::ComputeRect(const Rect& parent) const {
    const float ax0 = parent.x + AnchorMin.x * parent.width, ay0 = parent.y + AnchorMin.y * parent.height;
    const float ax1 = parent.x + AnchorMax.x * parent.width, ay1 = parent.y + AnchorMax.y * parent.height;
    const float w = (ax1 - ax0) + SizeDelta.x, h = (ay1 - ay0) + SizeDelta.y;
    const float px = ax0 + (ax1 - ax0) * Pivot.x + AnchoredPosition.x;
    const float py = ay0 + (ay1 - ay0) * Pivot.y + AnchoredPosition.y;
    return {px - Pivot.x * w, py - Pivot.y * h, w, h};
}

void RectTransform::Stretch() {
    AnchorMin = {0, 0};
    AnchorMax = {1, 1};
    AnchoredPosition = {0, 0};
    SizeDelta = {0, 0};
}

void RectTransform::Place(Vector2 anchor, Vector2 position, Vector2 size, Vector2 pivot) {
    AnchorMin = AnchorMax = anchor;
    AnchoredPosition = position;
    SizeDelta = size;
    Pivot = pivot;
}

THICKET_COMPONENT(RectTransform)

}  // namespace Engine
