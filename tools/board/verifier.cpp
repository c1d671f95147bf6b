// The pool talks to each worker over a socket pair in a small fixed frame: the request is the
// length, the frame cap and the bytes; the answer is the verification's fields. A worker that
// does not answer within the time limit is killed and a new one takes its place.
#include "verifier.h"

#include "identity.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

extern char** environ;

namespace board {

namespace {

constexpr size_t kMaxRequest = 1 << 20;  // far above any body the server accepts
constexpr size_t kMaxText = 4096;        // version and message in an answer

struct Worker {
    pid_t pid = -1;
    int fd = -1;  // our end of the socket pair
};

// The pool: every worker, those free to take, and what a new one is started from.
std::vector<Worker> workers;
std::vector<size_t> freeWorkers;
std::mutex poolLock;
std::condition_variable workerFreed;
std::string workerProgram;
int answerTimeoutMs = 2000;
bool started = false;
// Verifications in this process, when there are no workers.
std::mutex inProcessLock;

// ---- Byte frames ----

void Put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void Put16(std::string& out, uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}
void PutText(std::string& out, const std::string& s) {
    const size_t n = s.size() < kMaxText ? s.size() : kMaxText;
    Put16(out, static_cast<uint16_t>(n));
    out.append(s, 0, n);
}

class Reader {
public:
    Reader(const std::string& s) : s_(s) {}
    bool Get32(uint32_t& v) {
        if (s_.size() - at_ < 4) return false;
        v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(s_[at_ + i])) << (8 * i);
        at_ += 4;
        return true;
    }
    bool Get16(uint16_t& v) {
        if (s_.size() - at_ < 2) return false;
        v = static_cast<uint16_t>(static_cast<uint8_t>(s_[at_]) | (static_cast<uint8_t>(s_[at_ + 1]) << 8));
        at_ += 2;
        return true;
    }
    bool GetText(std::string& out) {
        uint16_t n = 0;
        if (!Get16(n) || s_.size() - at_ < n) return false;
        out.assign(s_, at_, n);
        at_ += n;
        return true;
    }
    bool AtEnd() const { return at_ == s_.size(); }

private:
    const std::string& s_;
    size_t at_ = 0;
};

// The rules' verdict and, for a verified game, its identity.
VerifyAnswer Check(const uint8_t* data, size_t size, uint32_t maxFrames) {
    VerifyAnswer a;
    a.outcome = VerifyOutcome::Done;
    a.result = replay::VerifyRecording(data, size, maxFrames);
    if (a.result.verdict == replay::Verdict::Verified) {
        replay::Recording r;
        if (replay::DecodeRecording(data, size, maxFrames, r).result == replay::ReadResult::Ok) {
            a.identity = GameIdentity(r, a.result);
        }
    }
    return a;
}

std::string EncodeAnswer(const VerifyAnswer& a) {
    const replay::Verification& v = a.result;
    std::string out;
    out += static_cast<char>(v.verdict == replay::Verdict::Verified   ? 0
                             : v.verdict == replay::Verdict::Mismatch ? 1
                                                                      : 2);
    Put32(out, v.score);
    Put16(out, v.level);
    Put32(out, v.frames);
    Put32(out, v.mismatchFrame);
    PutText(out, v.gameVersion);
    PutText(out, v.message);
    PutText(out, a.identity);
    return out;
}

bool DecodeAnswer(const std::string& s, VerifyAnswer& a) {
    replay::Verification& v = a.result;
    if (s.empty() || static_cast<uint8_t>(s[0]) > 2) return false;
    const auto verdict = static_cast<uint8_t>(s[0]);
    v.verdict = verdict == 0 ? replay::Verdict::Verified
                : verdict == 1 ? replay::Verdict::Mismatch
                               : replay::Verdict::Damaged;
    const std::string rest = s.substr(1);
    Reader r(rest);
    return r.Get32(v.score) && r.Get16(v.level) && r.Get32(v.frames) && r.Get32(v.mismatchFrame) &&
           r.GetText(v.gameVersion) && r.GetText(v.message) && r.GetText(a.identity) && r.AtEnd();
}

// ---- Blocking reads and writes of whole frames ----

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

enum class Got { All, TimedOut, Closed };

// Reads exactly `size` bytes; gives up at `deadline` (none when it is the epoch).
Got ReadAll(int fd, char* data, size_t size, std::chrono::steady_clock::time_point deadline) {
    while (size > 0) {
        if (deadline.time_since_epoch().count() != 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return Got::TimedOut;
            pollfd p{fd, POLLIN, 0};
            const int ready = poll(&p, 1, static_cast<int>(left.count()));
            if (ready < 0 && errno == EINTR) continue;
            if (ready == 0) return Got::TimedOut;
            if (ready < 0) return Got::Closed;
        }
        const ssize_t n = read(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return Got::Closed;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return Got::All;
}

Got ReadFrame(int fd, std::string& out, size_t limit, std::chrono::steady_clock::time_point deadline) {
    char head[4];
    if (const Got got = ReadAll(fd, head, 4, deadline); got != Got::All) return got;
    std::string h(head, 4);
    uint32_t n = 0;
    Reader(h).Get32(n);
    if (n > limit) return Got::Closed;
    out.resize(n);
    return ReadAll(fd, out.data(), n, deadline);
}

// ---- Workers ----

bool Spawn(Worker& w, std::string& error) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        error = std::string("socketpair: ") + std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pair[1], 0);
    char arg0[] = "marivo-board";
    char arg1[] = "--verify-worker";
    char* argv[] = {arg0, arg1, nullptr};
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, workerProgram.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pair[1]);
    if (rc != 0) {
        close(pair[0]);
        error = "Prüfprozess " + workerProgram + ": " + std::strerror(rc);
        return false;
    }
    w.pid = pid;
    w.fd = pair[0];
    return true;
}

