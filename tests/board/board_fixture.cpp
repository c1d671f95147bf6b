/*
 * Gives board tests a real server to talk to: a database, a child process and HTTP over loopback
 * sockets. NewDatabase returns a URL, for either a file in the test's folder or a new database on
 * the one PostgreSQL cluster this process uses. A test passes that URL to BoardProcess::Start,
 * which lets the system pick a port and learns it from the server's log. The port then goes to
 * Get, Post and PostRecording, or to RawExchange for bytes that a proper HTTP client would not
 * send.
 */
#include "board/board_fixture.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "db.h"
#include "platform/textcode.h"
#include "support/botgame.h"
#include "routs/glyphs.h"

extern char** environ;

namespace boardtest {

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The PostgreSQL cluster: the CTest fixture's (BOARD_PG_STATE), or one this process starts
// and stops at its end.
struct Cluster {
    std::string dir;
    int port = 0;
    std::string ownState;  // set when this process started it
    ~Cluster() {
        // A cluster named by BOARD_PG_STATE leaves ownState empty and keeps running, as other test
        // processes may be using it.
        if (!ownState.empty()) {
            const std::string stop = "bash " VM_SOURCE_DIR "/tests/board/pg_cluster.sh stop '" + ownState + "'";
            if (std::system(stop.c_str()) != 0) std::fprintf(stderr, "pg_cluster stop failed\n");
        }
    }
};

// The text after `key` up to the end of its line ("" when there is none).
std::string After(const std::string& text, const std::string& key) {
    const size_t at = text.find(key);
    if (at == std::string::npos) return {};
    const size_t from = at + key.size();
    // Stopping at "/" as well as at the line end cuts a URL down to its port: "4711/" gives
    // "4711". With neither present the count is still larger than what remains, and substr clamps
    // it.
    return text.substr(from, text.find_first_of("\n/", from) - from);
}

bool ReadState(const std::string& path, Cluster& c) {
    const std::string text = ReadFile(path);
    const size_t at = text.find("dir=");
    if (at == std::string::npos) return false;
    // Cut out by hand because After would stop at the first "/" of the path.
    c.dir = text.substr(at + 4, text.find('\n', at) - at - 4);
    c.port = std::atoi(After(text, "port=").c_str());
    return !c.dir.empty() && c.port > 0;
}

// Tries once per process and keeps the outcome: later calls get the same cluster, or the same
// reason in `why`, without running the script again. The lock covers the first attempt too, so a
// second thread waits for its result.
Cluster* TheCluster(std::string& why) {
    static std::mutex lock;
    static Cluster cluster;
    static bool tried = false;
    static std::string failure;
    std::lock_guard<std::mutex> guard(lock);
    if (!tried) {
        tried = true;
        const char* state = std::getenv("BOARD_PG_STATE");
        if (state != nullptr && *state != '\0') {
            if (!ReadState(state, cluster)) failure = std::string("no cluster state in ") + state;
        } else {
            // A writable array, since mkstemp fills in the X's in place. Only the name is needed
            // afterwards; the script gets it and ReadState reads the file.
            char name[] = "/tmp/board-pg-state.XXXXXX";
            const int fd = mkstemp(name);
            if (fd >= 0) close(fd);
            const std::string start = "bash " VM_SOURCE_DIR "/tests/board/pg_cluster.sh start '" +
                                      std::string(name) + "'";
            if (std::system(start.c_str()) != 0 || !ReadState(name, cluster)) {
                failure = "PostgreSQL 15 could not be started (pg_cluster.sh start)";
                unlink(name);
            } else {
                cluster.ownState = name;
            }
        }
        // libpq takes the password from this file, so the URLs carry none. The spawned server
        // inherits the variable through `environ`.
        if (failure.empty()) setenv("PGPASSFILE", (cluster.dir + "/pgpass").c_str(), 1);
    }
    if (!failure.empty()) {
        why = failure;
        return nullptr;
    }
    return &cluster;
}

int freshNumber = 0;

}  // namespace

std::string BackendName(Backend b) { return b == Backend::Sqlite ? "Sqlite" : "Postgres"; }

bool MustNotSkip() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string(ci) == "true";
}

std::string NewDatabase(Backend b, const test::TempFolder& folder, std::string& why) {
    // Names the file without creating it. The same folder gives the same file each time, so
    // separate SQLite databases need separate folders.
    if (b == Backend::Sqlite) return "sqlite:" + folder.Path("board.sqlite");
    Cluster* c = TheCluster(why);
    if (c == nullptr) return {};
    const std::string base = "postgresql://board@127.0.0.1:" + std::to_string(c->port) + "/";
    // The process id separates test programs sharing a cluster, the counter the databases within
    // one: the second of process 812 is "t812_2". Such a name needs no quoting in the statement
    // below, where an identifier cannot be a bound parameter.
    const std::string name = "t" + std::to_string(getpid()) + "_" + std::to_string(++freshNumber);
    auto admin = board::db::Open(base + "postgres", why);
    if (!admin) return {};
    try {
        admin->Execute("CREATE DATABASE " + name);
    } catch (const board::db::Error& e) {
        why = e.what();
        return {};
    }
    return base + name;
}

