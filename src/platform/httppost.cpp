// The client asks for the connection to close after the answer, so the answer ends where the
// stream does; a chunked answer is put together, a Content-Length honoured.
#include "platform/httppost.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cctype>
#include <cstring>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t kMaxAnswer = 1 << 20;  // a board's answer is a few hundred bytes

// Milliseconds until the deadline, never below 0: poll takes a negative timeout as "wait for
// ever", while 0 only looks once and returns.
int LeftMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// True once poll reports anything on the socket, errors and hang-ups included, so the caller
// learns from its next call on the socket how things stand. False on timeout or a failed poll. A
// signal restarts the wait with the time that is left, not the full time.
bool Wait(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int ready = poll(&p, 1, LeftMs(deadline));
        if (ready < 0 && errno == EINTR) continue;
        return ready > 0;
    }
}

// Tries the resolved addresses in order until one connects, all against the same deadline. Returns
// a non-blocking socket that the caller must close, or -1 with `error` filled.
int Connect(const std::string& host, int port, Clock::time_point deadline, std::string& error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    const int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
    if (rc != 0) {
        error = "Ich finde den Rechner \"" + host + "\" nicht: " + gai_strerror(rc);
        return -1;
    }
    int fd = -1;
    for (addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) {
        fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) continue;
        // On a non-blocking socket EINPROGRESS means the connection is still being made; its
        // outcome is read from SO_ERROR once the socket turns writable.
        if (connect(fd, a->ai_addr, a->ai_addrlen) != 0 && errno != EINPROGRESS) {
            close(fd);
            fd = -1;
            continue;
        }
        int problem = 0;
        socklen_t size = sizeof(problem);
        if (!Wait(fd, POLLOUT, deadline) || getsockopt(fd, SOL_SOCKET, SO_ERROR, &problem, &size) != 0 ||
            problem != 0) {
            // After a timeout `problem` is still 0, so ETIMEDOUT supplies the text.
            error = std::string("Keine Verbindung zu ") + host + ":" + service + ": " +
                    std::strerror(problem != 0 ? problem : ETIMEDOUT);
            close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    // Still empty when socket() or connect() failed at once for the addresses tried, as those
    // paths set no text.
    if (fd < 0 && error.empty()) error = "Keine Verbindung zu " + host + ":" + service + ".";
    return fd;
}

// Joins the chunks of a chunked body; false when they are broken.
bool Unchunk(const std::string& raw, std::string& out) {
    out.clear();
    size_t at = 0;
    for (;;) {
        const size_t line = raw.find("\r\n", at);
        if (line == std::string::npos) return false;
        char* end = nullptr;
        // The size is hexadecimal and strtoul stops at the first other character, so an extension
        // after it is ignored. For "4\r\nWiki\r\n0\r\n" the first pass takes 4 bytes from offset 3
        // and moves on to 9, where the size 0 ends the body.
        const unsigned long size = std::strtoul(raw.c_str() + at, &end, 16);
        if (end == raw.c_str() + at || size > kMaxAnswer) return false;
        at = line + 2;
        if (size == 0) return true;
        if (raw.size() - at < size) return false;
        out.append(raw, at, size);
        at += size + 2;
    }
}

}  // namespace

HttpAnswer HttpPost(const std::string& host, int port, const std::string& target,
                    const std::string& contentType, const std::string& body, int seconds) {
    HttpAnswer answer;
    // Connecting, sending and reading all draw on this one deadline.
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    const int fd = Connect(host, port, deadline, answer.error);
    if (fd < 0) return answer;

    // A colon occurs only in an IPv6 literal, which needs brackets to keep its colons apart from
    // the port's: "::1" with port 8080 gives "[::1]:8080".
    const bool v6 = host.find(':') != std::string::npos;
    std::string request = "POST " + target + " HTTP/1.1\r\nHost: " + (v6 ? "[" + host + "]" : host) +
                          ":" + std::to_string(port) + "\r\nContent-Type: " + contentType +
                          "\r\nContent-Length: " + std::to_string(body.size()) +
                          "\r\nAccept: application/json\r\nConnection: close\r\n"
                          "User-Agent: marivo\r\n\r\n";
    request += body;
    size_t sent = 0;
    while (sent < request.size()) {
        // A failed or timed-out send doesn't return yet: the server may have answered before
        // taking the whole body. `sent` later picks the error text if no answer came.
        if (!Wait(fd, POLLOUT, deadline)) break;
        const ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
    }
    std::string raw;
    for (;;) {
        if (!Wait(fd, POLLIN, deadline)) break;
        char buffer[4096];
        const ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) break;
        raw.append(buffer, static_cast<size_t>(n));
        if (raw.size() > kMaxAnswer) break;
    }
    close(fd);

    const size_t split = raw.find("\r\n\r\n");
    // Twelve characters are the least that hold a status, as in "HTTP/1.1 200".
    if (raw.rfind("HTTP/1.", 0) != 0 || raw.size() < 12 || split == std::string::npos) {
        answer.error = sent < request.size() ? "Die Aufzeichnung kam nicht ganz beim Server an."
                                             : "Der Server gab keine Antwort.";
        return answer;
    }
    std::string head = raw.substr(0, split);
    // Header names may come in any case, so the searches below run on a lower-case copy.
    for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string rest = raw.substr(split + 4);
    if (head.find("\r\ntransfer-encoding: chunked") != std::string::npos) {
        if (!Unchunk(rest, answer.body)) {
            answer.error = "Die Antwort des Servers ist unvollständig.";
            return answer;
        }
    } else {
        const size_t length = head.find("\r\ncontent-length:");
        if (length != std::string::npos) {
            // 17 is the length of the search text with its leading line break; strtoul skips the
            // blank after it. Bytes beyond the stated length are cut off.
            const unsigned long n = std::strtoul(head.c_str() + length + 17, nullptr, 10);
            if (n < rest.size()) rest.resize(n);
        }
        answer.body = rest;
    }
    // The status starts at offset 9, after "HTTP/1.1 ". It is set last, so every earlier return
    // leaves it 0.
    answer.status = std::atoi(raw.c_str() + 9);
    return answer;
}

}  // namespace platform
