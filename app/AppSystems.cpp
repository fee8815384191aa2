/*
 * Translates the parsed options into service options and installs the game's systems with them,
 * turning a thrown exception into a returned message.
 */
#include "app/AppSystems.h"

#include "app/AppOptions.h"
#include "Managers/GameSystems.h"
#include "engine/platform/NetworkMode.h"

namespace App {

bool InstallCommonSystems(Engine::Runtime& runtime, const AppOptions& options, std::string& error) {
    Engine::PlatformServicesOptions services;
    services.DataFolder = options.dataDir;
    // An option that was not given leaves the service's own default in place.
    if (options.remoteSettings) services.RemoteSettingsSource = *options.remoteSettings;
    if (options.network) services.Network = Engine::ParseNetworkMode(*options.network);
    try {
        Development::Managers::InstallGameSystems(runtime, std::move(services));
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

}  // namespace App
