/*
 * Gives access to the preference store and filters the whole numbers read from it. The range form
 * of ReadStoredInt turns its limits into a test and a description, then leaves the check and the
 * warning to the other form.
 */
#include "Settings/Prefs.h"

#include <set>
#include <string>
#include <utility>

#include "engine/core/Log.h"

#include "engine/core/Exceptions.h"
#include "engine/core/Runtime.h"
#include "engine/platform/PreferenceStore.h"

namespace Development::Settings {

Engine::PreferenceStore& Prefs(Engine::Runtime& runtime) {
    auto* store = runtime.GetSystem<Engine::PreferenceStore>();
    if (!store) throw Engine::InvalidOperationException("the preference store is not open");
    return *store;
}

int ReadStoredInt(Engine::PreferenceStore& store, std::string_view key, int defaultValue,
                  const std::function<bool(int)>& valid, std::string_view expected) {
    const int value = store.GetInt(key, defaultValue);
    if (valid(value)) return value;
    // Shared by all calls for the life of the process. The store's path is part of the key, so
    // another store warns anew; emplace reports true just for the first insertion. The bad value
    // itself stays in the store.
    static std::set<std::pair<std::string, std::string>> warned;
    if (warned.emplace(store.DatabasePath().string(), std::string(key)).second)
        Engine::Debug::LogWarning("the saved '" + std::string(key) + "' holds " + std::to_string(value) + ", not " +
                                  std::string(expected) + "; it reads as " + std::to_string(defaultValue));
    return defaultValue;
}

int ReadStoredInt(Engine::PreferenceStore& store, std::string_view key, int defaultValue, int minimum, int maximum) {
    const std::string expected = maximum == INT_MAX ? std::to_string(minimum) + " or more"
                                                    : std::to_string(minimum) + " to " + std::to_string(maximum);
    return ReadStoredInt(store, key, defaultValue, [=](int v) { return v >= minimum && v <= maximum; }, expected);
}

}  // namespace Development::Settings
