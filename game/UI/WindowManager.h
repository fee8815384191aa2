#pragma once
#include <vector>

#include "engine/core/SceneObject.h"

namespace Development::UI {

class Window;

// Keeps at most one of its windows open. Every window that names this manager belongs to it,
// open or closed in the scene file; when the manager is created every one of them but
// StartWindow is closed and StartWindow is opened, so no two windows ever show together.
class WindowManager : public Engine::Component {
public:
    Engine::Ref<Window> StartWindow;

    // Every window of this manager, in the scene's order.
    const std::vector<Engine::Ref<Window>>& Windows() const { return windows; }
    Window* CurrentWindow() const { return currentWindow.Get(); }
    void SetCurrentWindow(Window* window);

    // true: closes the current window (if any), then opens `window` and makes it current (the
    // current one itself is closed and opened again). false: closes `window`; the current window
    // stays what it was, so closing it leaves none open.
    void SetWindowState(Window& window, bool state);
    // Window::SetActive(state) for every window in order (with true, the last one stays open).
    void SetWindowsState(bool state);

    void VisitFields(Engine::FieldVisitor& v) override { v("StartWindow", StartWindow); }
    void Awake() override;

private:
    std::vector<Engine::Ref<Window>> windows;
    Engine::Ref<Window> currentWindow;
};

}  // namespace Development::UI
