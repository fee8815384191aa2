#pragma once
#include <cstddef>
#include <string>

namespace Engine {

// Where remote settings come from and how long a fetch may take.
struct RemoteSettingsOptions {
    // Empty: no source (the fetch completes as "not updated" and the defaults stay). An http
    // or https URL is fetched over the network; anything else without "://" is a path to a
    // JSON file. Other schemes (file://, ftp://, ...) are refused.
    std::string Source;
    double ConnectTimeoutSeconds = 5;
    double TotalTimeoutSeconds = 10;
    // A document larger than this is refused while it arrives, never read whole.
    std::size_t MaxBodyBytes = 1u << 20;
    // A string setting longer than this reads as its default.
    std::size_t MaxStringBytes = 64u << 10;
};

}  // namespace Engine
