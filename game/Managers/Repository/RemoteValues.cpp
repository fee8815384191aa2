/*
 * Passes typed reads and the completion subscription on to the runtime's RemoteSettings system,
 * which is looked up again on every call, so nothing is cached here and a runtime without that
 * system is handled call by call.
 */
#include "Managers/Repository/RemoteValues.h"

#include "engine/core/Runtime.h"
#include "engine/services/RemoteSettings.h"

namespace Development::Managers::Repository {

void RemoteValues::AddCompletionListener(Engine::Runtime& runtime, std::function<void()> listener) {
    auto* remote = runtime.GetSystem<Engine::RemoteSettings>();
    if (!remote) return;
    // A fetch that completed before this subscription still counts: the listener hears it now.
    if (remote->HasCompleted()) listener();
    // The service hands its listeners a bool, which is dropped here: the listener runs whatever
    // its value. This line has to stay after the immediate call, since the move leaves `listener`
    // unfit to be called.
    remote->AddCompletionListener([listener = std::move(listener)](bool) { listener(); });
}

int RemoteValues::Read(Engine::Runtime& runtime, const std::string& key, int defaultValue) {
    auto* remote = runtime.GetSystem<Engine::RemoteSettings>();
    return remote ? remote->GetInt(key, defaultValue) : defaultValue;
}

float RemoteValues::Read(Engine::Runtime& runtime, const std::string& key, float defaultValue) {
    auto* remote = runtime.GetSystem<Engine::RemoteSettings>();
    return remote ? remote->GetFloat(key, defaultValue) : defaultValue;
}

bool RemoteValues::Read(Engine::Runtime& runtime, const std::string& key, bool defaultValue) {
    auto* remote = runtime.GetSystem<Engine::RemoteSettings>();
    return remote ? remote->GetBool(key, defaultValue) : defaultValue;
}

}  // namespace Development::Managers::Repository
