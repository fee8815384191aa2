#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "engine/platform/NetworkMode.h"
#include "engine/services/ServicesConfig.h"

namespace Engine {

// What PlatformServices::Install needs; everything the command line can change is here.
struct PlatformServicesOptions {
    // The player's data folder (`--data-dir`); empty: $XDG_DATA_HOME/thicket, else
    // ~/.local/share/thicket.
    std::filesystem::path DataFolder;
    // The services configuration; empty: <runtime data dir>/ProjectSettings/Services.json.
    std::filesystem::path ConfigFile;
    // Used instead of reading ConfigFile (tests, tools).
    std::optional<ServicesConfig> Config;
    // `--remote-settings`: replaces the configured source (an empty text: no source).
    std::optional<std::string> RemoteSettingsSource;
    // `--network`: replaces the configured reachability mode.
    std::optional<NetworkMode> Network;
    // Start the first remote settings fetch at the end of the first frame, after every
    // component of the first scene has had its first-frame handler and subscribed.
    bool FetchRemoteSettingsAtStart = true;
};

}  // namespace Engine
