#include "Managers/GameSystems.h"

#include "engine/core/DisplaySettings.h"
#include "engine/core/Runtime.h"
#include "engine/input/InputSystem.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/DataFolder.h"
#include "engine/render/AnimationLibrary.h"
#include "engine/ui/UiSystem.h"

namespace Development::Managers {

void InstallGameSystems(Engine::Runtime& runtime, Engine::PlatformServicesOptions services) {
    Engine::PlatformServices::Install(runtime, std::move(services));
    runtime.AddSystem<Engine::PhysicsWorld>(runtime);
    auto& navigation = runtime.AddSystem<Engine::NavigationSystem>(runtime);
    // The arena's mesh is built once per program and arena, then read back at every load.
    if (const auto cache = Engine::DataFolder::ResolveCache(); !cache.empty())
        navigation.SetCacheDirectory(cache / "navigation");
    Engine::AnimationLibrary::Of(runtime);
    // Before any window: systems go newest first, and the window still talks to these as it closes.
    runtime.AddSystem<Engine::UiSystem>(runtime);
    runtime.AddSystem<Engine::InputSystem>(runtime);
    // What the settings ask of the window (frame rate, full screen); a window follows it.
    Engine::DisplaySettings::Of(runtime);
}

}  // namespace Development::Managers
