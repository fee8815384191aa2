#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/RuntimeSystem.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/services/AnalyticsOptions.h"
#include "engine/services/IAnalyticsSdk.h"

namespace Engine {

class Runtime;

// The analytics SDK of the desktop build. Reported events wait in a buffer; every few seconds
// (and at once on SendBufferedEvents) they are appended, one JSON object per line, to a file in
// the data folder:
//   {"seq":7,"time":"2024-05-01T13:45:12.25+03:00","name":"soft_currency","params":{"category":"buy","value":"-300"}}
// When an endpoint is configured the same lines are POSTed to it in batches
// (application/x-ndjson) from a worker thread; a batch that fails stays queued and goes with
// the next flush. The queues are bounded: when the network is gone for long the oldest events
// are dropped from memory (they are still in the file).
class AnalyticsService final : public IAnalyticsSdk, public RuntimeSystem {
public:
    static constexpr std::size_t MaxEventsPerUpload = 500;

    AnalyticsService(Runtime& runtime, AnalyticsOptions options);
    // Writes what is buffered to the file; an upload in flight is cancelled and its events
    // stay only in the file.
    ~AnalyticsService() override;
    AnalyticsService(const AnalyticsService&) = delete;
    AnalyticsService& operator=(const AnalyticsService&) = delete;

    void ReportEvent(std::string_view name, const AnalyticsParameters& parameters) override;
    void SendBufferedEvents() override;

    // Events not yet in the file.
    std::size_t BufferedEventCount() const { return buffer.size(); }
    // Events in the file but not yet accepted by the endpoint (0 without an endpoint).
    std::size_t PendingUploadCount() const { return uploadQueue.size(); }
    bool IsUploading() const { return uploadingCount > 0; }
    const AnalyticsOptions& Options() const { return options; }

    // Upload completions and the periodic flush (end of the frame).
    void EndFrame() override;

private:
    void Flush();
    void WriteBufferToFile();
    void StartUpload();
    void TrimUploadQueue();

    Runtime& runtime;
    AnalyticsOptions options;
    DataFolder folder;
    MainThreadQueue queue;
    std::thread worker;
    std::atomic<bool> cancel{false};
    std::vector<std::string> buffer;       // JSON lines without their line feed
    std::deque<std::string> uploadQueue;   // the first `uploadingCount` are in flight
    std::size_t uploadingCount = 0;
    double lastFlush = 0;
    uint64_t sequence = 0;
    bool warnedDropped = false;
    bool warnedFile = false;
    bool warnedUpload = false;
};

}  // namespace Engine