// ---- The server process ----

bool BoardProcess::Start(const std::vector<std::string>& args, const std::string& logPath) {
    logPath_ = logPath;
    std::vector<std::string> all = {VM_BOARD_PROGRAM, "--listen", "127.0.0.1:0"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers reach into the strings of `all`, which must not change or grow until the
    // spawn is done.
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // O_TRUNC matters when a test restarts the server with the same log: the loop below could
    // otherwise find the earlier run's ready line and take its port.
    posix_spawn_file_actions_addopen(&actions, 2, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        pid_ = -1;
        return false;
    }
    for (int i = 0; i < 600; ++i) {
        const std::string port = After(Log(), "bereit auf http://127.0.0.1:");
        if (!port.empty() && port.find_first_not_of("0123456789") == std::string::npos) {
            port_ = std::atoi(port.c_str());
            return true;
        }
        // A server that has already exited fails at once instead of using up the 600 x 50 ms. One
        // that merely stays silent is still running after the final return false, and Stop ends
        // it.
        if (!Running()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

bool BoardProcess::Running() const {
    if (pid_ <= 0) return false;
    // With WNOHANG, 0 means the child exists and has not ended; its pid or -1 both count as not
    // running.
    return waitpid(pid_, nullptr, WNOHANG) == 0;
}

// Allows 200 x 50 ms, about 10 s, for an orderly exit before SIGKILL. Resetting pid_ makes a
// further call, such as the destructor's, return -1 without signalling a pid that may since belong
// to another process.
int BoardProcess::Stop() {
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    int status = 0;
    for (int i = 0; i < 200; ++i) {
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            pid_ = -1;
            // Death by signal is reported as a shell does: SIGTERM, 15, gives 143. The 137 below
            // is likewise 128 + 9.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return 137;
}

std::string BoardProcess::Log() const { return ReadFile(logPath_); }

// ---- HTTP ----

nlohmann::json Reply::Json() const {
    // The false turns exceptions off: a body that is not JSON gives a discarded value.
    return nlohmann::json::parse(body, nullptr, false);
}

namespace {

Reply FromResult(const httplib::Result& r) {
    Reply reply;
    // No connection or a read timeout ends here, with status still 0.
    if (!r) return reply;
    reply.status = r->status;
    reply.body = r->body;
    for (const auto& [k, v] : r->headers) reply.headers.emplace(k, v);
    return reply;
}

}  // namespace

Reply Get(int port, const std::string& path) {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(30, 0);
    return FromResult(client.Get(path.c_str()));
}

Reply Post(int port, const std::string& path, const std::string& body, const std::string& type) {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(30, 0);
    return FromResult(client.Post(path.c_str(), body, type.c_str()));
}

Reply PostRecording(int port, const std::string& name, const std::string& body,
                    const std::string& forwardedFor, const std::string& type) {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(30, 0);
    httplib::Headers headers;
    if (!forwardedFor.empty()) headers.emplace("X-Forwarded-For", forwardedFor);
    // Encoding keeps an "&" or a line break in a test's name inside the parameter's value.
    const std::string path = "/api/v1/scores?name=" + UrlEncode(name);
    return FromResult(client.Post(path.c_str(), headers, body, type.c_str()));
}

std::string UrlEncode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        // Bytes from 0x80 up would be negative as a signed char, which neither isalnum nor the
        // shift below can take. "ü" arrives as C3 BC and leaves as "%C3%BC".
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string RawExchange(int port, const std::string& bytes, double seconds, bool keepOpen, bool* closed) {
    if (closed != nullptr) *closed = false;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        close(fd);
        return {};
    }
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a connection the server has already closed into an error return;
        // SIGPIPE would end the whole test program. Whatever the server answered before that is
        // still read below.
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
    }
    if (!keepOpen) shutdown(fd, SHUT_WR);
    std::string got;
    // One deadline for all reads, so a server sending a byte now and then cannot prolong the
    // exchange.
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
        if (left <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0) break;
        char buffer[4096];
        const ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
        // An orderly close (0) and a reset (negative) both count as closed by the server; the time
        // running out does not.
        if (n <= 0) {
            if (closed != nullptr) *closed = true;
            break;
        }
        got.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return got;
}

// ---- Recordings and text ----

std::string BotRecording(uint32_t seed, int maxFrames) {
    testsupport::BotGame how;
    how.seed = seed;
    how.maxFrames = maxFrames;
    const std::vector<uint8_t> bytes = testsupport::Bytes(testsupport::PlayBotGame(how));
    return std::string(bytes.begin(), bytes.end());
}

// A character must pass two tests: survive the round trip through the code page, and have a glyph.
// The euro sign passes the first and fails the second.
bool GameCanShow(const std::string& utf8) {
    const std::string text = platform::Cp1252FromUtf8(utf8);
    if (platform::Utf8FromCp1252(text) != utf8) return false;  // something was dropped
    for (const char c : text) {
        if (routs::GlyphIndex(static_cast<unsigned char>(c)) < 0) return false;
    }
    return true;
}

}  // namespace boardtest
