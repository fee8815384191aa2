#pragma once
#include <climits>
#include <functional>
#include <string_view>

namespace Engine {
class Runtime;
class PreferenceStore;
}  // namespace Engine

namespace Development::Settings {

// The runtime's preference store; throws InvalidOperationException when none was set up.
Engine::PreferenceStore& Prefs(Engine::Runtime& runtime);

// A stored whole number that must lie in [minimum, maximum]. The store is outside input (edited
// by hand, written by another build, damaged): a value outside the range reads as
// `defaultValue`, with one warning per key and store.
int ReadStoredInt(Engine::PreferenceStore& store, std::string_view key, int defaultValue, int minimum = INT_MIN,
                  int maximum = INT_MAX);
// The same for a value that must be one of a few (`expected` says which, for the warning).
int ReadStoredInt(Engine::PreferenceStore& store, std::string_view key, int defaultValue,
                  const std::function<bool(int)>& valid, std::string_view expected);

}  // namespace Development::Settings
