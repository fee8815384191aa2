#pragma once
#include "engine/ui/UiBehaviour.h"
#include "engine/math/Vector2.h"
#include "engine/ui/Rect.h"

namespace Engine {

// The rectangle of a widget, placed inside its parent's rectangle (or the canvas).
//
// Canvas units, y up, origin at the parent's bottom-left corner. The anchors are fractions of
// the parent's rectangle: equal anchors pin the widget to one point of the parent and SizeDelta is
// its size; different anchors stretch it with the parent and SizeDelta is what it adds to the
// stretched size. The pivot is the fraction of the widget's own rectangle that sits at the anchor
// point plus AnchoredPosition; scaling (the object's local scale, x and y) happens around it.
//
// The computed rectangles are refreshed by the UI system whenever it lays out (each drawn frame
// and before each pointer press or release). Where nothing draws (a headless run), the UI system
// lays out only when one of these results is read after a frame.
class RectTransform : public UiBehaviour {
public:
    RectTransform() : UiBehaviour(UiKind::RectTransform) {}
    Vector2 AnchorMin{0.5f, 0.5f};
    Vector2 AnchorMax{0.5f, 0.5f};
    Vector2 Pivot{0.5f, 0.5f};
    Vector2 AnchoredPosition;
    Vector2 SizeDelta{100.0f, 100.0f};

    void VisitFields(FieldVisitor& v) override;

    // This rectangle inside a parent rectangle (both in the parent's canvas units).
    Rect ComputeRect(const Rect& parent) const;

    // Fill the parent completely (anchors 0..1, no size change, no offset).
    void Stretch();
    // Pins to one point of the parent with a fixed size.
    void Place(Vector2 anchor, Vector2 position, Vector2 size, Vector2 pivot = {0.5f, 0.5f});

    // ---- Results of the last layout ----
    // In the parent's canvas units, before this object's own scale.
    const Rect& LayoutRect() const {
        RefreshLayout();
        return layoutRect;
    }
    // On screen, window pixels (y down), after every scale.
    const Rect& ScreenRect() const {
        RefreshLayout();
        return screenRect;
    }
    // Screen pixels per canvas unit of this object's children.
    Vector2 PixelsPerUnit() const {
        RefreshLayout();
        return pixelsPerUnit;
    }
    // LayoutRect as the last pass left it, without laying out again: for a widget that only
    // places a part of its own picture from it (a stick's handle, pushed each frame by the keys).
    const Rect& LastLayoutRect() const { return layoutRect; }
    // Laid out in the last pass (false when not under an active canvas).
    bool WasLaidOut() const {
        RefreshLayout();
        return laidOutPass != 0 && laidOutPass == currentPass;
    }

private:
    friend class UiLayout;
    // Brings the results up to date when the UI system's layout is out of date (headless).
    void RefreshLayout() const;
    Rect layoutRect;
    Rect screenRect;
    Vector2 pixelsPerUnit{1.0f, 1.0f};
    uint64_t laidOutPass = 0;
    static inline uint64_t currentPass = 0;
};

}  // namespace Engine
