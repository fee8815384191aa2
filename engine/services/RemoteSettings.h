#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/core/RuntimeSystem.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/services/RemoteSettingsDocument.h"
#include "engine/services/RemoteSettingsOptions.h"
#include "engine/services/ServiceEvent.h"

namespace Engine {

// The remote settings service: balance values tuned after release. A fetch reads the source: an
// http(s) URL on a worker thread within its time limits, or a local JSON file at once. Its
// completion is delivered on the main thread, from this system's input hook of a later frame
// (the next one for a file), never inside Fetch, to every subscriber with
// `updated` = true when a new document replaced the values, false otherwise (no source, network
// failure, refused document: the previous values, at first none, stay).
//
// Reads are by key with the caller's default. A value of the wrong type, not finite, or
// absurdly large reads as the default, and the first such read of each key is logged as a
// warning (once per key and document).
class RemoteSettings : public RuntimeSystem {
public:
    using CompletionEvent = ServiceEvent<bool>;

    explicit RemoteSettings(RemoteSettingsOptions options = {});
    // Cancels a running fetch (it ends within moments) and drops undelivered completions.
    ~RemoteSettings() override;
    RemoteSettings(const RemoteSettings&) = delete;
    RemoteSettings& operator=(const RemoteSettings&) = delete;

    // Starts a fetch, unless one is running (its completion will answer this call too).
    void Fetch();
    // Fetches again: at once, or right after the running fetch completes.
    void Refresh();
    bool IsFetching() const { return fetching; }
    // Whether any completion has been delivered yet. Listeners that subscribe later (a
    // repository whose first frame comes after the fetch) read the values in force at once
    // instead of waiting for a completion that already happened.
    bool HasCompleted() const { return completions > 0; }
    // Blocks until a running fetch has its outcome (bounded by the fetch's own time limits);
    // the completion is then delivered by the next frame's input phase, as always. Headless
    // runs call it so that a match never depends on how fast the source answered.
    void WaitForFetch();
    // The source and the values of the document in force, for a one-line statement of what a
    // run uses ("3 values from 'x.json': CrossbowDamage=40, ..."); at most `maxListed` listed.
    std::string DescribeValues(std::size_t maxListed = 24) const;

    CompletionEvent::Id AddCompletionListener(std::function<void(bool updated)> listener) {
        return completion.Subscribe(std::move(listener));
    }
    void RemoveCompletionListener(CompletionEvent::Id id) { completion.Unsubscribe(id); }

    int GetInt(std::string_view key, int defaultValue) const;
    float GetFloat(std::string_view key, float defaultValue) const;
    bool GetBool(std::string_view key, bool defaultValue) const;
    std::string GetString(std::string_view key, std::string_view defaultValue) const;
    bool HasKey(std::string_view key) const { return document.Find(key) != nullptr; }
    std::vector<std::string> Keys() const { return document.Keys(); }

    // Replaces the values with a document given as text and notifies the subscribers at once,
    // on the calling (main) thread; false, with nothing changed, for a document refused.
    // For tools and tests that have the settings in hand.
    bool ApplyDocument(std::string_view json);

    const RemoteSettingsOptions& Options() const { return options; }
    // Takes effect at the next fetch.
    void SetSource(std::string source) { options.Source = std::move(source); }

    // Delivers finished fetches (the frame's input phase).
    void PollInput() override;

private:
    struct Outcome;
    void StartWorker();
    void Complete(Outcome& outcome);
    void WarnOnce(std::string_view key, RemoteSettingsDocument::ReadResult result) const;

    RemoteSettingsOptions options;
    RemoteSettingsDocument document;
    CompletionEvent completion;
    MainThreadQueue queue;
    std::thread worker;
    std::atomic<bool> cancel{false};
    bool fetching = false;
    bool refetchRequested = false;
    int completions = 0;
    mutable std::set<std::string, std::less<>> warnedKeys;
};

}  // namespace Engine
