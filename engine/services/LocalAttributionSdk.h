#pragma once
#include <filesystem>
#include <functional>
#include <string>

#include "engine/core/DateTime.h"
#include "engine/core/RuntimeSystem.h"
#include "engine/platform/DataFolder.h"
#include "engine/services/IAttributionSdk.h"
#include "engine/services/ServiceEvent.h"

namespace Engine {

// The attribution SDK of the desktop build. There is no store to attribute installs to, so it
// keeps the installation's record in the data folder ("attribution.json": a random
// installation id made on first use, the first start, the number of starts, the app id and
// customer user id of the last start) and tells its subscribers whether this start is the
// first one of the installation. Keys are checked, never stored or logged.
class LocalAttributionSdk final : public IAttributionSdk, public RuntimeSystem {
public:
    static constexpr const char* FileName = "attribution.json";

    // `now` gives the local date and time (the runtime's clock, asked at each use).
    LocalAttributionSdk(const std::filesystem::path& dataFolder, std::function<DateTime()> now);

    void SetDeveloperKey(std::string key) override { developerKey = std::move(key); }
    std::string GetInstallationId() override;
    void SetCustomerUserId(std::string id) override { customerUserId = std::move(id); }
    void SetAppId(std::string appId) override { this->appId = std::move(appId); }
    // Refused (logged, not started) without a key, with a key other than the one set, or
    // without an app id.
    void Start(std::string_view key, std::string_view callbackObjectName) override;
    bool IsStarted() const override { return started; }

    const std::string& CustomerUserId() const { return customerUserId; }
    const std::string& AppId() const { return appId; }
    const std::string& CallbackObjectName() const { return callbackObject; }
    int StartCount() const { return startCount; }

    // After a successful Start: true on the first start of this installation.
    ServiceEvent<bool> OnInstallConversion;

private:
    void LoadRecord();
    void SaveRecord();

    DataFolder folder;
    std::function<DateTime()> now;
    std::string developerKey;
    std::string customerUserId;
    std::string appId;
    std::string callbackObject;
    std::string installationId;
    std::string firstStart;
    int startCount = 0;
    bool loaded = false;
    bool started = false;
};

}  // namespace Engine
