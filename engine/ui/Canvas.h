#pragma once
#include <array>
#include <utility>

#include "engine/ui/UiBehaviour.h"
#include "engine/math/Vector2.h"

namespace Engine {

enum class RenderMode : int {
    // Over the whole window, scaled from the reference resolution.
    ScreenSpace,
    // A flat panel in the 3D world at the object's position, facing the screen; one canvas unit
    // is the object's world scale (x) in world units (0.01 makes a 100-unit-wide bar one metre).
    WorldSpace,
};

constexpr auto EnumNames(RenderMode) {
    return std::array{std::pair{RenderMode::ScreenSpace, "ScreenSpace"}, std::pair{RenderMode::WorldSpace, "WorldSpace"}};
}

// The root of a tree of widgets. Every widget below it (through the scene object hierarchy) is
// laid out inside its rectangle and drawn in hierarchy order, later siblings on top. Disabling
// the canvas hides its widgets and takes them out of pointer events. A canvas below another
// canvas only groups: disabling it hides its part of the tree.
//
// Screen space: the canvas covers the window, in canvas units scaled from ReferenceResolution;
// MatchWidthOrHeight blends (logarithmically) between fitting the width (0) and the height (1).
// With the default 1280 x 720 and match 0.5 a 2560 x 1440 window has 2 pixels per unit.
//
// World space: the canvas object's own RectTransform gives the size and pivot; it needs the
// camera (UiSystem::SetWorldToScreen) and is drawn beneath every screen-space canvas.
class Canvas : public UiBehaviour {
public:
    Canvas() : UiBehaviour(UiKind::Canvas) {}
    RenderMode Mode = RenderMode::ScreenSpace;
    Vector2 ReferenceResolution{1280.0f, 720.0f};
    float MatchWidthOrHeight = 0.5f;
    // Higher draws later (on top) and is hit first; ties keep the order of creation.
    int SortOrder = 0;
    // Its buttons and sliders take the keyboard's and the gamepad's focus (see
    // UiSystem::Navigate). Off for screens that are played over, such as a match's HUD, whose
    // arrow keys walk the character.
    bool KeyboardNavigation = true;

    void VisitFields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    // Pixels per canvas unit of a screen-space canvas on a screen of this size.
    float ScaleFactorFor(float screenWidth, float screenHeight) const;
    // The canvas this one is nested in, or null for a root canvas.
    Canvas* ParentCanvas() const;
};

}  // namespace Engine
