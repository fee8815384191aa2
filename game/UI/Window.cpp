/*
 * Hands a window's open and close requests to its WindowManager, which does the actual switching.
 * Without a manager a request only logs a warning and the window stays as it was.
 */
#include "UI/Window.h"

#include "UI/WindowManager.h"
#include "engine/core/Log.h"
#include "engine/ui/UiActions.h"

namespace Development::UI {

void Window::VisitFields(Engine::FieldVisitor& v) { v("WindowManager", windowManager); }

void Window::SetWindowManager(WindowManager* manager) { windowManager = Engine::Ref<WindowManager>(manager); }

void Window::SetActive(bool state) {
    WindowManager* manager = windowManager.Get();
    if (!manager) {
        Engine::Debug::LogWarning("Нет компонента WindowManager: " + Host().Path());
        return;
    }
    manager->SetWindowState(*this, state);
}

THICKET_COMPONENT(Window)
THICKET_UI_ACTION(Window, SetActive)

}  // namespace Development::UI
