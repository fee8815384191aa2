/*
 * Gets a settings document from an http(s) address or a local file and answers typed reads from
 * the last one accepted. StartWorker obtains and parses the document, on a thread for an address
 * and in place for a file, and posts the outcome to the queue. PollInput drains the queue, and
 * Complete then swaps the document in and tells the subscribers. The worker therefore never
 * touches the current document, and a failed fetch leaves the former values in force.
 */
#include "engine/services/RemoteSettings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <optional>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/platform/HttpClient.h"

namespace Engine {

// What one fetch produced. With neither a document nor an error, Complete reports "not updated"
// without logging a warning.
struct RemoteSettings::Outcome {
    std::optional<RemoteSettingsDocument> document;
    std::string error;  // why there is no document; empty with no source
};

namespace {

// A local settings file, read with the same size limit as a download.
// Opened without blocking: opening a named pipe for reading would otherwise wait for a writer
// forever. Anything but a regular file is refused before a byte is read.
std::optional<std::string> ReadSourceFile(const std::string& path, std::size_t maxBytes, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = "cannot open '" + path + "': " + std::system_category().message(errno);
        return std::nullopt;
    }
    std::string bytes;
    struct stat info {};
    // Checked on the open descriptor, not the path, so the file tested is the one that is read
    // even if the path is replaced meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        error = "'" + path + "' is not a regular file";
        return std::nullopt;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal that interrupts the read is no failure; the read is repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // The message is built before close, which may change errno.
            error = "cannot read '" + path + "': " + std::system_category().message(errno);
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        // Tested before appending, so the result never exceeds the limit. With a limit of 100000,
        // reads of 65536 and 34464 bytes are accepted, and one byte more is refused.
        if (bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
            error = "'" + path + "' is larger than " + std::to_string(maxBytes) + " bytes";
            ::close(fd);
            return std::nullopt;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

}  // namespace

RemoteSettings::RemoteSettings(RemoteSettingsOptions options) : options(std::move(options)) { HttpClient::Initialize(); }

// The worker uses this object's cancel flag and queue, so it has to end before they are destroyed.
// The flag asks a running download to stop, and the join waits for it; destroying a joinable
// std::thread would end the program.
RemoteSettings::~RemoteSettings() {
    cancel = true;
    if (worker.joinable()) worker.join();
}

void RemoteSettings::Fetch() {
    // `fetching` stays true until Complete runs, not just until the worker ends, so a call in
    // between is dropped.
    if (fetching) return;
    fetching = true;
    StartWorker();
}

// Unlike Fetch, a call during a fetch is remembered. Several such calls collapse into one more
// fetch, which Complete starts.
void RemoteSettings::Refresh() {
    if (fetching)
        refetchRequested = true;
    else
        Fetch();
}

void RemoteSettings::StartWorker() {
    // The previous worker posted its completion before ending; joining it is immediate.
    if (worker.joinable()) worker.join();
    const std::string source = options.Source;
    if (!HttpClient::IsHttpUrl(source)) {
        // No source, another scheme, or a local file: answered at once (a file is small and
        // local), and delivered at the next frame like any completion, so a headless run with
        // a settings file sees its values in the same frame every time.
        auto outcome = std::make_shared<Outcome>();
        // Any other scheme stops here, file URLs included; a local file is given as a plain path.
        if (source.find("://") != std::string::npos) {
            outcome->error = "only http and https addresses or file paths are accepted as a source";
        } else if (!source.empty()) {
            if (auto bytes = ReadSourceFile(source, options.MaxBodyBytes, outcome->error)) {
                std::string parseError;
                outcome->document = RemoteSettingsDocument::Parse(*bytes, &parseError);
                if (!outcome->document) outcome->error = "the document was refused: " + parseError;
            }
        }
        // Posted and not called directly, so handlers do not run inside Fetch, and a refetch from
        // Complete does not recurse.
        queue.Post([this, outcome] { Complete(*outcome); });
        return;
    }
    const HttpClient::Limits limits{options.ConnectTimeoutSeconds, options.TotalTimeoutSeconds, options.MaxBodyBytes};
    // The source and limits are captured by value, so the thread does not read `options`.
    worker = std::thread([this, source, limits] {
        auto outcome = std::make_shared<Outcome>();
        auto response = HttpClient::Get(source, limits, &cancel);
        if (response.Ok) {
            std::string parseError;
            outcome->document = RemoteSettingsDocument::Parse(response.Body, &parseError);
            if (!outcome->document) outcome->error = "the document was refused: " + parseError;
        } else {
            outcome->error = response.Error;
        }
        queue.Post([this, outcome] { Complete(*outcome); });
    });
}

// Waits for the download but does not deliver it: the values change and `fetching` clears at the
// next PollInput. With a file source there is no worker to wait for.
void RemoteSettings::WaitForFetch() {
    // The worker posts its outcome as its last act and ends within the fetch's time limits.
    if (worker.joinable()) worker.join();
}

// Builds a one-line summary. For three keys and maxListed 2 it reads like "3 values: a=1, b=true,
// and 1 more", with the source named after the count if there is one.
std::string RemoteSettings::DescribeValues(std::size_t maxListed) const {
    const std::vector<std::string> keys = document.Keys();
    std::string out = std::to_string(keys.size()) + (keys.size() == 1 ? " value" : " values");
    if (!options.Source.empty()) out += " from '" + options.Source + "'";
    std::size_t listed = 0;
    for (const std::string& key : keys) {
        if (listed == maxListed) {
            out += ", and " + std::to_string(keys.size() - listed) + " more";
            break;
        }
        out += listed++ == 0 ? ": " : ", ";
        out += key + "=";
        // The key was listed by this same document, so Find is dereferenced without a check.
        const RemoteValue& v = *document.Find(key);
        switch (v.Type) {
            case RemoteValue::Kind::Integer: out += std::to_string(v.Integer); break;
            case RemoteValue::Kind::Number: {
                char buffer[32];
                // to_chars writes the shortest text that reads back as the same number and adds no
                // terminator, hence the append up to its end pointer.
                const auto end = std::to_chars(buffer, buffer + sizeof buffer, v.Number).ptr;
                out.append(buffer, end);
                break;
            }
            case RemoteValue::Kind::Bool: out += v.Bool ? "true" : "false"; break;
            // The content of texts is left out of the summary.
            case RemoteValue::Kind::String: out += "(text)"; break;
            case RemoteValue::Kind::NotFinite: out += "(not finite)"; break;
            case RemoteValue::Kind::Other: out += "(not a value)"; break;
        }
    }
    return out;
}

void RemoteSettings::Complete(Outcome& outcome) {
    // Cleared before the handlers run, so a handler may start the next fetch itself.
    fetching = false;
    ++completions;
    const bool updated = outcome.document.has_value();
    if (updated) {
        document = std::move(*outcome.document);
        // Warnings are per document: a key that is still wrong in the new one is reported again.
        warnedKeys.clear();
    } else if (!outcome.error.empty()) {
        Debug::LogWarning("remote settings not updated: " + outcome.error);
    }
    completion.Invoke(updated);
    // If a handler has already started a fetch, the Fetch here does nothing and the remembered
    // request is met by that one.
    if (refetchRequested) {
        refetchRequested = false;
        Fetch();
    }
}

void RemoteSettings::PollInput() { queue.Drain(); }

// Takes a document at once, without the queue, and leaves a running fetch alone, whose result may
// replace it later. A refused text neither counts as a completion nor reaches the subscribers,
// whereas a failed fetch does both.
bool RemoteSettings::ApplyDocument(std::string_view json) {
    std::string error;
    auto parsed = RemoteSettingsDocument::Parse(json, &error);
    if (!parsed) {
        Debug::LogWarning("remote settings not updated: the document was refused: " + error);
        return false;
    }
    document = std::move(*parsed);
    warnedKeys.clear();
    ++completions;
    completion.Invoke(true);
    return true;
}

// A missing key is normal and stays silent. Other failures are logged once per key, since the
// getters may be called again and again.
void RemoteSettings::WarnOnce(std::string_view key, RemoteSettingsDocument::ReadResult result) const {
    if (result == RemoteSettingsDocument::ReadResult::Ok || result == RemoteSettingsDocument::ReadResult::Missing)
        return;
    if (warnedKeys.find(key) != warnedKeys.end()) return;
    warnedKeys.emplace(key);
    Debug::LogWarning("remote setting '" + std::string(key) + "' is " + RemoteSettingsDocument::Describe(result) +
                      "; its default is used");
}

// The getters share one pattern: a value counts only when the read says Ok. Otherwise the caller's
// default is returned, whatever the read left in `value`.
int RemoteSettings::GetInt(std::string_view key, int defaultValue) const {
    int value = defaultValue;
    const auto result = document.ReadInt(key, value);
    WarnOnce(key, result);
    return result == RemoteSettingsDocument::ReadResult::Ok ? value : defaultValue;
}

float RemoteSettings::GetFloat(std::string_view key, float defaultValue) const {
    float value = defaultValue;
    const auto result = document.ReadFloat(key, value);
    WarnOnce(key, result);
    return result == RemoteSettingsDocument::ReadResult::Ok ? value : defaultValue;
}

bool RemoteSettings::GetBool(std::string_view key, bool defaultValue) const {
    bool value = defaultValue;
    const auto result = document.ReadBool(key, value);
    WarnOnce(key, result);
    return result == RemoteSettingsDocument::ReadResult::Ok ? value : defaultValue;
}

std::string RemoteSettings::GetString(std::string_view key, std::string_view defaultValue) const {
    std::string value;
    // A text is read under the configured size limit, and a result other than Ok gives a copy of
    // the default.
    const auto result = document.ReadString(key, value, options.MaxStringBytes);
    WarnOnce(key, result);
    return result == RemoteSettingsDocument::ReadResult::Ok ? value : std::string(defaultValue);
}

}  // namespace Engine
