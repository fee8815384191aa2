#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/ui/UiBehaviour.h"

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/ui/Rect.h"

namespace Engine {

class Canvas;
class RectTransform;
class SceneObject;
class ScrollView;
struct UiParts;
class UiBehaviour;

// The engine widget components of one object, in component order: what the layout, the painter
// and the pointer search look at, found once per change of the object's component list instead
// of with a cast per component per pass. Includes disabled and dying ones (their state can change
// without the list changing); users check Enabled() and IsDestroyed().
struct UiWidgets {
    static constexpr int Capacity = 8;
    UiBehaviour* items[Capacity] = {};
    uint8_t count = 0;
    bool overflow = false;  // more than Capacity: users scan the object's components instead
};

// One laid-out widget object, in drawing order (canvases by order, then hierarchy pre-order).
struct UiNode {
    SceneObject* object = nullptr;
    RectTransform* rect = nullptr;  // may be null: the object fills its parent
    Rect screen;                    // window pixels, y down
    Rect clip;                      // window pixels
    Vector2 pixelsPerUnit{1, 1};    // of the object's own content (text size, corner radius)
    float rotation = 0.0f;          // degrees about the forward axis, counter-clockwise on screen
    const Canvas* canvas = nullptr;  // the root canvas it is drawn in
    UiWidgets widgets;               // of `object`, as of this pass
};

// Calls f(UiBehaviour&) for each engine widget component of `object` (whose widgets those are),
// in component order.
template <class F>
void ForEachWidget(const SceneObject& object, const UiWidgets& widgets, F&& f) {
    if (widgets.overflow) {
        for (size_t i = 0; i < object.ComponentCount(); ++i)
            if (auto* u = dynamic_cast<UiBehaviour*>(object.ComponentAt(i))) f(*u);
        return;
    }
    for (uint8_t i = 0; i < widgets.count; ++i) f(*widgets.items[i]);
}
template <class F>
void ForEachWidget(const UiNode& node, F&& f) {
    ForEachWidget(*node.object, node.widgets, f);
}

using WorldToScreen = std::function<bool(const Vector3& world, Vector2& screenPixels)>;

// Computes every widget's rectangle from the canvases down. Internal to the UI system; the
// results are also cached on each RectTransform. Reuses its storage, so a steady layout does
// not allocate.
class UiLayout {
public:
    // `canvases` must be root canvases, already in drawing order.
    void Build(const std::vector<Canvas*>& canvases, float screenWidth, float screenHeight,
               const WorldToScreen& worldToScreen);
    const std::vector<UiNode>& Nodes() const { return nodes; }
    // The topmost object with an active, enabled graphic that catches the pointer at `p`.
    SceneObject* Raycast(Vector2 p) const;
    // The node of an object laid out in the last pass, or null.
    const UiNode* Find(const SceneObject* object) const;

private:
    // Canvas units to window pixels: px = ox + sx * x, py = oy + sy * y.
    struct Xf {
        float ox = 0, oy = 0, sx = 1, sy = 1;
    };
    void Visit(SceneObject& object, const Rect& parent, const Xf& parentXf, const Rect& clip);
    void Emit(SceneObject& object, const UiWidgets& widgets, const UiParts& parts, const Rect& local, const Xf& xf,
              Rect clip, bool root);
    // The widgets of the object visited next: from the last pass when that visited the same
    // living object at this point with the same component list, else found afresh.
    const UiWidgets& WidgetsOf(const SceneObject& object);

    struct CachedWidgets {
        const SceneObject* object = nullptr;  // a key only, never followed
        uint64_t instanceId = 0;              // tells a new object at a reused address apart
        uint32_t componentsVersion = 0;
        UiWidgets widgets;
    };
    std::vector<CachedWidgets> widgetCache;  // in visiting order, reused between passes
    size_t widgetCursor = 0;

    std::vector<UiNode> nodes;
    static constexpr int MaxScrollDepth = 16;
    ScrollView* scrollStack[MaxScrollDepth] = {};
    int scrollDepth = 0;
    const Canvas* currentCanvas = nullptr;
};

}  // namespace Engine
