#pragma once
#include "engine/ui/UiBehaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/ui/IDragHandler.h"
#include "engine/ui/IPointerDownHandler.h"
#include "engine/ui/IPointerUpHandler.h"
#include "engine/ui/UiEvent.h"

namespace Engine {

class RectTransform;

// The on-screen stick. A pointer pressed on the stick's object (or its background) drags the
// handle; the input is the pointer's offset from the background's centre divided by the
// background's radius (half its width), so the edge of the background is a full push.
//
// Direction(): the input clamped to length 1, x right and y up; zero while the input's length is
// at most DeadZone. The raw length (Magnitude) is not cut by the dead zone.
//
// Tap: the tap timer restarts when the pointer goes down and grows by the scaled frame time every
// frame; when the pointer comes up, OnTap is raised if the timer is below MaxTapTime and the
// input's length is below DeadZone. Then the input returns to zero and the handle to the centre.
// A stick whose DeadZone is 0 never taps.
//
// Keyboard and gamepad: SetExternalInput gives the stick an input that is used while no pointer
// holds it (the handle shows it too); it stays until changed.
class Joystick : public UiBehaviour, public IPointerDownHandler, public IPointerUpHandler, public IDragHandler {
public:
    Joystick() : UiBehaviour(UiKind::Joystick) {}
    // Fraction of the full push inside which Direction() reads zero and a release may be a tap.
    float DeadZone = 0.1f;
    // How far the handle travels, as a fraction of the background's radius.
    float HandleRange = 1.0f;
    // Seconds (scaled time).
    float MaxTapTime = 0.2f;
    // The stick's background jumps to where the pointer goes down, and back when it comes up.
    bool Floating = false;
    Ref<RectTransform> Background;
    Ref<RectTransform> Handle;

    UiEvent<> OnTap;

    Vector2 Direction() const;
    float Horizontal() const { return Direction().x; }
    float Vertical() const { return Direction().y; }
    // Length of the input before the dead zone, at most 1.
    float Magnitude() const;
    // A pointer holds the stick.
    bool IsHeld() const { return pointerId != NoPointer; }
    float TapTimer() const { return tapTimer; }

    void SetExternalInput(Vector2 input);
    Vector2 ExternalInput() const { return externalInput; }

    void VisitFields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnPointerDown(const PointerEventData& eventData) override;
    void OnDrag(const PointerEventData& eventData) override;
    void OnPointerUp(const PointerEventData& eventData) override;
    bool UseDragThreshold() const override { return false; }

private:
    static constexpr int NoPointer = -1000000;
    RectTransform* BackgroundRect() const;
    Vector2 CurrentInput() const;
    void Release();
    void PlaceHandle();

    Vector2 input;  // from the pointer, clamped to length 1
    Vector2 externalInput;
    float tapTimer = 0.0f;
    int pointerId = NoPointer;
    Vector2 backgroundHome;
    Vector2 floatingCenter;
    bool movedBackground = false;
};

}  // namespace Engine
