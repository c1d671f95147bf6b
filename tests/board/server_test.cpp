// The real marivo-board through HTTP, on SQLite and on PostgreSQL: verified games go on the
// board with their rank, forged and foreign ones do not, bad requests neither crash nor block
// it nor store anything.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>

#include "board/board_fixture.h"
#include "game/record.h"
#include "game/rules.h"
#include "game/world.h"
#include "replay/format.h"
#include "replay/verify.h"

namespace {

using boardtest::Backend;
using boardtest::Get;
using boardtest::PostRecording;
using boardtest::Reply;

// Recordings of bot games, made once per process.
const std::string& Game(uint32_t seed) {
    static std::map<uint32_t, std::string> made;
    auto found = made.find(seed);
    if (found == made.end()) found = made.emplace(seed, boardtest::BotRecording(seed)).first;
    return found->second;
}

replay::Verification Verified(const std::string& bytes) {
    return replay::VerifyRecording(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 1u << 24);
}

// A recording read, changed by `change`, and written again as a whole, well-formed file
// (its checksum right): a forgery only the rules can tell.
template <typename Change>
std::string Forged(const std::string& bytes, Change change) {
    replay::Recording r;
    const auto read = replay::DecodeRecording(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                              1u << 24, r);
    EXPECT_EQ(read.result, replay::ReadResult::Ok) << read.message;
    change(r);
    const std::vector<uint8_t> out = replay::EncodeRecording(r);
    return std::string(out.begin(), out.end());
}

// The game with the direction bits of one frame changed, at the first frame from 50 on where
// that changes the game (the rules read the keys there): a forgery only the rules can tell.
std::string InputChanged(const std::string& game) {
    for (size_t f = 50; f < 2000; ++f) {
        const std::string forged = Forged(game, [f](replay::Recording& r) {
            r.game.frames[f] = static_cast<uint8_t>(r.game.frames[f] ^ 0x0A);
        });
        if (Verified(forged).verdict == replay::Verdict::Mismatch) return forged;
    }
    ADD_FAILURE() << "no frame of the game reads its keys";
    return game;
}

// The game's frames changed by `change` and the file closed again as the rules play those
// frames (digests, score, level): what anyone with the game's code can make of a published
// recording, and a game that verifies.
template <typename Change>
std::string Replayed(const std::string& bytes, Change change) {
    replay::Recording r;
    replay::DecodeRecording(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 1u << 24, r);
    change(r.game.frames);
    const auto sound = game::RequestSound;
    const auto query = game::SoundStillPlaying;
    const auto level = game::ShowNewLevel;
    const auto newGame = game::OnNewGame;
    const auto levelSetUp = game::OnLevelSetUp;
    const auto best = game::BestHighscore;
    game::RequestSound = nullptr;
    game::SoundStillPlaying = game::RecordedSoundAnswer;
    game::ShowNewLevel = nullptr;
    game::OnNewGame = nullptr;
    game::OnLevelSetUp = nullptr;
    static int32_t shown;
    shown = r.game.highscore;
    game::BestHighscore = [] { return shown; };
    game::StartRecordedGame(r.game);
    r.game.digests.clear();
    for (size_t f = 0; f < r.game.frames.size(); ++f) {
        game::RunRulesFrame(r.game.frames[f]);
        if ((f + 1) % game::kDigestSpacing == 0) r.game.digests.push_back(game::FoldDigest(game::WorldDigest()));
    }
    r.game.score = game::score;
    r.game.level = game::level;
    r.game.finalDigest = game::WorldDigest();
    game::RequestSound = sound;
    game::SoundStillPlaying = query;
    game::ShowNewLevel = level;
    game::OnNewGame = newGame;
    game::OnLevelSetUp = levelSetUp;
    game::BestHighscore = best;
    const std::vector<uint8_t> out = replay::EncodeRecording(r);
    return std::string(out.begin(), out.end());
}

// The game with every key the rules did not read changed: the same game in other bytes.
std::string UnreadKeysChanged(const std::string& game) {
    std::string out = game;
    replay::Recording r;
    replay::DecodeRecording(reinterpret_cast<const uint8_t*>(game.data()), game.size(), 1u << 24, r);
    size_t changed = 0;
    for (size_t f = 0; f < r.game.frames.size() && changed < 20; ++f) {
        replay::Recording c = r;
        c.game.frames[f] = static_cast<uint8_t>(c.game.frames[f] ^ 0x05);
        const std::vector<uint8_t> bytes = replay::EncodeRecording(c);
        const std::string candidate(bytes.begin(), bytes.end());
        if (Verified(candidate).verdict == replay::Verdict::Verified) {
            r = c;
            out = candidate;
            ++changed;
        }
    }
    EXPECT_GT(changed, 0u);
    return out;
}

class Board : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        std::string why;
        url_ = boardtest::NewDatabase(GetParam(), folder_, why);
        if (url_.empty()) {
            if (boardtest::MustNotSkip()) FAIL() << why;
            GTEST_SKIP() << why;
        }
    }

    // The board with its database, believing X-Forwarded-For from this machine so that each
    // test can send as addresses of its own.
    void StartBoard(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--database", url_, "--verifiers", "2", "--trusted-proxy", "127.0.0.1"};
        args.insert(args.end(), extra.begin(), extra.end());
        ASSERT_TRUE(board_.Start(args, folder_.Path("board.log"))) << board_.Log();
    }

    size_t Rows() {
        const Reply r = Get(board_.Port(), "/api/v1/scores");
        EXPECT_EQ(r.status, 200);
        return r.Json()["scores"].size();
    }

    test::TempFolder folder_;
    std::string url_;
    boardtest::BoardProcess board_;
};

