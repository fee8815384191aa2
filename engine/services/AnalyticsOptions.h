#pragma once
#include <cstddef>
#include <filesystem>
#include <string>

namespace Engine {

// Where analytics events go ("analytics" in Services.json, plus the data folder).
struct AnalyticsOptions {
    // The player's data folder; the events file lives there.
    std::filesystem::path DataFolder;
    std::string FileName = "analytics-events.jsonl";
    // Buffered events are written (and uploaded) this often, in unscaled seconds.
    double FlushIntervalSeconds = 5;
    // Events waiting in memory, for the file or for the upload; past it the oldest are dropped.
    std::size_t MaxBufferedEvents = 1000;
    // Past this size the file is renamed to "<name>.1" (replacing the older one) and restarted.
    std::size_t MaxFileBytes = 4u << 20;
    // Empty: no upload. Otherwise batches of JSON lines are POSTed here.
    std::string Endpoint;
    // Sent as the "X-Api-Key" header when not empty; never logged.
    std::string ApiKey;
    double ConnectTimeoutSeconds = 5;
    double TotalTimeoutSeconds = 10;
};

}  // namespace Engine
