#include "Settings/Prefs.h"

#include "engine/core/Exceptions.h"
#include "engine/core/Runtime.h"
#include "engine/platform/PreferenceStore.h"

namespace Development::Settings {

Engine::PreferenceStore& Prefs(Engine::Runtime& runtime) {
    auto* store = runtime.GetSystem<Engine::PreferenceStore>();
    if (!store) throw Engine::InvalidOperationException("the preference store is not open");
    return *store;
}

}  // namespace Development::Settings
