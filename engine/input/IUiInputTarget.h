#pragma once
#include <string_view>

#include "engine/input/InputEvent.h"
#include "engine/input/UiNavigation.h"
#include "engine/math/Vector2.h"

namespace Engine {

// What the input system hands on to the user interface: the mouse as pointer 0, the wheel,
// typed text and keys for the field being edited, and focus moves. The UI system implements it
// and offers itself through Runtime::ProvideSystemInterface; input finds it there, so input
// needs nothing of the UI's own types. Positions are window pixels, origin top left, y down.
class IUiInputTarget {
public:
    virtual ~IUiInputTarget() = default;
    virtual void SetScreenSize(int width, int height) = 0;
    // True when a widget with a raycast target was under the press.
    virtual bool PointerDown(int pointerId, Vector2 position, MouseButton button) = 0;
    virtual void PointerMove(int pointerId, Vector2 position) = 0;
    virtual void PointerUp(int pointerId, Vector2 position) = 0;
    virtual void PointerCancel(int pointerId) = 0;
    // True when something scrolled.
    virtual bool Scroll(Vector2 position, Vector2 delta) = 0;
    // True when the focus took the command.
    virtual bool Navigate(UiNavigation command) = 0;
    virtual void TextInput(std::string_view utf8) = 0;
    // True when the field being edited took the key.
    virtual bool KeyDown(std::string_view keyName) = 0;
    virtual bool IsEditingText() const = 0;

protected:
    IUiInputTarget() = default;
    IUiInputTarget(const IUiInputTarget&) = default;
    IUiInputTarget& operator=(const IUiInputTarget&) = default;
};

}  // namespace Engine
