/*
 * Passes the configured key, the ids and the callback object's name to the install-attribution SDK
 * and starts it, or logs a warning and does nothing when the platform services are absent.
 */
#include "Attribution/AttributionInit.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/services/IAttributionSdk.h"
#include "engine/services/PlatformServices.h"

namespace Development::Attribution {

void AttributionInit::Start() {
    auto* services = GetRuntime().GetSystem<Engine::PlatformServices>();
    if (!services) {
        Engine::Debug::LogWarning("attribution: no platform services; install attribution is off");
        return;
    }
    Engine::IAttributionSdk& sdk = services->Attribution();
    if (sdk.IsStarted()) return;
    const Engine::AttributionSettings& settings = services->Config().Attribution;
    // Both ids are set before Start, so the SDK already has them when it begins.
    sdk.SetDeveloperKey(settings.DeveloperKey);
    sdk.SetCustomerUserId(sdk.GetInstallationId());
    sdk.SetAppId(settings.AppId);
    sdk.Start(settings.DeveloperKey, settings.CallbackObjectName);
}

THICKET_COMPONENT(AttributionInit)

}  // namespace Development::Attribution
