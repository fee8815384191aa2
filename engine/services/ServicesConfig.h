#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/platform/NetworkMode.h"
#include "engine/services/AdsSimulationSettings.h"
#include "engine/services/AnalyticsOptions.h"
#include "engine/services/AttributionSettings.h"
#include "engine/services/RemoteSettingsOptions.h"

namespace Engine {

// The settings of the platform services, from data/ProjectSettings/Services.json: SDK keys and
// identifiers, the advertising simulation, the analytics endpoint, the remote settings source
// and the network override. Keys live here and nowhere in code.
//
//   { "ads": { "sdkKey": "...", "rewardedAdUnitId": "...", "simulation": { "fillRate": 0.9, ... } },
//     "analytics": { "endpoint": "", "apiKey": "...", "flushIntervalSeconds": 5, ... },
//     "attribution": { "developerKey": "...", "appId": "...", "callbackObjectName": "..." },
//     "remoteSettings": { "source": "", "connectTimeoutSeconds": 5, "timeoutSeconds": 10, ... },
//     "network": { "mode": "auto" } }
//
// Every field is optional (the defaults of the option structs apply). A relative remote
// settings path is taken relative to the folder of the configuration file.
struct ServicesConfig {
    static constexpr const char* DefaultRelativePath = "ProjectSettings/Services.json";

    std::string AdsSdkKey;
    std::string RewardedAdUnitId;
    AdsSimulationSettings AdsSimulation;
    AnalyticsOptions Analytics;  // its DataFolder is left for the caller
    AttributionSettings Attribution;
    RemoteSettingsOptions Remote;
    NetworkMode Network = NetworkMode::Auto;

    // A missing file gives the defaults with a warning; a file that is not valid, or a field of
    // the wrong form, throws DataError naming the file and the field.
    static ServicesConfig Load(const std::filesystem::path& file);
    static ServicesConfig Parse(std::string_view json, const std::string& sourceName,
                                const std::filesystem::path& baseFolder = {});
};

}  // namespace Engine
