#pragma once

namespace Engine {
class Runtime;
class PreferenceStore;
}  // namespace Engine

namespace Development::Settings {

// The runtime's preference store; throws InvalidOperationException when none was set up.
Engine::PreferenceStore& Prefs(Engine::Runtime& runtime);

}  // namespace Development::Settings
