#pragma once
#include <map>
#include <string>
#include <variant>

#include "engine/platform/PreferenceStore.h"

// The state a preference store holds after the save of iteration k of the crash test, whatever
// it held before: every key of the pattern is set or deleted each time, and every 25th
// iteration starts with DeleteAll. Iteration 0 is the empty store.
namespace PreferenceCrashPattern {

using Value = std::variant<int, float, std::string>;
constexpr int Slots = 13;

inline std::map<std::string, Value> Expected(int k) {
    std::map<std::string, Value> state;
    if (k == 0) return state;
    state["iter"] = k;
    state["float"] = static_cast<float>(k) * 0.5f + 0.25f;
    // Lengths up to a few pages, so a save touches several database pages.
    state["text"] = std::string(static_cast<size_t>(k * 37 % 9000), static_cast<char>('a' + k % 26));
    for (int i = 0; i <= k % Slots; ++i) state["slot" + std::to_string(i)] = k * 1000 + i;
    return state;
}

inline void Apply(Engine::PreferenceStore& store, int k) {
    if (k % 25 == 0) store.DeleteAll();
    store.SetInt("iter", k);
    store.SetFloat("float", static_cast<float>(k) * 0.5f + 0.25f);
    store.SetString("text", std::string(static_cast<size_t>(k * 37 % 9000), static_cast<char>('a' + k % 26)));
    for (int i = 0; i < Slots; ++i) {
        const std::string key = "slot" + std::to_string(i);
        if (i <= k % Slots)
            store.SetInt(key, k * 1000 + i);
        else
            store.DeleteKey(key);
    }
}

}  // namespace PreferenceCrashPattern
