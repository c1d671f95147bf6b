/*
 * Turns the command line into Options and supplies the database address when none was given.
 * ParseOptions walks the arguments once and stops at the first bad one with a German message;
 * fields no argument names keep the values the caller passed in. Numeric options all go through
 * Number, which checks the range before the value is narrowed to its field. DefaultDatabase is
 * separate because it touches the disk: it creates the folder the file will lie in.
 */
#include "options.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace board {

namespace {

// Accepts a decimal number from `low` to `high`, both included, and writes `out` only on success.
// At most 12 characters are taken, which always fits a long long. `8x` is refused because strtoll
// stops at the x, short of the end.
bool Number(const std::string& text, long long low, long long high, long long& out) {
    if (text.empty() || text.size() > 12) return false;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < low || v > high) return false;
    out = v;
    return true;
}

// "HOST:PORT", "[V6]:PORT" or ":PORT".
bool SplitListen(const std::string& text, std::string& host, int& port) {
    // The last colon separates the port, since an IPv6 address has colons of its own: `[::1]:8080`
    // gives host `::1` and port 8080.
    size_t colon = text.rfind(':');
    if (colon == std::string::npos) return false;
    std::string h = text.substr(0, colon);
    if (h.size() >= 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
    long long p = 0;
    if (!Number(text.substr(colon + 1), 0, 65535, p)) return false;  // 0: any free port
    // Without a host the server is reachable from this machine only. Host and port are written
    // together, after the port has proved valid.
    host = h.empty() ? "127.0.0.1" : h;
    port = static_cast<int>(p);
    return true;
}

}  // namespace

// On false, `o` may already hold the arguments before the bad one, so the caller should not use
// it. A repeated option overwrites its earlier value, except `--trusted-proxy`, which adds to a
// list. `--help` does not end the loop: a wrong argument after it is still an error.
bool ParseOptions(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool hasValue = false;
        const size_t eq = arg.find('=');
        if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasValue = true;
        }
        // Gives the value after `=` if there was one, even an empty one; otherwise it consumes the
        // next argument by advancing the loop's `i`. That argument is taken whatever it looks
        // like, also when it begins with `--`.
        auto take = [&](std::string& out) {
            if (hasValue) {
                out = value;
                return true;
            }
            if (i + 1 >= argc) {
                error = arg + " braucht einen Wert.";
                return false;
            }
            out = argv[++i];
            return true;
        };
        // On failure `error` is set either here or by `take`, so callers just return false.
        auto takeNumber = [&](long long low, long long high, long long& out) {
            std::string text;
            if (!take(text)) return false;
            if (!Number(text, low, high, out)) {
                error = arg + ": " + text + " ist keine Zahl von " + std::to_string(low) + " bis " +
                        std::to_string(high) + ".";
                return false;
            }
            return true;
        };
        long long n = 0;
        std::string text;
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--version") {
            o.version = true;
        } else if (arg == "--verify-worker") {
            o.worker = true;
        } else if (arg == "--listen") {
            if (!take(text)) return false;
            if (!SplitListen(text, o.host, o.port)) {
                error = "--listen: " + text + " ist keine Adresse ADRESSE:PORT.";
                return false;
            }
        } else if (arg == "--database") {
            if (!take(o.database)) return false;
        } else if (arg == "--site") {
            if (!take(o.site)) return false;
        } else if (arg == "--trusted-proxy") {
            if (!take(text)) return false;
            o.trustedProxies.push_back(text);
        } else if (arg == "--submissions-per-minute") {
            if (!takeNumber(0, 1000000, n)) return false;
            o.submissionsPerMinute = static_cast<int>(n);
        } else if (arg == "--threads") {
            if (!takeNumber(1, 1024, n)) return false;
            o.threads = static_cast<int>(n);
        } else if (arg == "--verifiers") {
            if (!takeNumber(0, 256, n)) return false;
            o.verifiers = static_cast<int>(n);
        } else if (arg == "--database-connections") {
            if (!takeNumber(1, 256, n)) return false;
            o.databaseConnections = static_cast<int>(n);
        } else if (arg == "--max-minutes") {
            if (!takeNumber(1, 1440, n)) return false;
            // Minutes become milliseconds and then frames of 13 ms, rounded down: 1 minute is
            // 60000 / 13 = 4615 frames. The upper limit of 1440 minutes gives 6646153, well within
            // 32 bits.
            o.maxFrames = static_cast<uint32_t>(n * 60000 / 13);
        } else if (arg == "--verify-timeout") {
            if (!takeNumber(10, 600000, n)) return false;
            o.verifyTimeoutMs = static_cast<int>(n);
        } else if (arg == "--list-cache-ms") {
            if (!takeNumber(0, 60000, n)) return false;
            o.listCacheMs = static_cast<int>(n);
        } else if (arg == "--request-timeout") {
            if (!takeNumber(1, 3600, n)) return false;
            o.requestSeconds = static_cast<int>(n);
        } else {
            error = "Unbekannte Angabe: " + arg + " (--help zeigt alle).";
            return false;
        }
    }
    // The option accepts nothing below 0, so a negative count is the caller's preset and means one
    // process per processor. An explicit 0 stays 0. hardware_concurrency may return 0 when it
    // cannot tell; then 2 are used.
    if (o.verifiers < 0) {
        const unsigned cpus = std::thread::hardware_concurrency();
        o.verifiers = cpus > 0 ? static_cast<int>(cpus) : 2;
    }
    return true;
}

