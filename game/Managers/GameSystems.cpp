#include "Managers/GameSystems.h"

#include "engine/core/DisplaySettings.h"
#include "engine/core/Runtime.h"
#include "engine/input/InputSystem.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/AnimationLibrary.h"
#include "engine/ui/UiSystem.h"

namespace Development::Managers {

void InstallGameSystems(Engine::Runtime& runtime, Engine::PlatformServicesOptions services) {
    Engine::PlatformServices::Install(runtime, std::move(services));
    runtime.AddSystem<Engine::PhysicsWorld>(runtime);
    runtime.AddSystem<Engine::NavigationSystem>(runtime);
    Engine::AnimationLibrary::Of(runtime);
    // Before any window: systems go newest first, and the window still talks to these as it closes.
    runtime.AddSystem<Engine::UiSystem>(runtime);
    runtime.AddSystem<Engine::InputSystem>(runtime);
    // What the settings ask of the window (frame rate, full screen); a window follows it.
    Engine::DisplaySettings::Of(runtime);
}

}  // namespace Development::Managers
