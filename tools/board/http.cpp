// A connection is served by one pool thread from its first byte to its last. The head and body
// of each request must arrive within the request time (10 s by default), and every read or
// write gives up after the read or write timeout, however the client trickles: a client that
// never finishes costs a thread for that long and no longer.
#include "http.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

#include "api.h"

namespace board {

namespace {

using Clock = std::chrono::steady_clock;

struct Limits {
    Clock::duration request = std::chrono::seconds(10);  // head and body of one request
    Clock::duration response = std::chrono::seconds(10);  // writing one answer
    int readTimeoutMs = 5000;       // one wait for bytes
    int writeTimeoutMs = 5000;      // one wait for room to write
    int keepAliveMs = 5000;         // waiting for the next request on an open connection
    size_t keepAliveMax = 100;      // requests on one connection
};

// When the request being handled on this thread began (for the log).
thread_local Clock::time_point requestStart;

void PeerText(int fd, bool local, std::string& ip, int& port) {
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    const int rc = local ? getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length)
                         : getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ip.clear();
    port = 0;
    if (rc != 0) return;
    char host[NI_MAXHOST];
    char service[NI_MAXSERV];
    if (getnameinfo(reinterpret_cast<sockaddr*>(&address), length, host, sizeof(host), service,
                    sizeof(service), NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
        ip = host;
        port = std::atoi(service);
    }
}

int MillisecondsUntil(Clock::time_point deadline, int cap) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return 0;
    return left < cap ? static_cast<int>(left) : cap;
}

// A socket under deadlines, read through a small buffer (the parser reads a byte at a time).
class DeadlineStream final : public httplib::Stream {
public:
    DeadlineStream(int fd, const Limits& limits) : fd_(fd), limits_(limits) {}

    // Waits up to `ms` for the next request to begin; false when none comes or the server stops.
    bool AwaitRequest(int ms, const std::atomic<bool>& stopping) {
        const auto until = Clock::now() + std::chrono::milliseconds(ms);
        while (size_ == at_) {
            if (stopping.load()) return false;
            const int wait = MillisecondsUntil(until, 200);
            if (wait <= 0) return false;
            pollfd p{fd_, POLLIN, 0};
            const int ready = poll(&p, 1, wait);
            if (ready < 0 && errno != EINTR) return false;
            if (ready > 0) break;
        }
        readDeadline_ = Clock::now() + limits_.request;
        writing_ = false;
        return true;
    }

    bool is_readable() const override {
        return at_ < size_ || Wait(POLLIN, MillisecondsUntil(readDeadline_, limits_.readTimeoutMs));
    }
    bool is_writable() const override {
        return Wait(POLLOUT, MillisecondsUntil(WriteDeadline(), limits_.writeTimeoutMs));
    }

    ssize_t read(char* ptr, size_t size) override {
        if (at_ < size_) {
            const size_t n = std::min(size, size_ - at_);
            std::memcpy(ptr, buffer_ + at_, n);
            at_ += n;
            return static_cast<ssize_t>(n);
        }
        if (!is_readable()) {
            broken_ = true;
            return -1;
        }
        if (size >= sizeof(buffer_)) {
            const ssize_t n = Receive(ptr, size);
            if (n <= 0) broken_ = true;
            return n;
        }
        const ssize_t n = Receive(buffer_, sizeof(buffer_));
        if (n <= 0) {
            broken_ = true;
            return n;
        }
        at_ = 0;
        size_ = static_cast<size_t>(n);
        return read(ptr, size);
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (!writing_) {
            writing_ = true;
            writeDeadline_ = Clock::now() + limits_.response;
        }
        if (!is_writable()) {
            broken_ = true;
            return -1;
        }
        for (;;) {
            const ssize_t n = send(fd_, ptr, size, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) broken_ = true;
            return n;
        }
    }