// Returns the address in the `sqlite:` form that db::Open takes, or an empty string with `error`
// set.
std::string DefaultDatabase(std::string& error) {
    std::string folder;
    // Only absolute paths count. A relative XDG_DATA_HOME such as `data` is passed over for HOME,
    // so the database's place never depends on the working directory.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/') {
        folder = data;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        folder = std::string(home) + "/.local/share";
    } else {
        error = "Weder XDG_DATA_HOME noch HOME ist gesetzt: bitte --database angeben.";
        return {};
    }
    // mkdir makes one level at a time, hence the two steps in this order; the parent of `folder`
    // must exist already. A folder left by an earlier start is fine (EEXIST) and keeps its mode,
    // while new ones are open to their owner only.
    for (const std::string& step : {folder, folder + "/vantrel-marivolant"}) {
        if (mkdir(step.c_str(), 0700) != 0 && errno != EEXIST) {
            error = step + ": " + std::strerror(errno);
            return {};
        }
    }
    return "sqlite:" + folder + "/vantrel-marivolant/board.sqlite";
}

// The defaults in brackets are plain text, not read from Options, so a default changed there must
// be changed here too.
std::string UsageText() {
    return "Aufruf: marivo-board [ANGABEN]\n"
           "Die Weltrangliste von Vantrel Marivolant: nimmt Aufzeichnungen an, spielt jede mit den\n"
           "Regeln des Spiels nach und führt die Liste der geprüften Ergebnisse.\n"
           "\n"
           "  --listen ADRESSE:PORT        wo der Server lauscht (127.0.0.1:8080)\n"
           "  --database sqlite:PFAD       SQLite-Datei (ohne Angabe board.sqlite im Datenordner\n"
           "                               $XDG_DATA_HOME/vantrel-marivolant/)\n"
           "  --database postgresql://...  PostgreSQL; das Passwort aus PGPASSWORD oder PGPASSFILE\n"
           "  --site ORDNER                das Spiel für den Browser unter /\n"
           "  --submissions-per-minute N   Einsendungen je Adresse und Minute (10; 0: unbegrenzt)\n"
           "  --trusted-proxy ADRESSE      einem Proxy an dieser Adresse X-Forwarded-For glauben\n"
           "  --threads N                  gleichzeitig bediente Verbindungen (64)\n"
           "  --verifiers N                Prüfprozesse (ohne Angabe einer je Prozessor; 0: keine)\n"
           "  --database-connections N     Verbindungen zur Datenbank (8)\n"
           "  --max-minutes N              längste geprüfte Spieldauer in Minuten (60)\n"
           "  --verify-timeout MS          Zeit für die Prüfung einer Aufzeichnung (5000)\n"
           "  --request-timeout S          Zeit für Kopf und Inhalt einer Anfrage (10)\n"
           "  --list-cache-ms MS           so lange gilt eine Liste, die dieser Prozess gab (1000)\n"
           "  --help, --version\n";
}

}  // namespace board
