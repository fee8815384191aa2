#pragma once
#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// Blocking HTTP(S) transfers for the services' worker threads (remote settings, analytics
// upload). Only http and https are ever spoken, also across redirects; every transfer has a
// connect and a total time limit and a body limit enforced while receiving, so a slow or
// hostile server can neither hold a thread for long nor fill the memory.
class HttpClient {
public:
    struct Limits {
        double ConnectTimeoutSeconds = 5;
        double TotalTimeoutSeconds = 10;
        std::size_t MaxBodyBytes = 1u << 20;
    };
    struct Response {
        bool Ok = false;  // a 2xx status with the whole body within the limit
        long Status = 0;  // 0 when no response arrived
        std::string Body;
        std::string Error;  // why not Ok, fit for the log (no query string, no credentials)
        bool TimedOut = false;
        bool TooLarge = false;
        bool Cancelled = false;
    };

    // Sets up the transfer library; call once on the main thread before starting workers
    // (every service constructor that may use HTTP does).
    static void Initialize();
    // "http://..." or "https://..." (scheme in any case), with something after the scheme.
    static bool IsHttpUrl(std::string_view text);
    // The URL without user info, query and fragment: what may appear in a log.
    static std::string RedactUrl(std::string_view url);

    // `cancel` (may be null) is polled during the transfer; setting it ends the transfer soon.
    static Response Get(const std::string& url, const Limits& limits, const std::atomic<bool>* cancel = nullptr);
    static Response Post(const std::string& url, std::string_view body, std::string_view contentType,
                         const std::vector<std::string>& headers, const Limits& limits,
                         const std::atomic<bool>* cancel = nullptr);
};

}  // namespace Engine
