#include "UI/LoadingScreen.h"

#include "UI/Window.h"
#include "UI/WindowManager.h"
#include "engine/core/Runtime.h"
#include "engine/core/RuntimeSystem.h"

namespace Development::UI {

namespace {

// The run's memory of the splash: it lives as long as the runtime, so a process that runs
// several games one after another (the tests) shows the splash in each.
struct SplashRecord : Engine::RuntimeSystem {
    bool showed = false;
};

SplashRecord& RecordOf(Engine::Runtime& runtime) {
    if (auto* record = runtime.GetSystem<SplashRecord>()) return *record;
    return runtime.AddSystem<SplashRecord>();
}

}  // namespace

bool LoadingScreen::Showed(Engine::Runtime& runtime) { return RecordOf(runtime).showed; }
void LoadingScreen::SetShowed(Engine::Runtime& runtime, bool value) { RecordOf(runtime).showed = value; }

void LoadingScreen::Start() {
    // Its own menu's manager, the one it sits under; else the scene's.
    WindowManager* manager = Host().GetComponentInParent<WindowManager>();
    if (!manager) manager = GetRuntime().FindObjectOfType<WindowManager>();
    windowManager = Engine::Ref<WindowManager>(manager);
    if (Showed(GetRuntime())) {
        Finish();
        return;
    }
    SetShowed(GetRuntime(), true);
    StartRoutine(ShowThenOpen());
}

Engine::Routine LoadingScreen::ShowThenOpen() {
    co_await Engine::WaitForSeconds(Time);
    Finish();
}

void LoadingScreen::Finish() {
    Host().SetActive(false);
    if (WindowManager* manager = windowManager.Get())
        if (Window* start = manager->StartWindow.Get()) start->SetActive(true);
}

THICKET_COMPONENT(LoadingScreen)

}  // namespace Development::UI
