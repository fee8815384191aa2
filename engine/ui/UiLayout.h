#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/ui/Rect.h"

namespace Engine {

class Canvas;
class RectTransform;
class SceneObject;
class ScrollView;
struct UiParts;

// One laid-out widget object, in drawing order (canvases by order, then hierarchy pre-order).
struct UiNode {
    SceneObject* object = nullptr;
    RectTransform* rect = nullptr;  // may be null: the object fills its parent
    Rect screen;                    // window pixels, y down
    Rect clip;                      // window pixels
    Vector2 pixelsPerUnit{1, 1};    // of the object's own content (text size, corner radius)
    float rotation = 0.0f;          // degrees about the forward axis, counter-clockwise on screen
    const Canvas* canvas = nullptr;  // the root canvas it is drawn in
};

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
    void Emit(SceneObject& object, const UiParts& parts, const Rect& local, const Xf& xf, Rect clip, bool root);

    std::vector<UiNode> nodes;
    static constexpr int MaxScrollDepth = 16;
    ScrollView* scrollStack[MaxScrollDepth] = {};
    int scrollDepth = 0;
    const Canvas* currentCanvas = nullptr;
};

}  // namespace Engine
