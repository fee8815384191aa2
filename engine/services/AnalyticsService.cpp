/*
 * Collects events as lines of JSON in memory, appends them to a file in batches and, when an
 * endpoint is set, uploads them from a worker thread. ReportEvent fills the buffer; EndFrame
 * applies finished uploads and calls Flush once the interval has passed. Flush writes the buffer
 * to the file, moves it into the upload queue and lets StartUpload send one batch at a time. The
 * worker does not touch that queue: it posts its result, which Drain runs later.
 */
#include "engine/services/AnalyticsService.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/XmlText.h"

namespace Engine {

// The parameter has been moved from, so folder and the checks read this->options.
AnalyticsService::AnalyticsService(Runtime& runtime, AnalyticsOptions options)
    : runtime(runtime), options(std::move(options)), folder(this->options.DataFolder) {
    if (!DataFolder::IsValidFileName(this->options.FileName))
        throw std::invalid_argument("analytics: not a plain file name: '" + this->options.FileName + "'");
    HttpClient::Initialize();
    lastFlush = runtime.GetTime().UnscaledTimeSinceStart();
}

// The join ends the thread's use of this object before its members go away, with cancel set first
// for the request under way. The last buffered events reach the file but are not uploaded.
AnalyticsService::~AnalyticsService() {
    cancel = true;
    if (worker.joinable()) worker.join();
    WriteBufferToFile();
}

void AnalyticsService::ReportEvent(std::string_view name, const AnalyticsParameters& parameters) {
    nlohmann::ordered_json line;
    // Counts events that are dropped later too, so a loss shows as a gap in the numbers.
    line["seq"] = ++sequence;
    line["time"] = XmlText::FormatDateTime(runtime.Clock().Now());
    line["name"] = name;
    auto& params = line["params"] = nlohmann::ordered_json::object();
    for (const auto& [key, value] : parameters) params[key] = value;
    // Texts that are not valid UTF-8 are written with replacement characters, never refused.
    buffer.push_back(line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    if (buffer.size() > options.MaxBufferedEvents) {
        buffer.erase(buffer.begin());
        if (!warnedDropped) {
            warnedDropped = true;
            Debug::LogWarning("analytics: the event buffer is full; the oldest events are dropped");
        }
    }
}

void AnalyticsService::SendBufferedEvents() { Flush(); }

void AnalyticsService::EndFrame() {
    // Runs before the flush, so that a finished upload has cleared uploadingCount and the next
    // batch can start in the same frame.
    queue.Drain();
    const double now = runtime.GetTime().UnscaledTimeSinceStart();
    if (now - lastFlush >= options.FlushIntervalSeconds) Flush();
}

void AnalyticsService::Flush() {
    lastFlush = runtime.GetTime().UnscaledTimeSinceStart();
    if (!buffer.empty()) {
        // The file comes first, because the upload step moves the texts out of the buffer.
        WriteBufferToFile();
        if (!options.Endpoint.empty())
            for (auto& line : buffer) uploadQueue.push_back(std::move(line));
        buffer.clear();
        TrimUploadQueue();
    }
    // Runs even when nothing new was buffered, which gives a failed batch its next try.
    StartUpload();
}

void AnalyticsService::WriteBufferToFile() {
    if (buffer.empty()) return;
    std::string bytes;
    for (const auto& line : buffer) {
        bytes += line;
        bytes.push_back('\n');
    }
    try {
        const std::size_t size = folder.FileSize(options.FileName);
        // A batch is not split between files: with a limit of 1000 bytes, 900 in the file and 200
        // to write, the file is renamed first. An empty file takes a batch of whatever size.
        if (size > 0 && size + bytes.size() > options.MaxFileBytes)
            folder.RenameFile(options.FileName, options.FileName + ".1");
        folder.AppendToFile(options.FileName, bytes);
        warnedFile = false;
    } catch (const std::exception& e) {
        if (!warnedFile) {
            warnedFile = true;
            Debug::LogError(std::string("analytics: cannot write the events file: ") + e.what());
        }
    }
}

void AnalyticsService::TrimUploadQueue() {
    bool dropped = false;
    // Never the batch in flight: its completion removes exactly those lines.
    while (uploadQueue.size() > options.MaxBufferedEvents && uploadQueue.size() > uploadingCount) {
        // With a limit of 1000, 1100 lines queued and 100 in flight, this removes index 100 a
        // hundred times.
        uploadQueue.erase(uploadQueue.begin() + static_cast<std::ptrdiff_t>(uploadingCount));
        dropped = true;
    }
    if (dropped && !warnedDropped) {
        warnedDropped = true;
        Debug::LogWarning("analytics: events could not be uploaded for a long time; the oldest are dropped");
    }
}

void AnalyticsService::StartUpload() {
    if (options.Endpoint.empty() || uploadingCount > 0 || uploadQueue.empty()) return;
    // Assigning to a std::thread that is still joinable would end the program.
    if (worker.joinable()) worker.join();  // the last one has posted its result already
    // The batch stays at the front of the queue until its success is known, so a failure loses
    // nothing.
    uploadingCount = std::min(uploadQueue.size(), MaxEventsPerUpload);
    std::string body;
    for (std::size_t i = 0; i < uploadingCount; ++i) {
        body += uploadQueue[i];
        body.push_back('\n');
    }
    std::vector<std::string> headers;
    if (!options.ApiKey.empty()) headers.push_back("X-Api-Key: " + options.ApiKey);
    const HttpClient::Limits limits{options.ConnectTimeoutSeconds, options.TotalTimeoutSeconds, 64u << 10};
    worker = std::thread([this, body = std::move(body), headers = std::move(headers), limits, url = options.Endpoint] {
        auto response = HttpClient::Post(url, body, "application/x-ndjson", headers, limits, &cancel);
        queue.Post([this, ok = response.Ok, error = std::move(response.Error)] {
            if (ok) {
                uploadQueue.erase(uploadQueue.begin(), uploadQueue.begin() + static_cast<std::ptrdiff_t>(uploadingCount));
                warnedUpload = false;
            } else if (!warnedUpload) {
                warnedUpload = true;
                Debug::LogWarning("analytics: upload failed, will retry: " + error);
            }
            // Reset only after the erase that needs it, and before the trim, which may then drop
            // lines of a failed batch.
            uploadingCount = 0;
            TrimUploadQueue();
        });
    });
}

}  // namespace Engine
