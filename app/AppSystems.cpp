#include "app/AppSystems.h"

#include "app/AppOptions.h"
#include "engine/core/Runtime.h"
#include "engine/input/InputSystem.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/NetworkMode.h"
#include "engine/render/AnimationLibrary.h"
#include "engine/services/PlatformServices.h"
#include "engine/ui/UiSystem.h"

namespace App {

bool InstallCommonSystems(Engine::Runtime& runtime, const AppOptions& options, std::string& error) {
    Engine::PlatformServicesOptions services;
    services.DataFolder = options.dataDir;
    if (options.remoteSettings) services.RemoteSettingsSource = *options.remoteSettings;
    if (options.network) services.Network = Engine::ParseNetworkMode(*options.network);
    try {
        Engine::PlatformServices::Install(runtime, std::move(services));
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    runtime.AddSystem<Engine::PhysicsWorld>(runtime);
    runtime.AddSystem<Engine::NavigationSystem>(runtime);
    Engine::AnimationLibrary::Of(runtime);
    // Before any window: systems go newest first, and the window still talks to these as it closes.
    runtime.AddSystem<Engine::UiSystem>(runtime);
    runtime.AddSystem<Engine::InputSystem>(runtime);
    return true;
}

}  // namespace App
