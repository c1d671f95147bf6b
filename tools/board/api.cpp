// The routes. A submission is checked from the cheapest test to the dearest: the name, the
// size, the sender's count, then the rules; nothing is stored unless the rules verified the
// game and it is not on the board already (as the same game, whatever its bytes).
#include "api.h"

#include <arpa/inet.h>

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

#include "names.h"
#include "pages.h"
#include "store.h"
#include "verifier.h"

namespace board {

namespace {

using nlohmann::json;

// What the routes were set up with.
Options settings;

// no-store keeps browsers and proxies from reusing an answer, so a client that asks again reaches
// this process and sees a new row as soon as the kept lists allow it.
void SendJson(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_header("Cache-Control", "no-store");
    res.set_content(body.dump(), "application/json; charset=utf-8");
}

// An error the game can show: a German sentence in the characters of its font.
void SendError(httplib::Response& res, int status, const std::string& code, const std::string& message,
               json extra = json::object()) {
    // Both keys are set after the caller's extras, so an extra field of the same name can't
    // replace the code or the sentence.
    extra["error"] = code;
    extra["message"] = message;
    SendJson(res, status, extra);
}

// The database's own text goes to stderr alone; the client gets a fixed sentence with status 503,
// whatever went wrong.
void SendUnavailable(httplib::Response& res, const db::Error& e) {
    std::fprintf(stderr, "database: %s\n", e.what());
    SendError(res, 503, "unavailable",
              "Die Weltrangliste ist gerade nicht erreichbar. Bitte später noch einmal versuchen.");
}

// Seconds since 1970 as UTC text of 20 characters: 0 gives 1970-01-01T00:00:00Z. gmtime_r fills a
// local struct because requests are answered on several threads, and gmtime would share one buffer
// between them.
std::string IsoTime(int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm parts{};
    gmtime_r(&t, &parts);
    char text[32];
    std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

// JSON text of a string: quotes, backslashes and control characters escaped.
void AppendJsonString(std::string& out, const std::string& text) {
    static const char* hex = "0123456789abcdef";
    out += '"';
    for (const char ch : text) {
        // Where char is signed, the bytes of an umlaut are negative; without the cast they would
        // count as control characters and index hex out of range.
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20) {
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            // Bytes from 0x80 up pass unchanged, so UTF-8 names stay UTF-8, which JSON allows
            // without escapes.
            out += ch;
        }
    }
    out += '"';
}

// One row as a JSON object, written by hand: the list of 100 is the board's busiest answer.
void AppendRow(std::string& out, const ScoreRow& r, const std::string& message = {}) {
    const std::string id = std::to_string(r.id);
    out += "{\"id\":" + id + ",\"rank\":" + std::to_string(r.rank) + ",\"name\":";
    AppendJsonString(out, r.name);
    out += ",\"score\":" + std::to_string(r.score) + ",\"level\":" + std::to_string(r.level) +
           ",\"frames\":" + std::to_string(r.frames) + ",\"gameVersion\":";
    AppendJsonString(out, r.gameVersion);
    // The time and the path need no escaping: they hold only digits, letters and plain punctuation
    // made here.
    out += ",\"submittedAt\":\"" + IsoTime(r.submittedAt) + "\",\"recording\":\"/api/v1/scores/" + id +
           "/recording\"";
    // Only the answer to a new submission carries a message; rows of a list and single rows leave
    // the field out.
    if (!message.empty()) {
        out += ",\"message\":";
        AppendJsonString(out, message);
    }
    out += '}';
}

// For bodies that are JSON text already; passing them through SendJson would mean parsing them
// first, which the hand-written rows are there to avoid.
void SendJsonText(httplib::Response& res, int status, std::string body) {
    res.status = status;
    res.set_header("Cache-Control", "no-store");
    res.set_content(std::move(body), "application/json; charset=utf-8");
}

// ---- The lists and the ranking page, kept a moment ----
// A list is read far more often than the board changes: each process keeps the answers it
// gave for up to --list-cache-ms and forgets them when it stores a game itself, so another
// process's new row shows at the latest that much later.

struct Kept {
    std::string body;
    // Taken before the answer was built, so its age includes the time the query needed.
    std::chrono::steady_clock::time_point made;
};
// Guards kept and keptGeneration together; the two must change under one hold, or an outdated
// answer could slip in between.
std::mutex keptLock;
std::map<std::string, Kept> kept;  // "limit:offset", or "page"
uint64_t keptGeneration = 0;       // counts this process's stored games

// Returns the kept answer for the key while it is young enough, otherwise calls make and keeps its
// result. make runs without the lock, so a slow query holds up nobody else; in exchange, two
// requests that miss at once both run it. If make throws, nothing is kept and the exception
// reaches the route.
template <typename Make>
std::string KeptAnswer(const std::string& key, Make make) {
    const auto now = std::chrono::steady_clock::now();
    const auto life = std::chrono::milliseconds(settings.listCacheMs);
    uint64_t generation = 0;
    {
        std::lock_guard<std::mutex> lock(keptLock);
        auto found = kept.find(key);
        if (found != kept.end() && now - found->second.made < life) return found->second.body;
        // Remembered before the query starts, to tell afterwards whether a game was stored while
        // it ran.
        generation = keptGeneration;
    }
    std::string body = make();
    // With a life of 0 nothing is put in the map, so each request builds its own answer.
    if (settings.listCacheMs > 0) {
        std::lock_guard<std::mutex> lock(keptLock);
        // If a game was stored meanwhile, the body may lack it. It still goes to this one caller,
        // but keeping it would show the old list for a whole further life.
        if (generation == keptGeneration) {
            // Clients choose limit and offset freely, so the number of keys needs a bound. At 256
            // entries the whole map is emptied; the answers are simply built again.
            if (kept.size() >= 256) kept.clear();
            kept[key] = Kept{body, now};
        }
    }
    return body;
}

// Clearing alone would not do: a list still being built would put its old rows back afterwards.
// The raised generation makes KeptAnswer drop that result.
void ForgetKeptAnswers() {
    std::lock_guard<std::mutex> lock(keptLock);
    kept.clear();
    ++keptGeneration;
}

// A whole number of at most 9 digits from a query or path, or -1.
int64_t SmallNumber(const std::string& text) {
    // Nine digits give at most 999999999, so the sum below can't overflow. Signs, blanks and empty
    // text give -1, while leading zeros are accepted: 007 is 7.
    if (text.empty() || text.size() > 9) return -1;
    int64_t v = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

// A version text is stored and shown as it is: printable ASCII only.
bool PlainText(const std::string& s) {
    if (s.empty() || s.size() > 40) return false;
    for (const char c : s) {
        // Bytes from 128 up fail either way: they are negative where char is signed and above 126
        // where it is not.
        if (c < 32 || c > 126) return false;
    }
    return true;
}

// Each failed check answers and returns at once, so the code after it may rely on all checks
// before it. Database failures anywhere in the try block end in the 503 answer.
void Submit(const httplib::Request& req, httplib::Response& res) {
    std::string type = req.get_header_value("Content-Type");
    // Drops parameters such as a charset. Without a semicolon find gives npos, and substr keeps
    // the whole text.
    type = type.substr(0, type.find(';'));
    if (type != "application/octet-stream") {
        SendError(res, 415, "type", "Die Aufzeichnung muss als application/octet-stream kommen.");
        return;
    }
    // A repeated name would leave open which one is meant, so it is refused like a missing one.
    if (req.get_param_value_count("name") != 1) {
        SendError(res, 400, "name", "Bitte genau einen Namen angeben.");
        return;
    }
    const std::string name = req.get_param_value("name");
    // CheckPlayerName returns the reason for a refusal, which is shown to the player as it is;
    // empty text means the name may be used.
    if (const std::string why = CheckPlayerName(name); !why.empty()) {
        SendError(res, 400, "name", why);
        return;
    }
    if (req.body.empty()) {
        SendError(res, 400, "damaged", "Die Aufzeichnung fehlt.");
        return;
    }
    if (req.body.size() > kMaxBodyBytes) {
        SendError(res, 413, "too_large", "Die Aufzeichnung darf höchstens 64 KiB haben.");
        return;
    }
    try {
        // One reading of the clock serves both the sender's count and the stored time of
        // submission.
        const int64_t now = static_cast<int64_t>(std::time(nullptr));
        // A limit of 0 or less turns counting off.
        if (settings.submissionsPerMinute > 0) {
            const std::string address =
                CountedAddress(req.remote_addr, req.get_header_value("X-Forwarded-For"), settings.trustedProxies);
            // The window is 60 seconds, matching Retry-After. A count equal to the limit still
            // passes: with a limit of 5, a count of 5 goes on and 6 is refused.
            if (CountSubmission(address, now, 60) > settings.submissionsPerMinute) {
                res.set_header("Retry-After", "60");
                SendError(res, 429, "too_many",
                          "Zu viele Einsendungen von dieser Adresse. Bitte in einer Minute noch einmal "
                          "versuchen.");
                return;
            }
        }
        const VerifyAnswer answer =
            Verify(reinterpret_cast<const uint8_t*>(req.body.data()), req.body.size(), settings.maxFrames);
        // Both outcomes without a usable result are handled before answer.result is read.
        if (answer.outcome == VerifyOutcome::TooLong) {
            SendError(res, 400, "damaged", "Die Aufzeichnung lässt sich nicht in der erlaubten Zeit prüfen.");
            return;
        }
        if (answer.outcome == VerifyOutcome::Failed) {
            std::fprintf(stderr, "verifier: a worker ended without an answer\n");
            SendError(res, 500, "verifier", "Die Aufzeichnung konnte nicht geprüft werden.");
            return;
        }
        const replay::Verification& v = answer.result;
        // Another version's rules may give another game: such a recording is foreign here,
        // whether or not it happens to agree with these rules.
        if (v.verdict != replay::Verdict::Damaged && v.gameVersion != VM_FULL_VERSION) {
            // The version text comes out of the sender's recording, so it is repeated only if it
            // is short printable ASCII; otherwise a question mark stands in its place.
            SendError(res, 400, "version",
                      "Die Aufzeichnung stammt aus der Spielversion " +
                          (PlainText(v.gameVersion) ? v.gameVersion : std::string("?")) +
                          "; die Weltrangliste nimmt Spiele der Version " VM_FULL_VERSION ".");
            return;
        }
        // A damaged recording was let past the version check so that it is reported as damaged
        // rather than as foreign.
        if (v.verdict == replay::Verdict::Damaged) {
            SendError(res, 400, "damaged",
                      v.message.empty() ? std::string("Die Aufzeichnung ist beschädigt.") : v.message);
            return;
        }
        if (v.verdict == replay::Verdict::Mismatch) {
            SendError(res, 422, "mismatch",
                      "Die Aufzeichnung stimmt ab Bild " + std::to_string(v.mismatchFrame) +
                          " nicht mit den Regeln des Spiels überein.",
                      {{"mismatchFrame", v.mismatchFrame}});
            return;
        }
        // The identity becomes the row's hash and is what FindHash looks for, so an empty one must
        // not get as far as a row.
        if (answer.identity.empty()) {
            SendError(res, 500, "verifier", "Die Aufzeichnung konnte nicht geprüft werden.");
            return;
        }
        NewScore row;
        row.name = name;
        row.score = v.score;
        row.level = v.level;
        row.frames = v.frames;
        row.gameVersion = v.gameVersion;
        row.hash = answer.identity;
        row.recording = req.body;
        row.submittedAt = now;
        const auto stored = AddScore(row);
        // No row back means the game is on the board already. Its id is added to the answer if the
        // lookup finds it, so the game can point to the existing entry.
        if (!stored) {
            json extra = json::object();
            if (const auto id = FindHash(answer.identity)) extra["id"] = *id;
            SendError(res, 409, "duplicate", "Dieses Spiel steht schon in der Weltrangliste.", extra);
            return;
        }
        // Comes after the row is stored and before the answer is sent: whoever gets the 201 and
        // then asks this process for the list finds the new game in it.
        ForgetKeptAnswers();
        std::string body;
        AppendRow(body, *stored, "Platz " + std::to_string(stored->rank) + " in der Weltrangliste.");
        res.set_header("Location", "/api/v1/scores/" + std::to_string(stored->id));
        SendJsonText(res, 201, std::move(body));
    } catch (const db::Error& e) {
        SendUnavailable(res, e);
    }
}

void List(const httplib::Request& req, httplib::Response& res) {
    int64_t limit = kMaxPageRows, offset = 0;
    if (req.has_param("limit")) {
        limit = SmallNumber(req.get_param_value("limit"));
        // SmallNumber's -1 for unreadable text fails the lower bound too, so one test covers both
        // bad text and a number out of range.
        if (limit < 1 || limit > kMaxPageRows) {
            SendError(res, 400, "limit", "limit muss eine Zahl von 1 bis 100 sein.");
            return;
        }
    }
    if (req.has_param("offset")) {
        offset = SmallNumber(req.get_param_value("offset"));
        if (offset < 0) {
            SendError(res, 400, "offset", "offset muss eine Zahl ab 0 sein.");
            return;
        }
    }
    try {
        // The key is built from the parsed numbers, so limit=010 and limit=10 share one entry,
        // 10:0 at offset 0. The lambda may capture by reference because KeptAnswer calls it before
        // returning and doesn't store it.
        SendJsonText(res, 200, KeptAnswer(std::to_string(limit) + ":" + std::to_string(offset), [&] {
            std::string body = "{\"offset\":" + std::to_string(offset) + ",\"limit\":" + std::to_string(limit) +
                               ",\"scores\":[";
            bool first = true;
            for (const ScoreRow& r : ListScores(limit, offset)) {
                if (!first) body += ',';
                first = false;
                AppendRow(body, r);
            }
            return body + "]}";
        }));
    } catch (const db::Error& e) {
        SendUnavailable(res, e);
    }
}

void NotFound(httplib::Response& res) {
    SendError(res, 404, "not_found", "Diesen Eintrag gibt es in der Weltrangliste nicht.");
}

void One(const httplib::Request& req, httplib::Response& res) {
    const int64_t id = SmallNumber(req.matches[1]);
    try {
        // Unreadable ids arrive as -1 and are answered with 404 without asking the database.
        const auto row = id > 0 ? FindScore(id) : std::nullopt;
        if (!row) return NotFound(res);
        std::string body;
        AppendRow(body, *row);
        SendJsonText(res, 200, std::move(body));
    } catch (const db::Error& e) {
        SendUnavailable(res, e);
    }
}

void Recording(const httplib::Request& req, httplib::Response& res) {
    const int64_t id = SmallNumber(req.matches[1]);
    try {
        auto data = id > 0 ? FindRecording(id) : std::nullopt;
        if (!data) return NotFound(res);
        res.status = 200;
        // The file name is built from the parsed number, so nothing of the request's own text gets
        // into the header.
        res.set_header("Content-Disposition",
                       "attachment; filename=\"weltrangliste-" + std::to_string(id) + ".vmrec\"");
        // A stored game never changes.
        res.set_header("Cache-Control", "public, max-age=86400, immutable");
        res.set_content(std::move(*data), "application/octet-stream");
    } catch (const db::Error& e) {
        SendUnavailable(res, e);
    }
}

void Ranking(const httplib::Request&, httplib::Response& res) {
    try {
        // The key has no colon and so can't meet a list's limit:offset key. ForgetKeptAnswers
        // drops the page along with the lists.
        std::string page = KeptAnswer("page", [] { return RankingPage(ListScores(kMaxPageRows, 0)); });
        res.status = 200;
        // A browser may store the page but must ask again before showing it.
        res.set_header("Cache-Control", "no-cache");
        // Nothing may load except styles from this host and images from it or from data URLs; with
        // default-src 'none' scripts don't run at all. A script or inline style added to the page
        // would need a change here.
        res.set_header("Content-Security-Policy",
                       "default-src 'none'; style-src 'self'; img-src 'self' data:; base-uri 'none'; "
                       "form-action 'none'; frame-ancestors 'none'");
        res.set_content(std::move(page), "text/html; charset=utf-8");
    } catch (const db::Error& e) {
        std::fprintf(stderr, "database: %s\n", e.what());
        // Not SendUnavailable, because a person reading the page should get HTML and not JSON.
        res.status = 503;
        res.set_content(UnavailablePage(), "text/html; charset=utf-8");
    }
}

// Fills the body of an answer that has none (the parser's 400, the size limit's 413, a path
// nobody serves): JSON under /api/, a short page elsewhere.
void ErrorBody(const httplib::Request& req, httplib::Response& res) {
    // The routes' own errors carry a body already and must keep it; without this test their
    // specific code and sentence would be replaced by a general one.
    if (!res.body.empty()) return;
    // rfind with position 0 tests for a prefix. A request that could not be parsed may have no
    // path, and a 413 concerns a recording, so both get JSON wherever they were sent.
    if (req.path.rfind("/api/", 0) == 0 || res.status == 413 || req.path.empty()) {
        const char* message = res.status == 404   ? "Diese Adresse gibt es nicht."
                              : res.status == 413 ? "Die Aufzeichnung darf höchstens 64 KiB haben."
                              : res.status == 405 ? "Diese Methode gibt es hier nicht."
                                                  : "Die Anfrage ist fehlerhaft.";
        const char* code = res.status == 413 ? "too_large" : res.status == 404 ? "not_found" : "request";
        SendError(res, res.status, code, message);
        return;
    }
    res.set_content(ErrorPage(res.status), "text/html; charset=utf-8");
}

}  // namespace

// Picks the address first, then brings it to one spelling, so that the same sender is always
// counted under the same text.
std::string CountedAddress(const std::string& peer, const std::string& forwardedFor,
                           const std::vector<std::string>& trustedProxies) {
    std::string address = peer;
    bool trusted = false;
    // Compared as text: a proxy must be listed exactly as the server reports the peer.
    for (const std::string& p : trustedProxies) trusted = trusted || p == peer;
    // From anyone but a listed proxy the header is ignored; otherwise a sender could name a new
    // address each time and never reach the limit.
    if (trusted && !forwardedFor.empty()) {
        // The proxy appends the address it saw; anything before it came from the client.
        std::string last = forwardedFor.substr(forwardedFor.rfind(',') + 1);
        const size_t first = last.find_first_not_of(" \t");
        const size_t end = last.find_last_not_of(" \t");
        // A last entry of blanks alone becomes empty, and the peer's address stays.
        last = first == std::string::npos ? std::string() : last.substr(first, end - first + 1);
        if (!last.empty()) address = last;
    }
    in_addr v4{};
    in6_addr v6{};
    char text[INET6_ADDRSTRLEN];
    if (inet_pton(AF_INET, address.c_str(), &v4) == 1) {
        inet_ntop(AF_INET, &v4, text, sizeof(text));
        return text;
    }
    if (inet_pton(AF_INET6, address.c_str(), &v6) == 1) {
        // An IPv4 address written in IPv6 form counts as the plain IPv4 one, its last 4 of 16
        // bytes. Under the /64 rule all such addresses would fall into one network and share one
        // count.
        if (IN6_IS_ADDR_V4MAPPED(&v6)) {
            std::memcpy(&v4, v6.s6_addr + 12, 4);
            inet_ntop(AF_INET, &v4, text, sizeof(text));
            return text;
        }
        // Clears the lower 64 bits, the part a machine can choose for itself, so changing it
        // doesn't start a new count.
        std::memset(v6.s6_addr + 8, 0, 8);
        inet_ntop(AF_INET6, &v6, text, sizeof(text));
        return std::string(text) + "/64";
    }
    // Not an address (a forged header behind a trusted proxy): the peer it came through.
    return peer;
}

void AddRoutes(httplib::Server& server, const Options& options) {
    // The routes are plain functions that read this copy without a lock, so AddRoutes must run
    // before the server starts to listen.
    settings = options;
    // X-Marivo-Board tells the page it was served by a board without asking one more address,
    // which a plain static host would answer with an error.
    server.set_default_headers({{"X-Content-Type-Options", "nosniff"},
                                {"Referrer-Policy", "same-origin"},
                                {"X-Marivo-Board", "api/v1"}});
    // Whether a page was served by a board: the game asks before it offers to submit.
    auto info = [](const httplib::Request&, httplib::Response& res) {
        SendJson(res, 200, {{"service", "marivo-board"},
                            {"api", 1},
                            {"maxRecordingBytes", kMaxBodyBytes},
                            {"nameMaxChars", kNameMaxChars}});
    };
    server.Get("/api/v1", info);
    server.Get("/api/v1/", info);
    server.Post("/api/v1/scores", Submit);
    server.Get("/api/v1/scores", List);
    // The pattern must match the whole path, so the recording's longer path needs a route of its
    // own. The bracketed digits are what the routes read as matches[1].
    server.Get(R"(/api/v1/scores/(\d{1,12}))", One);
    server.Get(R"(/api/v1/scores/(\d{1,12})/recording)", Recording);
    server.Get("/weltrangliste", Ranking);
    server.Get("/weltrangliste/", Ranking);
    server.Get("/weltrangliste.css", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Cache-Control", "public, max-age=3600");
        res.set_content(RankingStyle(), "text/css; charset=utf-8");
    });
    if (!options.site.empty()) {
        // Browsers compile WebAssembly while it loads only if it comes as application/wasm.
        server.set_file_extension_and_mimetype_mapping("wasm", "application/wasm");
        server.set_file_extension_and_mimetype_mapping("js", "text/javascript");
        server.set_file_extension_and_mimetype_mapping("gfx", "application/octet-stream");
        server.set_file_extension_and_mimetype_mapping("snd", "application/octet-stream");
        server.set_mount_point("/", options.site);
    }
    server.set_error_handler(ErrorBody);
    // The routes that use the database catch db::Error themselves; other exceptions end here. A
    // half-built body is dropped, and the client gets a general sentence without the cause.
    server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        res.body.clear();
        SendError(res, 500, "internal", "Ein Fehler im Server. Bitte später noch einmal versuchen.");
    });
}

}  // namespace board
