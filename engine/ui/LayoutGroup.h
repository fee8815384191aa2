#pragma once
#include <array>
#include <utility>

#include "engine/ui/UiBehaviour.h"
#include "engine/ui/Rect.h"
#include "engine/ui/TextAnchor.h"

namespace Engine {

class RectTransform;

enum class LayoutAxis : int { Horizontal, Vertical };

constexpr auto EnumNames(LayoutAxis) {
    return std::array{std::pair{LayoutAxis::Horizontal, "Horizontal"}, std::pair{LayoutAxis::Vertical, "Vertical"}};
}

// Lines up the active children of its object in a row (Horizontal) or a column (Vertical), in
// hierarchy order, each keeping its own size (SizeDelta), with Spacing between them and the
// padding inside the edges (canvas units). Alignment places the line inside the rectangle.
// ExpandChildren stretches each child across the other axis. FitContent makes the object's own
// size along the axis exactly what the line needs (a scroll view's content, a killfeed).
// The group owns its children's anchors, pivots and positions; the layout applies it every pass.
class LayoutGroup : public UiBehaviour {
public:
    LayoutGroup() : UiBehaviour(UiKind::LayoutGroup) {}
    LayoutAxis Axis = LayoutAxis::Vertical;
    float Spacing = 0.0f;
    float PaddingLeft = 0.0f, PaddingRight = 0.0f, PaddingTop = 0.0f, PaddingBottom = 0.0f;
    TextAnchor Alignment = TextAnchor::UpperLeft;
    bool ExpandChildren = false;
    bool FitContent = false;

    void VisitFields(FieldVisitor& v) override;

    // What the line of children needs along the axis, padding included.
    float ContentLength() const;
    // Sets the children's rectangles inside `own` (the group's rectangle in its parent's units).
    void Arrange(const Rect& own) const;
};

}  // namespace Engine
