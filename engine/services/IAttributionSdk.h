#pragma once
#include <string>
#include <string_view>

namespace Engine {

// The install-attribution SDK as the game sees it: the start-up handshake only.
//   SetDeveloperKey(key); SetCustomerUserId(GetInstallationId()); SetAppId(appId);
//   Start(key, callbackObjectName);
class IAttributionSdk {
public:
    virtual ~IAttributionSdk() = default;
    virtual void SetDeveloperKey(std::string key) = 0;
    // The SDK's own identifier of this installation, the same on every start.
    virtual std::string GetInstallationId() = 0;
    virtual void SetCustomerUserId(std::string id) = 0;
    virtual void SetAppId(std::string appId) = 0;
    // `callbackObjectName` names the scene object that receives the SDK's callbacks.
    virtual void Start(std::string_view developerKey, std::string_view callbackObjectName) = 0;
    virtual bool IsStarted() const = 0;
};

}  // namespace Engine
