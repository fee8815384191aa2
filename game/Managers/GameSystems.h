#pragma once
#include "engine/services/PlatformServices.h"

namespace Engine {
class Runtime;
}

namespace Development::Managers {

// The systems every run of the game has, windowed or headless, in the order they go in:
// platform services (data folder, preference store, remote settings, network, ads, analytics,
// attribution), physics, navigation, animation data, the user interface and input. A window, its
// renderer and audio come after them. Throws what PlatformServices::Install throws when the
// player's data cannot be used.
void InstallGameSystems(Engine::Runtime& runtime, Engine::PlatformServicesOptions services);

}  // namespace Development::Managers
