#pragma once
#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A small HTTP/1.1 server on 127.0.0.1 for the services' tests: one thread per connection,
// one request per connection, answers chosen by the test. Stops (and unblocks every
// connection) when destroyed.
class LocalHttpServer {
public:
    struct Request {
        std::string Method;
        std::string Path;
        std::vector<std::pair<std::string, std::string>> Headers;  // names in lower case
        std::string Body;
        std::string Header(const std::string& name) const;
    };
    struct Reply {
        enum class Kind {
            Normal,       // Status, Body
            NeverAnswer,  // reads the request, then says nothing until the server stops
            Stream,       // an endless-looking body of StreamBytes bytes, sent as it is read
        };
        Kind Type = Kind::Normal;
        int Status = 200;
        std::string Body;
        std::size_t StreamBytes = 0;
        bool Chunked = false;  // Stream without a Content-Length
        std::string ContentType = "application/json";
    };
    using Handler = std::function<Reply(const Request&)>;

    explicit LocalHttpServer(Handler handler);
    ~LocalHttpServer();

    std::string Url(const std::string& path = "/") const;
    // Requests seen so far, in order of arrival.
    std::vector<Request> Requests() const;
    // Bytes of stream bodies actually written to clients.
    std::size_t StreamedBytes() const { return streamed; }

private:
    void AcceptLoop();
    void Serve(int fd);

    Handler handler;
    int listenFd = -1;
    int stopPipe[2] = {-1, -1};
    int port = 0;
    std::thread acceptThread;
    mutable std::mutex mutex;
    std::vector<std::thread> connections;
    std::vector<Request> requests;
    std::atomic<std::size_t> streamed{0};
};
