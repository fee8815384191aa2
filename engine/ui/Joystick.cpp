#include "engine/ui/Joystick.h"

#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

void Joystick::VisitFields(FieldVisitor& v) {
    v("DeadZone", DeadZone);
    v("HandleRange", HandleRange);
    v("MaxTapTime", MaxTapTime);
    v("Floating", Floating);
    v("Background", Background);
    v("Handle", Handle);
}

RectTransform* Joystick::BackgroundRect() const {
    if (RectTransform* b = Background.Get()) return b;
    return Host().GetComponent<RectTransform>();
}

Vector2 Joystick::CurrentInput() const { return IsHeld() ? input : Vector2::ClampMagnitude(externalInput, 1.0f); }

Vector2 Joystick::Direction() const {
    const Vector2 v = CurrentInput();
    return v.Magnitude() > DeadZone ? v : Vector2{};
}

float Joystick::Magnitude() const { return CurrentInput().Magnitude(); }

void Joystick::SetExternalInput(Vector2 value) {
    if (!std::isfinite(value.x) || !std::isfinite(value.y)) value = {};
    externalInput = value;
    if (!IsHeld()) PlaceHandle();
}

void Joystick::OnEnable() {
    input = {};
    pointerId = NoPointer;
    PlaceHandle();
}

void Joystick::OnDisable() { Release(); }

void Joystick::Update() { tapTimer += GetRuntime().GetTime().DeltaTime(); }

void Joystick::OnPointerDown(const PointerEventData& eventData) {
    // One finger drives a stick; a second finger on it is ignored.
    if (IsHeld()) return;
    pointerId = eventData.PointerId;
    tapTimer = 0.0f;
    RectTransform* background = BackgroundRect();
    if (Floating && background && background != Host().GetComponent<RectTransform>()) {
        // Move the background so its centre lies under the pointer.
        backgroundHome = background->AnchoredPosition;
        movedBackground = true;
        // The background's parent's scale turns pixels into its units.
        const Rect& r = background->ScreenRect();
        const Rect& l = background->LayoutRect();
        const Vector2 offset = eventData.Position - r.Center();
        if (r.width > 0 && r.height > 0) {
            background->AnchoredPosition += Vector2{offset.x * l.width / r.width, -offset.y * l.height / r.height};
        }
        floatingCenter = eventData.Position;
    }
    OnDrag(eventData);
}

void Joystick::OnDrag(const PointerEventData& eventData) {
    if (eventData.PointerId != pointerId) return;
    const RectTransform* background = BackgroundRect();
    if (!background) return;
    const Rect& r = background->ScreenRect();
    const float radius = r.width * 0.5f;
    if (!(radius > 0.0f)) return;
    // A floating background has moved under the press; the cached rectangle is from before.
    const Vector2 centre = movedBackground ? floatingCenter : r.Center();
    const Vector2 offset = eventData.Position - centre;
    // Screen y points down; the stick's y points up.
    input = Vector2::ClampMagnitude(Vector2{offset.x / radius, -offset.y / radius}, 1.0f);
    PlaceHandle();
}

void Joystick::OnPointerUp(const PointerEventData& eventData) {
    if (eventData.PointerId != pointerId) return;
    const bool tap = tapTimer < MaxTapTime && input.Magnitude() < DeadZone;
    Release();
    if (tap) OnTap.Invoke();
}

void Joystick::Release() {
    input = {};
    pointerId = NoPointer;
    if (movedBackground) {
        if (RectTransform* background = BackgroundRect()) background->AnchoredPosition = backgroundHome;
        movedBackground = false;
    }
    PlaceHandle();
}

void Joystick::PlaceHandle() {
    RectTransform* handle = Handle.Get();
    const RectTransform* background = BackgroundRect();
    if (!handle || !background) return;
    // The handle is pinned to the centre of its parent (the background) and moved from there.
    // Only the picture shows the handle: a headless run that nobody draws need not lay out
    // for it. In a window the last pass is this frame's or the one before.
    const float radius = background->LastLayoutRect().width * 0.5f;
    const Vector2 v = CurrentInput();
    handle->AnchorMin = handle->AnchorMax = Vector2{0.5f, 0.5f};
    handle->AnchoredPosition = v * (radius * HandleRange);
}

THICKET_COMPONENT(Joystick)

}  // namespace Engine
