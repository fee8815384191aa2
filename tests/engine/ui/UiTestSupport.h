#pragma once
// A screen-space canvas on a 1280 x 720 screen (one pixel per canvas unit) and helpers that
// place widgets by their top-left corner in screen pixels.
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/IPointerDownHandler.h"
#include "engine/ui/IPointerUpHandler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "support/TestSupport.h"

namespace UiTest {

using namespace Engine;

// Places a widget with its top-left corner at pixel (x, y) of a parent that starts at the top
// left of the canvas.
inline RectTransform& PlaceTopLeft(SceneObject& o, float x, float y, float w, float h) {
    RectTransform* r = o.GetComponent<RectTransform>();
    if (!r) r = o.AddComponent<RectTransform>();
    r->Place({0, 1}, {x, -y}, {w, h}, {0, 1});
    return *r;
}

// Counts presses and releases, like the game's fire-button hold handler.
class HoldProbe : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    bool IsHolding = false;
    int downs = 0, ups = 0;
    void OnPointerDown(const PointerEventData&) override { IsHolding = true; ++downs; }
    void OnPointerUp(const PointerEventData&) override { IsHolding = false; ++ups; }
};

class UiFixture : public ::testing::Test {
protected:
    Testing::TestRuntime t;
    UiSystem& ui = t.runtime.AddSystem<UiSystem>(t.runtime);
    SceneObject& canvasObject = MakeCanvas("Canvas");
    Canvas& canvas = *canvasObject.GetComponent<Canvas>();

    SceneObject& MakeCanvas(const char* name, int sortOrder = 0) {
        SceneObject& o = t.runtime.CreateObject(name);
        o.AddComponent<RectTransform>();
        Canvas* c = o.AddComponent<Canvas>();
        c->SortOrder = sortOrder;
        return o;
    }
    // A widget object with an image (a raycast target) under `parent`.
    SceneObject& Panel(const char* name, SceneObject& parent, float x, float y, float w, float h) {
        SceneObject& o = t.runtime.CreateObject(name, &parent);
        PlaceTopLeft(o, x, y, w, h);
        o.AddComponent<Image>();
        return o;
    }
    Button& MakeButton(const char* name, SceneObject& parent, float x, float y, float w, float h) {
        return *Panel(name, parent, x, y, w, h).AddComponent<Button>();
    }
    // A full press and release of pointer `id`.
    void Tap(Vector2 at, int id = 0) {
        ui.PointerDown(id, at);
        ui.PointerUp(id, at);
    }
};

}  // namespace UiTest
