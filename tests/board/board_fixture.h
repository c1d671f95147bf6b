// Shared pieces of the board tests: the real marivo-board as a child process on a free port,
// a database for each test (an SQLite file, or a database of its own in a PostgreSQL 15 that
// the tests start), HTTP through real sockets, and recordings of real bot games.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "main/tempfolder.h"

namespace boardtest {

enum class Backend { Sqlite, Postgres };
std::string BackendName(Backend b);

// A new, empty database for one test; "" and `why` when PostgreSQL cannot be had (the
// caller skips, except under CI=true, where that is a failure).
std::string NewDatabase(Backend b, const test::TempFolder& folder, std::string& why);
// Whether a missing PostgreSQL must fail the test rather than skip it.
bool MustNotSkip();

// The server program, started with the given arguments (plus --listen 127.0.0.1:0).
class BoardProcess {
public:
    ~BoardProcess() { Stop(); }
    // False when it did not report readiness within 30 s (its log then says why).
    bool Start(const std::vector<std::string>& args, const std::string& logPath);
    // SIGTERM and wait; the exit status (or -1 when none was started).
    int Stop();
    bool Running() const;
    int Port() const { return port_; }
    pid_t Pid() const { return pid_; }
    std::string Log() const;

private:
    pid_t pid_ = -1;
    int port_ = 0;
    std::string logPath_;
};

// One HTTP answer.
struct Reply {
    int status = 0;  // 0: no answer at all
    std::string body;
    std::multimap<std::string, std::string> headers;
    nlohmann::json Json() const;
};

Reply Get(int port, const std::string& path);
Reply Post(int port, const std::string& path, const std::string& body, const std::string& type);
Reply PostRecording(int port, const std::string& name, const std::string& body,
                    const std::string& forwardedFor = "", const std::string& type = "application/octet-stream");
// Percent-encodes a UTF-8 text for a query.
std::string UrlEncode(const std::string& text);

// A raw exchange: sends `bytes` (then, unless `keepOpen`, half-closes) and reads until the
// server closes or `seconds` pass. The bytes received; `closed` tells whether the server
// closed the connection (rather than the time running out).
std::string RawExchange(int port, const std::string& bytes, double seconds, bool keepOpen = false,
                        bool* closed = nullptr);

// Recordings of bot games made by this build, each game different by its seed.
std::string BotRecording(uint32_t seed, int maxFrames = 20000);

// Whether every message of a JSON error body can be drawn with the game's font.
bool GameCanShow(const std::string& utf8);

}  // namespace boardtest
