/*
 * Serves the tests' HTTP requests over a loopback socket. One thread accepts connections and hands
 * each to a thread of its own, which reads a request, asks the test's handler for a reply, records
 * the request and sends the answer. The waits for socket traffic go through one poll helper that
 * also watches a stop pipe, so the destructor can end them all with a single byte. The list of
 * requests and the list of threads share one mutex.
 */
#include "LocalHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cctype>
#include <stdexcept>

namespace {

// Waits for `fd` to be readable (or writable) or for the stop pipe; false when stopping.
bool WaitFor(int fd, short events, int stopFd) {
    pollfd fds[2] = {{fd, events, 0}, {stopFd, POLLIN, 0}};
    for (;;) {
        // No timeout: the wait ends when the socket has something to report, when the stop pipe
        // becomes readable or when poll fails.
        const int n = ::poll(fds, 2, -1);
        if (n < 0 && errno == EINTR) continue;
        // The stop pipe is looked at before the socket, so a busy connection cannot put off the
        // shutdown.
        if (n < 0 || (fds[1].revents & POLLIN)) return false;
        // Errors and hang-ups count as ready too; the recv or send that follows then reports them
        // to the caller.
        if (fds[0].revents) return true;
    }
}

bool SendAll(int fd, const std::string& data, int stopFd) {
    size_t sent = 0;
    while (sent < data.size()) {
        if (!WaitFor(fd, POLLOUT, stopFd)) return false;
        // MSG_DONTWAIT makes a full socket buffer return EAGAIN, which leads back to WaitFor where
        // a stop is noticed; a blocking send would miss it. MSG_NOSIGNAL turns a client that hung
        // up into an error instead of a SIGPIPE that would end the test program.
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

const char* Reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default: return "Status";
    }
}

}  // namespace

// Names are stored in lower case and compared exactly, so ask for "content-type", not
// "Content-Type". The first match wins, and an absent header reads as an empty string.
std::string LocalHttpServer::Request::Header(const std::string& name) const {
    for (const auto& [k, v] : Headers)
        if (k == name) return v;
    return {};
}

