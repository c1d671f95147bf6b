// The board's pieces on their own: names, the counted address, the verification pool.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>

#include "api.h"
#include "board/board_fixture.h"
#include "names.h"
#include "verifier.h"

namespace {

TEST(BoardNames, TakesWhatTheNameEntryTypesAndNothingElse) {
    struct Case {
        const char* name;
        bool fine;
    } cases[] = {
        {"Anna", true},
        {"J\xC3\xBCrgen M\xC3\xBCller", true},                 // umlauts as UTF-8
        {"\xC3\x84\xC3\x96\xC3\x9C \xC3\xA4\xC3\xB6\xC3\xBC", true},
        {"(Ab), -./:;?@[\\]!\"", true},
        {"12345678901234567890", true},                         // 20 characters
        {"\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC"
         "\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC", true},  // 20 in 40 bytes
        {"123456789012345678901", false},                       // 21
        {"", false},
        {"   ", false},                                         // nothing to see
        {"a\tb", false},
        {"a\nb", false},
        {"a\x7F", false},
        {"a\xC2\x85", false},                                   // C1 control
        {"\xE2\x82\xAC", false},                                // the euro sign: in the code page, not the font
        {"Stra\xC3\x9F" "e", false},                            // no glyph for the sharp s
        {"it's", false},
        {"<b>", false},
        {"a#b", false},
        {"\xC3", false},                                        // cut short
        {"\xC0\xAF", false},                                    // over-long "/"
        {"\xED\xA0\x80", false},                                // a surrogate
        {"\xF0\x9F\x90\xB8", false},                            // beyond the code page
    };
    for (const Case& c : cases) {
        const std::string why = board::CheckPlayerName(c.name);
        EXPECT_EQ(why.empty(), c.fine) << '"' << c.name << "\": " << why;
        if (!why.empty()) {
            EXPECT_TRUE(boardtest::GameCanShow(why)) << why;
        }
    }
}

TEST(BoardNames, EveryTakenCharacterHasAGlyph) {
    for (char32_t c = 0; c < 256; ++c) {
        if (!board::NameEntryTakes(c)) continue;
        std::string utf8;
        if (c < 0x80) {
            utf8 = std::string(1, static_cast<char>(c));
        } else {
            utf8 = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
        }
        EXPECT_TRUE(boardtest::GameCanShow(utf8)) << static_cast<int>(c);
    }
}

TEST(BoardAddress, CountsThePeerUnlessATrustedProxyNamesTheClient) {
    const std::vector<std::string> proxies = {"127.0.0.1", "::1"};
    struct Case {
        const char* peer;
        const char* forwarded;
        const char* counted;
    } cases[] = {
        {"198.51.100.7", "", "198.51.100.7"},
        {"198.51.100.7", "203.0.113.1", "198.51.100.7"},        // not a proxy: the header is ignored
        {"127.0.0.1", "203.0.113.1", "203.0.113.1"},
        {"127.0.0.1", "10.9.9.9, 203.0.113.1", "203.0.113.1"},   // the client may forge what comes first
        {"127.0.0.1", "203.0.113.1 ,  203.0.113.2 ", "203.0.113.2"},
        {"127.0.0.1", "'; DROP TABLE scores; --", "127.0.0.1"},  // not an address
        {"::1", "2001:db8:1:2:3:4:5:6", "2001:db8:1:2::/64"},     // a whole /64 counts once
        {"::ffff:198.51.100.7", "", "198.51.100.7"},
        {"127.0.0.1", "", "127.0.0.1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(board::CountedAddress(c.peer, c.forwarded, proxies), c.counted) << c.peer << " / " << c.forwarded;
    }
}

// The pool with a worker that hangs or quits on request: it is replaced, and the next
// verification is answered by the new one.
TEST(BoardVerifiers, ASlowOrDeadWorkerIsReplaced) {
    std::string error;
    ASSERT_TRUE(board::StartVerifiers(1, VM_STUCK_WORKER, 300, error)) << error;
    auto verify = [](const std::string& body) {
        return board::Verify(reinterpret_cast<const uint8_t*>(body.data()), body.size(), 1000);
    };
    struct Step {
        const char* body;
        board::VerifyOutcome outcome;
        uint32_t score;
    } steps[] = {
        {"abc", board::VerifyOutcome::Done, 3},
        {"hang", board::VerifyOutcome::TooLong, 0},
        {"abcde", board::VerifyOutcome::Done, 5},
        {"quit", board::VerifyOutcome::Failed, 0},
        {"ab", board::VerifyOutcome::Done, 2},
    };
    for (const Step& s : steps) {
        const board::VerifyAnswer a = verify(s.body);
        EXPECT_EQ(a.outcome, s.outcome) << s.body;
        if (s.outcome == board::VerifyOutcome::Done) {
            EXPECT_EQ(a.result.verdict, replay::Verdict::Verified);
            EXPECT_EQ(a.result.score, s.score);
            EXPECT_EQ(a.result.gameVersion, "1.0.0");
        }
    }
    board::StopVerifiers();
    // Every worker was waited for: none is left behind.
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

// Without workers the rules run in this process, one recording at a time.
TEST(BoardVerifiers, InProcessVerifiesARealGame) {
    std::string error;
    ASSERT_TRUE(board::StartVerifiers(0, "", 1000, error)) << error;
    const std::string game = boardtest::BotRecording(11);
    const board::VerifyAnswer a =
        board::Verify(reinterpret_cast<const uint8_t*>(game.data()), game.size(), 1u << 20);
    EXPECT_EQ(a.outcome, board::VerifyOutcome::Done);
    EXPECT_EQ(a.result.verdict, replay::Verdict::Verified) << a.result.message;
    board::StopVerifiers();
}

}  // namespace
