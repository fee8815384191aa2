#pragma once
#include "engine/core/SceneObject.h"

namespace Development::UI {

class WindowManager;

// The splash shown once per run before the first window: the first menu of a run shows it for
// Time seconds, every later menu (after each match) opens the start window at once.
class LoadingScreen : public Engine::Component {
public:
    float Time = 1.5f;  // scaled seconds

    // Whether the splash has been shown in this run of the runtime (each runtime is a run of its
    // own: a test's fresh runtime shows it again).
    static bool Showed(Engine::Runtime& runtime);
    static void SetShowed(Engine::Runtime& runtime, bool value);

    void VisitFields(Engine::FieldVisitor& v) override { v("Time", Time); }
    void Start() override;

private:
    Engine::Routine ShowThenOpen();
    void Finish();

    Engine::Ref<WindowManager> windowManager;
};

}  // namespace Development::UI