TEST_P(Board, VerifiedGamesGoOnTheBoardWithTheirRankAndCanBeWatched) {
    StartBoard();
    const int port = board_.Port();
    const Reply info = Get(port, "/api/v1/");
    EXPECT_EQ(info.status, 200);
    EXPECT_EQ(info.Json()["service"], "marivo-board");

    // Three games, each from its own address; the board's figures are the rules' figures.
    const char* names[] = {"Frosch K\xC3\xB6nig", "Anna", "Seerose 7"};
    std::map<int64_t, std::string> sent;  // id -> recording
    for (uint32_t i = 0; i < 3; ++i) {
        const std::string& game = Game(21 + i);
        const replay::Verification v = Verified(game);
        ASSERT_EQ(v.verdict, replay::Verdict::Verified) << v.message;
        const Reply r = PostRecording(port, names[i], game, "198.51.100." + std::to_string(i + 1));
        ASSERT_EQ(r.status, 201) << r.body;
        const auto j = r.Json();
        EXPECT_EQ(j["name"], names[i]);
        EXPECT_EQ(j["score"], v.score);
        EXPECT_EQ(j["level"], v.level);
        EXPECT_EQ(j["frames"], v.frames);
        EXPECT_GE(j["rank"].get<int>(), 1);
        EXPECT_TRUE(boardtest::GameCanShow(j["message"])) << j["message"];
        sent[j["id"].get<int64_t>()] = game;
    }

    const Reply list = Get(port, "/api/v1/scores?limit=100&offset=0");
    ASSERT_EQ(list.status, 200);
    const auto rows = list.Json()["scores"];
    ASSERT_EQ(rows.size(), 3u);
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]["rank"], i + 1);
        if (i > 0) {
            EXPECT_GE(rows[i - 1]["score"], rows[i]["score"]);
        }
        const int64_t id = rows[i]["id"];
        const Reply one = Get(port, "/api/v1/scores/" + std::to_string(id));
        ASSERT_EQ(one.status, 200);
        EXPECT_EQ(one.Json()["rank"], i + 1);
        const Reply file = Get(port, "/api/v1/scores/" + std::to_string(id) + "/recording");
        ASSERT_EQ(file.status, 200);
        EXPECT_EQ(file.body, sent[id]);  // the file as it came
    }

    const Reply page = Get(port, "/weltrangliste");
    ASSERT_EQ(page.status, 200);
    for (const char* name : names) EXPECT_NE(page.body.find(name), std::string::npos) << name;
    const std::string link = "href=\"/?replay=/api/v1/scores/" + std::to_string(rows[0]["id"].get<int64_t>()) +
                             "/recording\">Ansehen</a>";
    EXPECT_NE(page.body.find(link), std::string::npos);
    EXPECT_EQ(page.body.find("<script"), std::string::npos);  // works without script

    // The same game again under any name, also in other bytes where the rules never look:
    // 409, and still three rows.
    const struct {
        const char* what;
        std::string body;
    } copies[] = {
        {"the same file", Game(22)},
        {"unread keys changed", UnreadKeysChanged(Game(22))},
        {"the screen's seed changed", Forged(Game(22), [](replay::Recording& r) { r.game.screenSeed ^= 0xFFFF; })},
        // Closed again by the rules: games that verify, but copies of the one on the board.
        {"cut short by a frame", Replayed(Game(22), [](std::vector<uint8_t>& f) { f.pop_back(); })},
        {"cut to two thirds", Replayed(Game(22), [](std::vector<uint8_t>& f) { f.resize(f.size() * 2 / 3); })},
        {"a paused frame put in first",
         Replayed(Game(22), [](std::vector<uint8_t>& f) { f.insert(f.begin(), game::kFramePaused); })},
    };
    for (const auto& c : copies) {
        ASSERT_NE(c.body == Game(22), std::string(c.what) != "the same file") << c.what;
        ASSERT_EQ(Verified(c.body).verdict, replay::Verdict::Verified) << c.what;
        const Reply again = PostRecording(port, "Dieb", c.body, "198.51.100.9");
        EXPECT_EQ(again.status, 409) << c.what << ": " << again.body;
    }
    EXPECT_EQ(Rows(), 3u);

    // The log tells requests, not who sent what: no names, no query, no recording bytes.
    const std::string log = board_.Log();
    for (const char* name : names) EXPECT_EQ(log.find(name), std::string::npos) << name;
    EXPECT_EQ(log.find("name="), std::string::npos);
    EXPECT_EQ(log.find("VMReplay"), std::string::npos);
    EXPECT_NE(log.find("POST /api/v1/scores 201"), std::string::npos) << log;
}

