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

template <class T>
void Keep(T*& slot, Component* c) {
    if (!slot) slot = static_cast<T*>(c);
}

UiParts PartsOf(const SceneObject& object) {
    UiParts p;
    for (size_t i = 0; i < object.ComponentCount(); ++i) {
        Component* c = object.ComponentAt(i);
        auto* u = dynamic_cast<UiBehaviour*>(c);
        if (!u || u->IsDestroyed()) continue;
        const bool on = u->Enabled();
        switch (u->Kind()) {
            case UiKind::RectTransform: Keep(p.rect, u); break;
            case UiKind::Canvas: Keep(p.canvas, u); break;
            case UiKind::LayoutGroup: if (on) Keep(p.group, u); break;
            case UiKind::RectMask: if (on) Keep(p.mask, u); break;
            case UiKind::Slider: if (on) Keep(p.slider, u); break;
            case UiKind::Button: if (on) Keep(p.button, u); break;
            case UiKind::ScrollView: if (on) Keep(p.scroll, u); break;
            default: break;
        }
    }
    return p;
}

}  // namespace

void UiLayout::Build(const std::vector<Canvas*>& canvases, float screenWidth, float screenHeight,
                     const WorldToScreen& worldToScreen) {
    nodes.clear();
    ++RectTransform::currentPass;
    const Rect screen{0, 0, screenWidth, screenHeight};
    for (Canvas* canvas : canvases) {
        SceneObject& host = canvas->Host();
        RectTransform* rect = host.GetComponent<RectTransform>();
        Rect local;
        Xf xf;
        if (canvas->Mode == RenderMode::ScreenSpace) {
            const float k = canvas->ScaleFactorFor(screenWidth, screenHeight);
            local = {0, 0, screenWidth / k, screenHeight / k};
            xf = {0, screenHeight, k, -k};
        } else {
            if (!worldToScreen) continue;
            const Vector2 size = rect ? rect->SizeDelta : Vector2{100, 100};
            const Vector2 pivot = rect ? rect->Pivot : Vector2{0.5f, 0.5f};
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
        Emit(host, PartsOf(host), local, xf, screen, true);
    }
}

void UiLayout::Visit(SceneObject& object, const Rect& parent, const Xf& parentXf, const Rect& clip) {
    const UiParts parts = PartsOf(object);
    if (parts.canvas && !parts.canvas->Enabled()) return;
    RectTransform* rect = parts.rect;
    if (!rect) {
        Emit(object, parts, parent, parentXf, clip, false);
        return;
    }
    if (const LayoutGroup* group = parts.group; group && group->FitContent) {
        // The size along the axis becomes what the children need (minus any stretch).
        const bool vertical = group->Axis == LayoutAxis::Vertical;
        const float span = vertical ? (rect->AnchorMax.y - rect->AnchorMin.y) * parent.height
                                    : (rect->AnchorMax.x - rect->AnchorMin.x) * parent.width;
        (vertical ? rect->SizeDelta.y : rect->SizeDelta.x) = group->ContentLength() - span;
    }
    if (scrollDepth > 0 && scrollStack[scrollDepth - 1]->Content.Get() == rect)
        scrollStack[scrollDepth - 1]->ClampContent(parent);
    const Rect local = rect->ComputeRect(parent);
    const Vector3 scale = object.LocalScale();
    Xf xf = parentXf;
    if (scale.x != 1.0f || scale.y != 1.0f) {
        // Scale about the pivot: v' = p + s (v - p).
        const float px = local.x + rect->Pivot.x * local.width, py = local.y + rect->Pivot.y * local.height;
        xf.ox += parentXf.sx * px * (1.0f - scale.x);
        xf.oy += parentXf.sy * py * (1.0f - scale.y);
        xf.sx *= scale.x;
        xf.sy *= scale.y;
    }
    Emit(object, parts, local, xf, clip, false);
}

void UiLayout::Emit(SceneObject& object, const UiParts& parts, const Rect& local, const Xf& xf, Rect clip, bool root) {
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
    if (!root && !(object.LocalRotation() == Quaternion::Identity())) node.rotation = object.LocalEulerAngles().z;
    nodes.push_back(node);

    bool pushed = false;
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
        if (o.IsDestroyed() || !o.ActiveInHierarchy()) continue;
        for (size_t c = 0; c < o.ComponentCount(); ++c) {
            const auto* u = dynamic_cast<const UiBehaviour*>(o.ComponentAt(c));
            if (!u || (u->Kind() != UiKind::Image && u->Kind() != UiKind::Text)) continue;
            const auto* g = static_cast<const Graphic*>(u);
            if (g->RaycastTarget && g->IsActiveAndEnabled()) return &o;
        }
    }
    return nullptr;
}

const UiNode* UiLayout::Find(const SceneObject* object) const {
    for (const UiNode& n : nodes)
        if (n.object == object) return &n;
    return nullptr;
}

}  // namespace Engine
