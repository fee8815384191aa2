/*
 * Turns the object trees under the root canvases into a flat list of nodes, each with a window
 * rectangle, a clip rectangle and a scale. Build sets up the unit-to-pixel transform of a canvas
 * and hands its host to Emit, which records the node and passes the active children to Visit;
 * Visit works out a child's rectangle and calls Emit again. The widget cache, scroll stack and
 * current canvas are shared by that recursion. Raycast and Find read the list left by the last
 * Build.
 */
#include "engine/ui/UiLayout.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"

namespace Engine {

// The engine widget components of one object, found in one pass (enabled ones only, except the
// canvas, whose disabled state hides the subtree).
struct UiParts {
    RectTransform* rect = nullptr;
    Canvas* canvas = nullptr;
    LayoutGroup* group = nullptr;
    RectMask* mask = nullptr;
    Slider* slider = nullptr;
    Button* button = nullptr;
    ScrollView* scroll = nullptr;
};

namespace {

// The first component of a kind wins; later duplicates are ignored. The cast is unchecked, so the
// caller must have matched Kind() to T.
template <class T>
void Keep(T*& slot, UiBehaviour* u) {
    if (!slot) slot = static_cast<T*>(u);
}

UiParts PartsOf(const SceneObject& object, const UiWidgets& widgets) {
    UiParts p;
    ForEachWidget(object, widgets, [&p](UiBehaviour& u) {
        if (u.IsDestroyed()) return;
        const bool on = u.Enabled();
        // The rectangle and the canvas are kept even when disabled: Visit needs to see a disabled
        // canvas to drop its subtree.
        switch (u.Kind()) {
            case UiKind::RectTransform: Keep(p.rect, &u); break;
            case UiKind::Canvas: Keep(p.canvas, &u); break;
            case UiKind::LayoutGroup: if (on) Keep(p.group, &u); break;
            case UiKind::RectMask: if (on) Keep(p.mask, &u); break;
            case UiKind::Slider: if (on) Keep(p.slider, &u); break;
            case UiKind::Button: if (on) Keep(p.button, &u); break;
            case UiKind::ScrollView: if (on) Keep(p.scroll, &u); break;
            default: break;
        }
    });
    return p;
}

void FindWidgets(const SceneObject& object, UiWidgets& widgets) {
    widgets.count = 0;
    widgets.overflow = false;
    for (size_t i = 0; i < object.ComponentCount(); ++i) {
        auto* u = dynamic_cast<UiBehaviour*>(object.ComponentAt(i));
        if (!u) continue;
        // With a ninth widget the list stays at eight and is flagged; ForEachWidget then ignores
        // it and scans the object.
        if (widgets.count == UiWidgets::Capacity) {
            widgets.overflow = true;
            return;
        }
        widgets.items[widgets.count++] = u;
    }
}

}  // namespace

// Matches by position in the walk, not by search. If an object appears between A and B, the slots
// from there on no longer match and are refilled in place. The reference lasts until the next
// call, which may grow the vector.
const UiWidgets& UiLayout::WidgetsOf(const SceneObject& object) {
    if (widgetCursor == widgetCache.size()) widgetCache.emplace_back();
    CachedWidgets& entry = widgetCache[widgetCursor++];
    if (entry.object != &object || entry.instanceId != object.InstanceId() ||
        entry.componentsVersion != object.ComponentsVersion()) {
        entry.object = &object;
        entry.instanceId = object.InstanceId();
        entry.componentsVersion = object.ComponentsVersion();
        FindWidgets(object, entry.widgets);
    }
    return entry.widgets;
}

void UiLayout::Build(const std::vector<Canvas*>& canvases, float screenWidth, float screenHeight,
                     const WorldToScreen& worldToScreen) {
    nodes.clear();
    widgetCursor = 0;
    // Emit stamps this number on the rectangles it reaches, which tells them apart from ones left
    // over from an earlier pass.
    ++RectTransform::currentPass;
    const Rect screen{0, 0, screenWidth, screenHeight};
    for (Canvas* canvas : canvases) {
        SceneObject& host = canvas->Host();
        RectTransform* rect = host.GetComponent<RectTransform>();
        Rect local;
        Xf xf;
        if (canvas->Mode == RenderMode::ScreenSpace) {
            // On a 1920 x 1080 window with k = 1.5 the canvas is 1280 x 720 units; y = 0 maps to
            // pixel 1080, the bottom edge, and y = 720 to pixel 0.
            const float k = canvas->ScaleFactorFor(screenWidth, screenHeight);
            local = {0, 0, screenWidth / k, screenHeight / k};
            xf = {0, screenHeight, k, -k};
        } else {
            if (!worldToScreen) continue;
            const Vector2 size = rect ? rect->SizeDelta : Vector2{100, 100};
            const Vector2 pivot = rect ? rect->Pivot : Vector2{0.5f, 0.5f};
            // The pivot sits at the origin, which is the object's projected position: 100 x 100
            // with a centred pivot starts at (-50, -50).
            local = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
            // One canvas unit is the object's world scale; its length on screen, measured along
            // the object's right axis, scales the whole (flat, screen-facing) panel.
            const Vector3 origin = host.Position();
            const float unit = host.LossyScale().x;
            Vector2 o, r;
            if (!worldToScreen(origin, o) || !worldToScreen(origin + host.Right() * unit, r)) continue;
            const float k = Vector2::Distance(o, r);
            if (!(k > 1e-6f) || !std::isfinite(k)) continue;
            xf = {o.x, o.y, k, -k};
        }
        scrollDepth = 0;
        currentCanvas = canvas;
        const UiWidgets widgets = WidgetsOf(host);
        Emit(host, widgets, PartsOf(host, widgets), local, xf, screen, true);
    }
}

void UiLayout::Visit(SceneObject& object, const Rect& parent, const Xf& parentXf, const Rect& clip) {
    // A copy: visiting the children may grow the cache.
    const UiWidgets widgets = WidgetsOf(object);
    const UiParts parts = PartsOf(object, widgets);
    if (parts.canvas && !parts.canvas->Enabled()) return;
    RectTransform* rect = parts.rect;
    if (!rect) {
        Emit(object, widgets, parts, parent, parentXf, clip, false);
        return;
    }
    if (const LayoutGroup* group = parts.group; group && group->FitContent) {
        // The size along the axis becomes what the children need (minus any stretch).
        const bool vertical = group->Axis == LayoutAxis::Vertical;
        // Anchors from 0 to 1 in a parent 300 high span 300, so 500 units of content leave a
        // SizeDelta of 200.
        const float span = vertical ? (rect->AnchorMax.y - rect->AnchorMin.y) * parent.height
                                    : (rect->AnchorMax.x - rect->AnchorMin.x) * parent.width;
        (vertical ? rect->SizeDelta.y : rect->SizeDelta.x) = group->ContentLength() - span;
    }
    // Content is clamped after the fit above has set its size and before its rectangle is
    // computed, so a scroll limit takes effect in this pass.
    if (scrollDepth > 0 && scrollStack[scrollDepth - 1]->Content.Get() == rect)
        scrollStack[scrollDepth - 1]->ClampContent(parent);
    const Rect local = rect->ComputeRect(parent);
    const Vector3 scale = object.LocalScale();
    Xf xf = parentXf;
    if (scale.x != 1.0f || scale.y != 1.0f) {
        // Scale about the pivot: v' = p + s (v - p).
        const float px = local.x + rect->Pivot.x * local.width, py = local.y + rect->Pivot.y * local.height;
        // With the pivot at 100 and s = 2 under an identity parent, ox becomes -100, so 100 still
        // maps to 100 while 110 maps to 120.
        xf.ox += parentXf.sx * px * (1.0f - scale.x);
        xf.oy += parentXf.sy * py * (1.0f - scale.y);
        xf.sx *= scale.x;
        xf.sy *= scale.y;
    }
    Emit(object, widgets, parts, local, xf, clip, false);
}

void UiLayout::Emit(SceneObject& object, const UiWidgets& widgets, const UiParts& parts, const Rect& local, const Xf& xf,
                    Rect clip, bool root) {
    const Rect screen = Rect::MinMax(xf.ox + xf.sx * local.x, xf.oy + xf.sy * local.y, xf.ox + xf.sx * local.XMax(),
                                     xf.oy + xf.sy * local.YMax());
    const Vector2 ppu{std::fabs(xf.sx), std::fabs(xf.sy)};
    RectTransform* rect = parts.rect;
    if (rect) {
        rect->layoutRect = local;
        rect->screenRect = screen;
        rect->pixelsPerUnit = ppu;
        rect->laidOutPass = RectTransform::currentPass;
    }
    // The clip is this call's own copy: the mask cuts the object and its subtree, not its
    // siblings.
    if (parts.mask) clip = Rect::Intersection(clip, screen);

    // Widgets that drive other rectangles do it before those are laid out.
    if (parts.slider) parts.slider->UpdateVisuals();
    if (parts.button)
        if (Graphic* target = parts.button->ResolvedTargetGraphic()) target->SetTint(parts.button->CurrentTint());
    if (parts.group) parts.group->Arrange(local);

    UiNode node;
    node.object = &object;
    node.rect = rect;
    node.screen = screen;
    node.clip = clip;
    node.pixelsPerUnit = ppu;
    node.canvas = currentCanvas;
    node.widgets = widgets;
    if (!root && !(object.LocalRotation() == Quaternion::Identity())) node.rotation = object.LocalEulerAngles().z;
    // Added ahead of the children, so a parent is painted under them and Raycast, going backwards,
    // meets them first.
    nodes.push_back(node);

    bool pushed = false;
    // The stack holds 16 open scroll views; one nested deeper is left off, and pushed keeps the
    // pop matched to the push.
    if (parts.scroll && scrollDepth < MaxScrollDepth) {
        scrollStack[scrollDepth++] = parts.scroll;
        pushed = true;
    }
    for (size_t i = 0; i < object.ChildCount(); ++i) {
        SceneObject* child = object.Child(i);
        if (child->ActiveSelf()) Visit(*child, local, xf, clip);
    }
    if (pushed) --scrollDepth;
}

SceneObject* UiLayout::Raycast(Vector2 p) const {
    for (size_t i = nodes.size(); i-- > 0;) {
        const UiNode& n = nodes[i];
        if (!n.clip.Contains(p) || !n.screen.Contains(p)) continue;
        SceneObject& o = *n.object;
        // The list dates from the last Build; objects may have been destroyed or switched off
        // since.
        if (o.IsDestroyed() || !o.ActiveInHierarchy()) continue;
        bool catches = false;
        ForEachWidget(n, [&catches](const UiBehaviour& u) {
            if (catches || (u.Kind() != UiKind::Image && u.Kind() != UiKind::Text)) return;
            const auto& g = static_cast<const Graphic&>(u);
            catches = g.RaycastTarget && g.IsActiveAndEnabled();
        });
        if (catches) return &o;
    }
    return nullptr;
}

// A linear search. The pointer is good until the next Build, which clears the list.
const UiNode* UiLayout::Find(const SceneObject* object) const {
    for (const UiNode& n : nodes)
        if (n.object == object) return &n;
    return nullptr;
}

}  // namespace Engine
