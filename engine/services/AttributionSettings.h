#pragma once
#include <string>

namespace Engine {

// Settings of the install-attribution start-up ("attribution" in Services.json).
struct AttributionSettings {
    std::string DeveloperKey;        // a token of letters and digits
    std::string AppId;               // the application's package identifier
    std::string CallbackObjectName;  // the scene object that receives the SDK's callbacks
};

}  // namespace Engine
