#pragma once
#include <string>

namespace Engine {
class Runtime;
}

namespace App {

struct AppOptions;

// The systems every run has, windowed or not: platform services (data folder, preference
// store, remote settings, network, ads, analytics, attribution), physics, navigation, animation
// data, the user interface and input. Returns false with the reason in `error` when the player's
// data cannot be used (another game holds it, the folder is not writable, a bad settings file).
bool InstallCommonSystems(Engine::Runtime& runtime, const AppOptions& options, std::string& error);

}  // namespace App
