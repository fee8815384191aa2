#pragma once
#include "engine/core/SceneObject.h"

namespace Development::UI {

class WindowManager;

// One screen of a menu (the start screen, the settings, a shop): its manager keeps one of its
// windows open at a time. Opening and closing activate and deactivate the window's object, so the
// panels inside refresh themselves when enabled.
class Window : public Engine::Component {
public:
    // Opens (true) or closes (false) this window through its manager. Buttons call it from the
    // layout: {"Component": "Window", "Method": "SetActive", "Argument": "Bool", "Bool": true}.
    void SetActive(bool state);
    WindowManager* GetWindowManager() const { return windowManager.Get(); }
    void SetWindowManager(WindowManager* manager);

    void VisitFields(Engine::FieldVisitor& v) override;

private:
    Engine::Ref<WindowManager> windowManager;
};

}  // namespace Development::UI
