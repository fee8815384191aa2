/*
 * Measures a row or column of child rectangles and writes their anchors, pivots and positions.
 * ContentLength adds up the children's sizes, and Arrange uses that sum to find the free space
 * before it places them one after another. Both take sizes from ChildSize and walk the same
 * children, so the measured line matches the placed one. Nested fitted groups are measured by
 * recursion through ContentLength.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

void LayoutGroup::VisitFields(FieldVisitor& v) {
    v("Axis", Axis);
    v("Spacing", Spacing);
    v("PaddingLeft", PaddingLeft);
    v("PaddingRight", PaddingRight);
    v("PaddingTop", PaddingTop);
    v("PaddingBottom", PaddingBottom);
    v("Alignment", Alignment);
    v("ExpandChildren", ExpandChildren);
    v("FitContent", FitContent);
}

namespace {

// The size a child takes in the line: a child that is itself a fitted group counts what its
// own children need, so nested lists fit in one pass.
Vector2 ChildSize(const SceneObject& child, const RectTransform& rect) {
    Vector2 size = rect.SizeDelta;
    if (const LayoutGroup* group = child.GetComponent<LayoutGroup>(); group && group->FitContent && group->Enabled()) {
        if (group->Axis == LayoutAxis::Vertical) size.y = group->ContentLength();
        else size.x = group->ContentLength();
    }
    // SizeDelta is in the child's own units: a 100 unit child at scale 0.5 takes 50 in the line.
    const Vector3 scale = child.LocalScale();
    return {size.x * scale.x, size.y * scale.y};
}

template <class F>
void ForEachLaidOutChild(const SceneObject& host, F&& f) {
    for (size_t i = 0; i < host.ChildCount(); ++i) {
        SceneObject* child = host.Child(i);
        // Inactive children, and those without a RectTransform, take neither room nor spacing.
        if (!child->ActiveSelf()) continue;
        if (RectTransform* rect = child->GetComponent<RectTransform>()) f(*child, *rect);
    }
}

}  // namespace

float LayoutGroup::ContentLength() const {
    const bool vertical = Axis == LayoutAxis::Vertical;
    float length = vertical ? PaddingTop + PaddingBottom : PaddingLeft + PaddingRight;
    int count = 0;
    ForEachLaidOutChild(Host(), [&](const SceneObject& child, const RectTransform& rect) {
        const Vector2 size = ChildSize(child, rect);
        length += vertical ? size.y : size.x;
        ++count;
    });
    // Spacing goes only between children: three of 30 with Spacing 5 and padding 10 at both ends
    // need 20 + 90 + 10 = 120.
    if (count > 1) length += Spacing * static_cast<float>(count - 1);
    return length;
}

void LayoutGroup::Arrange(const Rect& own) const {
    const bool vertical = Axis == LayoutAxis::Vertical;
    const float innerW = own.width - PaddingLeft - PaddingRight;
    const float innerH = own.height - PaddingTop - PaddingBottom;
    const float used = ContentLength() - (vertical ? PaddingTop + PaddingBottom : PaddingLeft + PaddingRight);
    const float fx = HorizontalFraction(Alignment), fyDown = VerticalFractionFromTop(Alignment);
    // Free space along the axis goes before the line as the alignment says.
    float along = vertical ? (innerH - used) * fyDown : (innerW - used) * fx;
    ForEachLaidOutChild(Host(), [&](const SceneObject& child, RectTransform& rect) {
        const Vector2 size = ChildSize(child, rect);
        const Vector3 scale = child.LocalScale();
        // Children are pinned to the group's top-left corner; x runs right, y runs down from the top.
        rect.AnchorMin = rect.AnchorMax = Vector2{0.0f, 1.0f};
        rect.Pivot = Vector2{0.0f, 1.0f};
        if (vertical) {
            float width = size.x;
            if (ExpandChildren) {
                width = innerW;
                // Divided by the scale so that the scaled child fills the width: 200 at scale 0.5
                // needs 400. Only the cross axis is resized, so the length measured above stays
                // valid.
                rect.SizeDelta.x = scale.x != 0.0f ? innerW / scale.x : innerW;
            }
            const float x = PaddingLeft + (innerW - width) * fx;
            rect.AnchoredPosition = {x, -(PaddingTop + along)};
            along += size.y + Spacing;
        } else {
            float height = size.y;
            if (ExpandChildren) {
                height = innerH;
                rect.SizeDelta.y = scale.y != 0.0f ? innerH / scale.y : innerH;
            }
            const float y = PaddingTop + (innerH - height) * fyDown;
            rect.AnchoredPosition = {PaddingLeft + along, -y};
            along += size.x + Spacing;
        }
    });
}

THICKET_COMPONENT(LayoutGroup)

}  // namespace Engine
