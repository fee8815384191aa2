#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine {

// Text parameters of an analytics event, in the order they were added.
using AnalyticsParameters = std::vector<std::pair<std::string, std::string>>;

// The analytics SDK as the game sees it: events with a name and text parameters go into a
// buffer that the SDK sends on its own from time to time, or at once when asked.
class IAnalyticsSdk {
public:
    virtual ~IAnalyticsSdk() = default;
    // The parameters are copied; the caller may clear and reuse its map at once.
    virtual void ReportEvent(std::string_view name, const AnalyticsParameters& parameters) = 0;
    virtual void SendBufferedEvents() = 0;
};

}  // namespace Engine