LocalHttpServer::LocalHttpServer(Handler handler) : handler(std::move(handler)) {
    listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, so tests running side by side do not collide;
    // getsockname below finds out which one it was.
    address.sin_port = 0;
    if (listenFd < 0 || ::bind(listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenFd, 16) != 0 || ::pipe2(stopPipe, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot start the test HTTP server");
    socklen_t length = sizeof address;
    ::getsockname(listenFd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    // Started last, because the loop uses the listening socket and the stop pipe at once. A client
    // that connects earlier simply waits in the listen queue.
    acceptThread = std::thread([this] { AcceptLoop(); });
}

LocalHttpServer::~LocalHttpServer() {
    const char c = 'x';
    // The byte is never read back, so the pipe stays readable and wakes the accept loop and each
    // connection, not just the first to look.
    [[maybe_unused]] const auto n = ::write(stopPipe[1], &c, 1);
    // Once the accept thread is gone no new connection can be added, so the list taken below is
    // complete.
    acceptThread.join();
    std::vector<std::thread> running;
    {
        std::lock_guard lock(mutex);
        running.swap(connections);
    }
    // Joined without the mutex: a connection may still need it to record its request and would
    // otherwise wait for this thread forever. The descriptors are closed last, when no thread can
    // be polling them.
    for (auto& t : running) t.join();
    ::close(listenFd);
    ::close(stopPipe[0]);
    ::close(stopPipe[1]);
}

std::string LocalHttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

std::vector<LocalHttpServer::Request> LocalHttpServer::Requests() const {
    std::lock_guard lock(mutex);
    return requests;
}

void LocalHttpServer::AcceptLoop() {
    while (WaitFor(listenFd, POLLIN, stopPipe[0])) {
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // The lock is held until the thread is in the list, so the destructor finds it there.
        // Finished threads stay in the list too and are joined at the end.
        std::lock_guard lock(mutex);
        connections.emplace_back([this, fd] {
            Serve(fd);
            ::close(fd);
        });
    }
}

void LocalHttpServer::Serve(int fd) {
    std::string data;
    size_t headerEnd;
    char buffer[16384];
    // The header may arrive in several pieces, so the whole text is searched again after each one
    // until the blank line turns up.
    while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
        if (!WaitFor(fd, POLLIN, stopPipe[0])) return;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        data.append(buffer, static_cast<size_t>(n));
    }
    Request request;
    const std::string head = data.substr(0, headerEnd);
    size_t lineEnd = head.find("\r\n");
    const std::string first = head.substr(0, lineEnd);
    request.Method = first.substr(0, first.find(' '));
    // The path is what lies between the first and the last space. For "GET /a HTTP/1.1" the method
    // has 3 characters and the last space is at 6, so 6 - 3 - 1 = 2 characters are taken from
    // position 4.
    request.Path = first.substr(request.Method.size() + 1, first.rfind(' ') - request.Method.size() - 1);
    // The final header line has no line break left in this text, so the search gives npos there:
    // that line is still read and then the loop ends.
    while (lineEnd != std::string::npos) {
        const size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = line.substr(0, colon);
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        request.Headers.emplace_back(std::move(name), std::move(value));
    }
    const std::string lengthText = request.Header("content-length");
    const size_t length = lengthText.empty() ? 0 : std::stoul(lengthText);
    // The last recv may have brought part of the body along with the header, so those bytes are
    // kept and only the rest is read below.
    request.Body = data.substr(headerEnd + 4);
    while (request.Body.size() < length) {
        if (!WaitFor(fd, POLLIN, stopPipe[0])) return;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        request.Body.append(buffer, static_cast<size_t>(n));
    }
    // Called on the connection's thread and without the mutex, so a handler must guard what it
    // shares with the test, for example with an atomic.
    const Reply reply = handler(request);
    {
        std::lock_guard lock(mutex);
        // Recorded before the answer is sent, so a test that has seen the answer also finds the
        // request in Requests().
        requests.push_back(request);
    }
    switch (reply.Type) {
        // The stop pipe takes both places here, so this waits for nothing but the end of the
        // server.
        case Reply::Kind::NeverAnswer: WaitFor(stopPipe[0], POLLIN, stopPipe[0]); return;
        case Reply::Kind::Normal: {
            SendAll(fd,
                    "HTTP/1.1 " + std::to_string(reply.Status) + " " + Reason(reply.Status) +
                        "\r\nContent-Type: " + reply.ContentType + "\r\nContent-Length: " +
                        std::to_string(reply.Body.size()) + "\r\nConnection: close\r\n\r\n" + reply.Body,
                    stopPipe[0]);
            return;
        }
        case Reply::Kind::Stream: {
            std::string header = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n";
            header += reply.Chunked ? "Transfer-Encoding: chunked\r\n\r\n"
                                    : "Content-Length: " + std::to_string(reply.StreamBytes) + "\r\n\r\n";
            if (!SendAll(fd, header, stopPipe[0])) return;
            const std::string piece(65536, ' ');
            std::string chunk = piece;
            if (reply.Chunked) {
                char size[16];
                // Each chunk begins with its size in hex: 65536 bytes give "10000".
                std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
                chunk = size + piece + "\r\n";
            }
            // A JSON object start, then white space for the rest: valid if ever read whole.
            if (!SendAll(fd, reply.Chunked ? "1\r\n{\r\n" : "{", stopPipe[0])) return;
            for (size_t sent = 1; sent < reply.StreamBytes; sent += piece.size()) {
                if (!SendAll(fd, chunk, stopPipe[0])) return;  // the client hung up
                // Counted after the whole piece has been handed to the socket, so this includes
                // what still sits in its buffers. The opening brace and the chunk framing are not
                // counted.
                streamed += piece.size();
            }
            return;
        }
    }
}