// The repository's recorded games (played once and kept to pin the rules) go on as they are.
TEST_P(Board, TheKeptRecordingsOfRealGamesGoOn) {
    StartBoard();
    uint32_t n = 0;
    for (const char* file : {"first-level", "game-over", "herons-items-deaths"}) {
        std::ifstream in(std::string(VM_SOURCE_DIR "/tests/recordings/") + file + ".vmrec", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(bytes.empty()) << file;
        const replay::Verification v = Verified(bytes);
        const Reply r = PostRecording(board_.Port(), "Teich", bytes, "192.0.2." + std::to_string(100 + ++n));
        ASSERT_EQ(r.status, 201) << file << ": " << r.body;
        EXPECT_EQ(r.Json()["score"], v.score) << file;
        EXPECT_EQ(r.Json()["level"], v.level) << file;
        EXPECT_EQ(Get(board_.Port(), "/api/v1/scores/" + std::to_string(r.Json()["id"].get<int64_t>()) + "/recording").body,
                  bytes)
            << file;
    }
    EXPECT_EQ(Rows(), 3u);
}

TEST_P(Board, ForgedDamagedAndForeignRecordingsAreRefusedAndNothingIsStored) {
    StartBoard();
    const std::string& game = Game(31);
    const replay::Verification real = Verified(game);
    ASSERT_EQ(real.verdict, replay::Verdict::Verified);
    ASSERT_GT(real.frames, 200u);

    std::string flipped = game;
    flipped[60] = static_cast<char>(flipped[60] ^ 0x04);  // one bit, checksum left as it was
    std::string tooLarge = game;
    tooLarge.resize(64 * 1024 + 1, '\0');
    const struct {
        const char* what;
        std::string body;
        int status;
        const char* error;
    } cases[] = {
        {"score raised", Forged(game, [](replay::Recording& r) { r.game.score += 1000; }), 422, "mismatch"},
        {"one frame's input changed", InputChanged(game), 422, "mismatch"},
        {"another version", Forged(game, [](replay::Recording& r) { r.gameVersion = "0.9.0"; }), 400, "version"},
        {"a bit flipped", flipped, 400, "damaged"},
        {"truncated", game.substr(0, game.size() / 2), 400, "damaged"},
        {"no recording at all", std::string(3000, 'x'), 400, "damaged"},
        {"too large", tooLarge, 413, "too_large"},
    };
    uint32_t n = 0;
    for (const auto& c : cases) {
        const Reply r = PostRecording(board_.Port(), "Mogler", c.body, "203.0.113." + std::to_string(++n));
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
        const auto j = r.Json();
        EXPECT_EQ(j["error"], c.error) << c.what;
        EXPECT_TRUE(boardtest::GameCanShow(j.value("message", std::string()))) << c.what << ": " << r.body;
        if (c.status == 422) {
            EXPECT_GT(j["mismatchFrame"].get<uint32_t>(), 0u) << c.what;
            EXPECT_LE(j["mismatchFrame"].get<uint32_t>(), real.frames) << c.what;
        }
    }
    EXPECT_EQ(Rows(), 0u);
    // The genuine game still goes on afterwards.
    EXPECT_EQ(PostRecording(board_.Port(), "Ehrlich", game, "203.0.113.99").status, 201);
}

TEST_P(Board, BadNamesAreRefusedAndSqlInANameIsOnlyText) {
    StartBoard();
    const int port = board_.Port();
    const std::string& game = Game(41);
    const char* bad[] = {"", "a\x01" "b", "a\tb", "Zeile\r\nX-Evil: 1", "a\x7F", "123456789012345678901",
                         "\xE2\x82\xAC", "\xC3(", "<script>"};
    uint32_t n = 0;
    for (const char* name : bad) {
        const Reply r = PostRecording(port, name, game, "192.0.2." + std::to_string(++n));
        EXPECT_EQ(r.status, 400) << '"' << name << "\": " << r.body;
        EXPECT_EQ(r.Json()["error"], "name") << r.body;
    }
    // A name missing or given twice.
    for (const char* path : {"/api/v1/scores", "/api/v1/scores?name=a&name=b"}) {
        EXPECT_EQ(boardtest::Post(port, path, game, "application/octet-stream").status, 400) << path;
    }
    // The wrong type of body.
    EXPECT_EQ(PostRecording(port, "Anna", game, "192.0.2.50", "application/x-www-form-urlencoded").status, 415);
    EXPECT_EQ(Rows(), 0u);

    const std::string sql = "1\";DROP TABLE scores";
    const Reply stored = PostRecording(port, sql, game, "192.0.2.51");
    ASSERT_EQ(stored.status, 201) << stored.body;
    const Reply list = Get(port, "/api/v1/scores");
    ASSERT_EQ(list.Json()["scores"].size(), 1u);
    EXPECT_EQ(list.Json()["scores"][0]["name"], sql);
    // On the page it is text, not markup.
    EXPECT_NE(Get(port, "/weltrangliste").body.find("1&quot;;DROP TABLE scores"), std::string::npos);
}

TEST_P(Board, SubmissionsAreLimitedPerAddress) {
    StartBoard({"--submissions-per-minute", "3"});
    const int port = board_.Port();
    const std::string junk(100, 'j');
    for (int i = 0; i < 3; ++i) EXPECT_EQ(PostRecording(port, "Eilig", junk, "198.51.100.77").status, 400);
    const Reply limited = PostRecording(port, "Eilig", Game(51), "198.51.100.77");
    EXPECT_EQ(limited.status, 429) << limited.body;
    EXPECT_EQ(limited.headers.count("Retry-After"), 1u);
    EXPECT_TRUE(boardtest::GameCanShow(limited.Json()["message"]));
    // Another address is not held back, and a limited game was not stored.
    EXPECT_EQ(PostRecording(port, "Geduldig", Game(51), "198.51.100.78").status, 201);
    EXPECT_EQ(Rows(), 1u);
}

TEST_P(Board, ClassicBadRequestsNeitherCrashNorBlockNorStore) {
    StartBoard({"--request-timeout", "2", "--threads", "8"});
    const int port = board_.Port();
    const std::string& game = Game(61);
    const std::string head = "POST /api/v1/scores?name=Anna HTTP/1.1\r\nHost: board\r\n"
                             "Content-Type: application/octet-stream\r\nX-Forwarded-For: 192.0.2.200\r\n";

    // Slow clients that never finish their request, holding connections open meanwhile.
    std::vector<std::thread> slow;
    std::vector<std::string> slowAnswers(4);
    std::vector<char> slowClosed(4, 0);
    // Half of them stop inside the head, half inside the body.
    const std::string slowStarts[] = {"GET /api/v1/scores HTTP/1.1\r\nHost: x\r\n",
                                      head + "Content-Length: 5000\r\n\r\n" + game.substr(0, 50)};
    for (size_t i = 0; i < slowAnswers.size(); ++i) {
        slow.emplace_back([&, i] {
            bool closed = false;
            slowAnswers[i] = boardtest::RawExchange(port, slowStarts[i % 2], 30, true, &closed);
            slowClosed[i] = closed;
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // While they wait, others are served.
    const Reply meanwhile = Get(port, "/api/v1/scores");
    EXPECT_EQ(meanwhile.status, 200);

    const struct {
        const char* what;
        std::string bytes;
        const char* statusLine;  // the answer's first line begins with this ("" : none needed)
    } cases[] = {
        {"body shorter than its Content-Length", head + "Content-Length: 5000\r\n\r\n" + game.substr(0, 100),
         "HTTP/1.1 400"},
        {"Content-Length shorter than the body", head + "Content-Length: 10\r\n\r\n" + game, "HTTP/1.1 400"},
        {"Content-Length no number", head + "Content-Length: zehn\r\n\r\n" + game, "HTTP/1.1 400"},
        {"Content-Length huge", head + "Content-Length: 99999999999999\r\n\r\n" + game, "HTTP/1.1 413"},
        {"chunked beyond 64 KiB", head + "Transfer-Encoding: chunked\r\n\r\n20000\r\n" + std::string(0x20000, 'a') + "\r\n0\r\n\r\n",
         "HTTP/1.1 413"},
        {"no request line", "\r\n\r\n\r\n", ""},
        {"a request line of garbage", "\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03 hello\r\n\r\n", "HTTP/1.1 400"},
        {"a header line without end", "GET / HTTP/1.1\r\nX: " + std::string(20000, 'a'), ""},
        {"a path outside the site", "GET /../../../../etc/passwd HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 4"},
    };
    for (const auto& c : cases) {
        const std::string answer = boardtest::RawExchange(port, c.bytes, 10);
        EXPECT_EQ(answer.rfind(c.statusLine, 0), 0u) << c.what << ": " << answer.substr(0, 80);
        EXPECT_EQ(answer.find("root:"), std::string::npos) << c.what;
    }

    for (auto& t : slow) t.join();
    for (size_t i = 0; i < slowAnswers.size(); ++i) {
        // The server gave up on each (after its request time of 2 s), before the client
        // would have: it holds no thread for them any more.
        EXPECT_TRUE(slowClosed[i]) << i;
        EXPECT_TRUE(slowAnswers[i].empty() || slowAnswers[i].rfind("HTTP/1.1 400", 0) == 0) << slowAnswers[i];
    }

    EXPECT_TRUE(board_.Running());
    EXPECT_EQ(Rows(), 0u);
    EXPECT_EQ(PostRecording(port, "Anna", game, "192.0.2.201").status, 201);
}

TEST_P(Board, ARestartKeepsTheBoard) {
    StartBoard();
    ASSERT_EQ(PostRecording(board_.Port(), "Bleibt", Game(71), "198.51.100.5").status, 201);
    EXPECT_EQ(board_.Stop(), 0);
    StartBoard();
    const Reply list = Get(board_.Port(), "/api/v1/scores");
    ASSERT_EQ(list.Json()["scores"].size(), 1u);
    EXPECT_EQ(list.Json()["scores"][0]["name"], "Bleibt");
}

// Two boards on one PostgreSQL: they start (and migrate) together, and what one stored, the
// other knows; the submission count is the database's, not each process's.
TEST(BoardShared, TwoBoardsOnOnePostgresqlAreOneBoard) {
    test::TempFolder folder;
    std::string why;
    const std::string url = boardtest::NewDatabase(Backend::Postgres, folder, why);
    if (url.empty()) {
        if (boardtest::MustNotSkip()) FAIL() << why;
        GTEST_SKIP() << why;
    }
    boardtest::BoardProcess one, two;
    const std::vector<std::string> args = {"--database", url, "--verifiers", "1", "--trusted-proxy",
                                           "127.0.0.1", "--submissions-per-minute", "2"};
    std::thread second([&] { EXPECT_TRUE(two.Start(args, folder.Path("two.log"))) << two.Log(); });
    ASSERT_TRUE(one.Start(args, folder.Path("one.log"))) << one.Log();
    second.join();
    ASSERT_TRUE(two.Running());

    EXPECT_EQ(PostRecording(one.Port(), "Erster", Game(91), "198.51.100.20").status, 201);
    EXPECT_EQ(PostRecording(two.Port(), "Zweiter", Game(91), "198.51.100.20").status, 409);
    EXPECT_EQ(PostRecording(one.Port(), "Dritter", Game(92), "198.51.100.20").status, 429);
    const Reply list = Get(two.Port(), "/api/v1/scores");
    ASSERT_EQ(list.Json()["scores"].size(), 1u);
    EXPECT_EQ(list.Json()["scores"][0]["name"], "Erster");
}

INSTANTIATE_TEST_SUITE_P(Both, Board, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& p) { return boardtest::BackendName(p.param); });

}  // namespace
