#pragma once
#include "engine/ui/UiBehaviour.h"
#include "engine/math/Color.h"

namespace Engine {

// Anything a widget draws (an image or a text): its colour and whether it catches the pointer.
// Pointer events go to the topmost active and enabled graphic whose RaycastTarget is set.
class Graphic : public UiBehaviour {
public:
    Engine::Color Color = Engine::Color::White();
    bool RaycastTarget = true;

    void VisitFields(FieldVisitor& v) override;

    // The colour as drawn: Color times the tint a button lays on its target graphic.
    Engine::Color DrawColor() const;
    void SetTint(Engine::Color value) { tint = value; }
    Engine::Color Tint() const { return tint; }

protected:
    explicit Graphic(UiKind kind) : UiBehaviour(kind) {}

private:
    Engine::Color tint = Engine::Color::White();
};

}  // namespace Engine
