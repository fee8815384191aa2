#include "UI/WindowManager.h"

#include "UI/Window.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace Development::UI {

void WindowManager::Awake() {
    windows.clear();
    // Closed windows count too: the scene file may leave any of them open or closed.
    for (Window* w : GetRuntime().FindObjectsOfType<Window>(true))
        if (w->GetWindowManager() == this) windows.emplace_back(w);
    for (const auto& w : windows)
        if (w.Get() != StartWindow.Get()) w->Host().SetActive(false);
    if (Window* start = StartWindow.Get()) start->SetActive(true);
    else Engine::Debug::LogWarning("Нет стартового окна: " + Host().Path());
}

void WindowManager::SetCurrentWindow(Window* window) { currentWindow = Engine::Ref<Window>(window); }

void WindowManager::SetWindowState(Window& window, bool state) {
    if (!state) {
        window.Host().SetActive(false);
        return;
    }
    if (Window* current = currentWindow.Get()) current->Host().SetActive(false);
    currentWindow = Engine::Ref<Window>(&window);
    window.Host().SetActive(true);
}

void WindowManager::SetWindowsState(bool state) {
    // Copied: a window's handlers may open or close others while this runs.
    const std::vector<Engine::Ref<Window>> list = windows;
    for (const auto& w : list)
        if (Window* window = w.Get()) window->SetActive(state);
}

THICKET_COMPONENT(WindowManager)

}  // namespace Development::UI
