/*
 * Runs blocking HTTP requests through libcurl, with limits on time and body size and an optional
 * cancel flag. Get and Post each make sure the library is initialised, create a handle and their
 * headers, and leave the shared options, the transfer and the reading of its outcome to Perform.
 * While it runs, libcurl calls OnBody with received data and OnProgress to look for cancellation,
 * both working on one Transfer. Failures come back in the Response rather than as exceptions, and
 * its messages name the URL as shortened by RedactUrl.
 */
#include "engine/platform/HttpClient.h"

#include <curl/curl.h>

#include <cctype>
#include <mutex>

namespace Engine {

namespace {

// State shared by Perform and its two callbacks. The body pointer refers to the Response being
// filled, and a null cancel means that the request cannot be cancelled.
struct Transfer {
    std::string* body;
    std::size_t maxBytes;
    bool tooLarge = false;
    const std::atomic<bool>* cancel;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const size_t n = size * count;
    // Refuse as soon as the limit is passed: a huge body is never held in memory.
    if (t.body->size() + n > t.maxBytes) {
        // libcurl reports a refused block only as a general write error; this flag lets Perform
        // tell the size limit from other failures.
        t.tooLarge = true;
        return 0;  // aborts the transfer
    }
    t.body->append(data, n);
    return n;
}

// A nonzero return makes libcurl stop with CURLE_ABORTED_BY_CALLBACK, which Perform reports as
// Cancelled. Relaxed order is enough because no other data is read on the strength of the flag.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto& t = *static_cast<Transfer*>(user);
    return t.cancel && t.cancel->load(std::memory_order_relaxed) ? 1 : 0;
}

// A zero would not mean "at once" to libcurl: it switches the total timeout off and selects the
// default connect timeout. Zero and negative seconds therefore become 1 ms. Other values are
// rounded, so 2.5 gives 2500.
long Milliseconds(double seconds) { return seconds <= 0 ? 1 : static_cast<long>(seconds * 1000.0 + 0.5); }

HttpClient::Response Perform(CURL* curl, const std::string& url, const HttpClient::Limits& limits,
                             const std::atomic<bool>* cancel, curl_slist* headers) {
    HttpClient::Response response;
    Transfer transfer{&response.Body, limits.MaxBodyBytes, false, cancel};
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are held to the same schemes, so a server cannot send the transfer on to something
    // like a file: URL.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
    // Keeps libcurl from using signals for its timeouts, which would be unsuitable in a program
    // with several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(limits.ConnectTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, Milliseconds(limits.TotalTimeoutSeconds));
    // Stops early when the server announces too large a size. OnBody still has to count, because a
    // size may be missing and a compressed body grows when decoded.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.MaxBodyBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    // The progress callback is off by default; without this line OnProgress is not called and the
    // cancel flag has no effect.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Thicket/0.1");
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");  // the body limit counts decoded bytes
    if (headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

    const CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.Status);
    const std::string where = HttpClient::RedactUrl(url);
    // CURLE_OK only means that an exchange took place. A 404 arrives here too, and the status
    // decides whether it counts as success.
    if (code == CURLE_OK) {
        response.Ok = response.Status >= 200 && response.Status < 300;
        if (!response.Ok) response.Error = where + " answered with status " + std::to_string(response.Status);
    } else {
        response.TooLarge = transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED;
        response.TimedOut = code == CURLE_OPERATION_TIMEDOUT;
        response.Cancelled = code == CURLE_ABORTED_BY_CALLBACK;
        // The size limit gets its own message because the text from libcurl would speak of a
        // failed write.
        if (response.TooLarge)
            response.Error = where + ": the answer is larger than " + std::to_string(limits.MaxBodyBytes) + " bytes";
        else
            response.Error = where + ": " + (errorBuffer[0] ? errorBuffer : curl_easy_strerror(code));
        response.Body.clear();
    }
    // An error status often brings a page of its own; dropping it keeps callers from taking it for
    // the data they asked for.
    if (!response.Ok) response.Body.clear();
    return response;
}

}  // namespace

// Get and Post may be called from several threads at once, so call_once makes the others wait
// until the first has finished the global set-up.
void HttpClient::Initialize() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool HttpClient::IsHttpUrl(std::string_view text) {
    auto startsWith = [&](std::string_view scheme) {
        if (text.size() <= scheme.size()) return false;
        for (size_t i = 0; i < scheme.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(text[i])) != scheme[i]) return false;
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

std::string HttpClient::RedactUrl(std::string_view url) {
    const size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos) return "(not a URL)";
    std::string_view rest = url.substr(schemeEnd + 3);
    // The query goes first, so that a '/' or '@' inside it is not mistaken for part of the host or
    // path.
    rest = rest.substr(0, rest.find_first_of("?#"));
    const size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    if (const size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    std::string out(url.substr(0, schemeEnd + 3));
    out += authority;
    if (slash != std::string_view::npos) out += rest.substr(slash);
    return out;
}

HttpClient::Response HttpClient::Get(const std::string& url, const Limits& limits, const std::atomic<bool>* cancel) {
    Initialize();
    CURL* curl = curl_easy_init();
    if (!curl) return Response{false, 0, {}, "cannot start an HTTP transfer"};
    curl_slist* headers = curl_slist_append(nullptr, "Accept: application/json");
    Response response = Perform(curl, url, limits, cancel, headers);
    // libcurl keeps only a pointer to the header list, so it may be freed only after Perform has
    // returned.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return response;
}

HttpClient::Response HttpClient::Post(const std::string& url, std::string_view body, std::string_view contentType,
                                      const std::vector<std::string>& extraHeaders, const Limits& limits,
                                      const std::atomic<bool>* cancel) {
    Initialize();
    CURL* curl = curl_easy_init();
    if (!curl) return Response{false, 0, {}, "cannot start an HTTP transfer"};
    curl_slist* headers = curl_slist_append(nullptr, ("Content-Type: " + std::string(contentType)).c_str());
    for (const auto& h : extraHeaders) headers = curl_slist_append(headers, h.c_str());
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // libcurl does not copy these bytes: body must stay valid until Perform returns. The explicit
    // size below lets it contain zero bytes and lack a terminator.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    Response response = Perform(curl, url, limits, cancel, headers);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return response;
}

}  // namespace Engine