    // A read or write failed or ran out of time: what follows on the socket is no request.
    bool Broken() const { return broken_; }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { PeerText(fd_, false, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { PeerText(fd_, true, ip, port); }
    socket_t socket() const override { return fd_; }

private:
    bool Wait(short events, int ms) const {
        if (ms <= 0) return false;
        for (;;) {
            pollfd p{fd_, events, 0};
            const int ready = poll(&p, 1, ms);
            if (ready < 0 && errno == EINTR) continue;
            return ready > 0 && (p.revents & (events | POLLHUP | POLLERR)) != 0;
        }
    }
    ssize_t Receive(char* ptr, size_t size) {
        for (;;) {
            const ssize_t n = recv(fd_, ptr, size, 0);
            if (n < 0 && errno == EINTR) continue;
            return n;
        }
    }
    Clock::time_point WriteDeadline() const { return writing_ ? writeDeadline_ : Clock::now() + limits_.response; }

    int fd_;
    Limits limits_;
    char buffer_[4096];
    size_t at_ = 0, size_ = 0;
    Clock::time_point readDeadline_{}, writeDeadline_{};
    bool writing_ = false;
    bool broken_ = false;
};

// Bytes in memory as a connection: the request to read, the answer collected.
class MemoryStream final : public httplib::Stream {
public:
    explicit MemoryStream(const std::string& in) : in_(in) {}
    bool is_readable() const override { return at_ < in_.size(); }
    bool is_writable() const override { return true; }
    ssize_t read(char* ptr, size_t size) override {
        const size_t n = std::min(size, in_.size() - at_);
        std::memcpy(ptr, in_.data() + at_, n);
        at_ += n;
        return static_cast<ssize_t>(n);
    }
    ssize_t write(const char* ptr, size_t size) override {
        out.append(ptr, size);
        return static_cast<ssize_t>(size);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = "192.0.2.1";
        port = 40000;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = "127.0.0.1";
        port = 8080;
    }
    socket_t socket() const override { return -1; }
    std::string out;

private:
    const std::string& in_;
    size_t at_ = 0;
};

class BoardServer final : public httplib::Server {
public:
    explicit BoardServer(const Limits& limits) : limits_(limits) {}

    void Stop() {
        stopping_ = true;
        stop();
    }

    // The library listens with a queue of 5, which drops connections when many open at once.
    void WidenBacklog() { ::listen(svr_sock_.load(), 1024); }

    std::string Exchange(const std::string& request) {
        MemoryStream stream(request);
        bool closed = false;
        requestStart = Clock::now();
        process_request(stream, true, closed, nullptr);
        return stream.out;
    }

private:
    bool process_and_close_socket(socket_t sock) override {
        DeadlineStream stream(sock, limits_);
        bool ok = false;
        for (size_t n = 0; n < limits_.keepAliveMax; ++n) {
            if (!stream.AwaitRequest(n == 0 ? limits_.readTimeoutMs : limits_.keepAliveMs, stopping_)) break;
            requestStart = Clock::now();
            bool closed = false;
            ok = process_request(stream, n + 1 == limits_.keepAliveMax || stopping_, closed, nullptr);
            if (!ok || closed || stream.Broken()) break;
        }
        shutdown(sock, SHUT_RDWR);
        close(sock);
        return ok;
    }

    Limits limits_;
    std::atomic<bool> stopping_{false};
};

// The one server of this process.
std::unique_ptr<BoardServer> server;
int boundPort = 0;

void LogRequest(const httplib::Request& req, const httplib::Response& res) {
    // The path only: a query holds a player's name, a body their recording.
    const double ms =
        std::chrono::duration<double, std::milli>(Clock::now() - requestStart).count();
    std::string path = req.path.substr(0, 200);
    for (char& c : path) {
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
    }
    std::fprintf(stderr, "%s %s %d %.1f ms\n", req.method.substr(0, 10).c_str(), path.c_str(),
                 res.status, ms);
}

}  // namespace

void PrepareServer(const Options& options) {
    CloseServer();
    Limits limits;
    limits.request = std::chrono::seconds(options.requestSeconds);
    limits.response = std::chrono::seconds(options.requestSeconds);
    server = std::make_unique<BoardServer>(limits);
    const size_t threads = static_cast<size_t>(options.threads);
    server->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    server->set_payload_max_length(kMaxBodyBytes);
    server->set_tcp_nodelay(true);
    server->set_keep_alive_max_count(limits.keepAliveMax);
    server->set_keep_alive_timeout(limits.keepAliveMs / 1000);
    server->set_logger(LogRequest);
    // Every answer is whole: a Range header would cut a JSON answer into something that is no
    // JSON (and a recording into half of one); the request object is the server's own.
    server->set_pre_routing_handler([](const httplib::Request& req, httplib::Response&) {
        const_cast<httplib::Request&>(req).ranges.clear();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    AddRoutes(*server, options);
}

bool StartServer(const Options& options, std::string& error) {
    PrepareServer(options);
    if (options.port == 0) {
        boundPort = server->bind_to_any_port(options.host);
        if (boundPort <= 0) {
            error = "Ich kann an " + options.host + " keinen Port öffnen.";
            return false;
        }
    } else {
        if (!server->bind_to_port(options.host, options.port)) {
            error = "Ich kann an " + options.host + ":" + std::to_string(options.port) +
                    " nicht lauschen (belegt oder keine Berechtigung).";
            return false;
        }
        boundPort = options.port;
    }
    server->WidenBacklog();
    return true;
}

int ServerPort() { return boundPort; }

void RunServer() {
    if (server) server->listen_after_bind();
}

void StopServer() {
    if (server) server->Stop();
}

void CloseServer() {
    server.reset();
    boundPort = 0;
}

std::string ExchangeInMemory(const std::string& request) {
    if (!server) return {};
    return server->Exchange(request);
}

}  // namespace board
