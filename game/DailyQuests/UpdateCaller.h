#pragma once
#include "Events/Event.h"
#include "engine/core/SceneObject.h"

namespace Development::DailyQuests {

// Gives plain objects (the distance quest) a call every frame. The call comes after every
// component's own frame work (in the after-all-frames pass), so a callback sees where things
// ended up in this frame: a character's walk done and the character back on the ground plane,
// not the passing positions a physics step or a climb leaves in between.
//
// One for the run: it survives scene loads, and a second one (the menu scene is built again
// after every match) stands down and destroys its object.
class UpdateCaller : public Engine::Component {
public:
    using Callback = Events::Event<>::Callback;

    // Appends to the registered caller's callbacks. Without one, one is made (with a warning),
    // so a callback is never lost.
    static void AddUpdateCallback(Engine::Runtime& runtime, Callback callback);
    // Removes every entry of that target and method; nothing when there is no caller.
    static void RemoveUpdateCallback(const Callback& callback);
    // The number of callbacks of the registered caller (0 without one).
    static size_t CallbackCount();

    void Awake() override;
    void LateUpdate() override;

private:
    static inline Engine::Ref<UpdateCaller> instance;
    Events::Event<> updateCallback;
    bool duplicate = false;
};

}  // namespace Development::DailyQuests