void Kill(Worker& w) {
    if (w.fd >= 0) close(w.fd);
    if (w.pid > 0) {
        kill(w.pid, SIGKILL);
        while (waitpid(w.pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    w = Worker{};
}

// A request to one worker and its answer within the time limit.
Got Ask(Worker& w, const std::string& request, std::string& answer) {
    if (w.fd < 0 || !WriteAll(w.fd, request.data(), request.size())) return Got::Closed;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(answerTimeoutMs);
    return ReadFrame(w.fd, answer, 2 * kMaxText + 64, deadline);
}

}  // namespace

bool StartVerifiers(int count, const std::string& program, int timeoutMs, std::string& error) {
    StopVerifiers();
    std::lock_guard<std::mutex> lock(poolLock);
    workerProgram = program;
    answerTimeoutMs = timeoutMs > 0 ? timeoutMs : 2000;
    workers.assign(static_cast<size_t>(count > 0 ? count : 0), Worker{});
    for (size_t i = 0; i < workers.size(); ++i) {
        if (!Spawn(workers[i], error)) {
            for (Worker& w : workers) Kill(w);
            workers.clear();
            return false;
        }
        freeWorkers.push_back(i);
    }
    started = true;
    return true;
}

void StopVerifiers() {
    std::lock_guard<std::mutex> lock(poolLock);
    if (!started) return;
    // Closing a worker's socket ends it; it is waited for so none is left behind.
    for (Worker& w : workers) {
        if (w.fd >= 0) close(w.fd);
        w.fd = -1;
    }
    for (Worker& w : workers) {
        if (w.pid > 0) {
            while (waitpid(w.pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
    }
    workers.clear();
    freeWorkers.clear();
    started = false;
}

VerifyAnswer Verify(const uint8_t* data, size_t size, uint32_t maxFrames) {
    VerifyAnswer answer;
    if (size > kMaxRequest) return answer;
    bool inProcess = false;
    size_t index = 0;
    {
        std::unique_lock<std::mutex> lock(poolLock);
        if (workers.empty()) {
            inProcess = true;
        } else {
            workerFreed.wait(lock, [] { return !freeWorkers.empty(); });
            index = freeWorkers.back();
            freeWorkers.pop_back();
        }
    }
    if (inProcess) {
        std::lock_guard<std::mutex> lock(inProcessLock);
        return Check(data, size, maxFrames);
    }

    std::string request;
    Put32(request, static_cast<uint32_t>(size + 4));
    Put32(request, maxFrames);
    request.append(reinterpret_cast<const char*>(data), size);
    std::string reply;
    Worker w;
    {
        std::lock_guard<std::mutex> lock(poolLock);
        w = workers[index];
    }
    const Got got = Ask(w, request, reply);
    if (got == Got::All && DecodeAnswer(reply, answer)) {
        answer.outcome = VerifyOutcome::Done;
    } else {
        // A slow or broken worker is replaced: a slow one may still be inside the rules.
        answer.outcome = got == Got::TimedOut ? VerifyOutcome::TooLong : VerifyOutcome::Failed;
        Kill(w);
        std::string error;
        Spawn(w, error);  // on failure the slot stays empty and answers Failed next time
    }
    {
        std::lock_guard<std::mutex> lock(poolLock);
        if (started && index < workers.size()) {
            workers[index] = w;
            freeWorkers.push_back(index);
        } else {
            Kill(w);
        }
    }
    workerFreed.notify_one();
    return answer;
}

int RunVerifierWorker() {
    // The worker ends with the server, and a damaged recording cannot make it eat the machine.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
#ifndef __SANITIZE_ADDRESS__
    // (the sanitizers reserve terabytes of address space for their shadow memory)
    rlimit memory{512UL << 20, 512UL << 20};
    setrlimit(RLIMIT_AS, &memory);
#endif
    rlimit core{0, 0};
    setrlimit(RLIMIT_CORE, &core);
    signal(SIGPIPE, SIG_IGN);
    std::string request;
    for (;;) {
        if (ReadFrame(0, request, kMaxRequest, {}) != Got::All) return 0;  // the server went away
        std::string head = request.substr(0, 4);
        uint32_t maxFrames = 0;
        if (request.size() < 4 || !Reader(head).Get32(maxFrames)) return 1;
        const auto* bytes = reinterpret_cast<const uint8_t*>(request.data() + 4);
        std::string frame;
        const std::string body = EncodeAnswer(Check(bytes, request.size() - 4, maxFrames));
        Put32(frame, static_cast<uint32_t>(body.size()));
        frame += body;
        if (!WriteAll(0, frame.data(), frame.size())) return 0;
    }
}

}  // namespace board
