/*
 * Relays the frame's late pass to a list of callbacks held by one registered component. Awake
 * fills the static reference that the static functions go through, and LateUpdate invokes the
 * list.
 */
#include "DailyQuests/UpdateCaller.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace Development::DailyQuests {

void UpdateCaller::AddUpdateCallback(Engine::Runtime& runtime, Callback callback) {
    if (!instance) {
        Engine::Debug::LogWarning("There is no UpdateCaller in the scene: one is made for the per-frame callbacks");
        // The listener is added through instance below, so Awake must have set it by the time
        // AddComponent returns.
        runtime.CreateObject("UpdateCaller").AddComponent<UpdateCaller>();
    }
    instance->updateCallback.AddListener(std::move(callback));
}

void UpdateCaller::RemoveUpdateCallback(const Callback& callback) {
    if (UpdateCaller* caller = instance.Get()) caller->updateCallback.RemoveListener(callback);
}

size_t UpdateCaller::CallbackCount() {
    const UpdateCaller* caller = instance.Get();
    return caller ? caller->updateCallback.ListenerCount() : 0;
}

void UpdateCaller::Awake() {
    if (instance && instance.Get() != this) {
        // Keeps LateUpdate quiet for as long as the object still exists after Destroy.
        duplicate = true;
        GetRuntime().Destroy(Host());
        return;
    }
    instance = this;
    GetRuntime().DontDestroyOnLoad(Host());
}

void UpdateCaller::LateUpdate() {
    if (!duplicate) updateCallback.Invoke();
}

THICKET_COMPONENT(UpdateCaller)

}  // namespace Development::DailyQuests
