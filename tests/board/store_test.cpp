// The board's rows on both databases: the same answers from the same statements.
#include <gtest/gtest.h>

#include "board/board_fixture.h"
#include "db.h"
#include "store.h"

namespace {

using boardtest::Backend;

class BoardStore : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        std::string why;
        url_ = boardtest::NewDatabase(GetParam(), folder_, why);
        if (url_.empty()) {
            if (boardtest::MustNotSkip()) FAIL() << why;
            GTEST_SKIP() << why;
        }
        std::string error;
        ASSERT_TRUE(board::OpenStore(url_, 3, error)) << error;
    }
    void TearDown() override { board::CloseStore(); }

    // A row whose hash is made from `tag`.
    static board::NewScore Row(const std::string& tag, int64_t score, int64_t at = 1000) {
        board::NewScore s;
        s.name = "Spieler " + tag;
        s.score = score;
        s.level = 2;
        s.frames = 9000;
        s.gameVersion = "1.0.0";
        s.hash = std::string(32, 'h').replace(0, tag.size(), tag);
        s.recording = "bytes of " + tag;
        s.submittedAt = at;
        return s;
    }

    test::TempFolder folder_;
    std::string url_;
};

TEST_P(BoardStore, RanksByScoreThenByArrivalAndPagesInThatOrder) {
    // score of each arrival, and the rank it must get when it arrives
    const struct {
        const char* tag;
        int64_t score;
        int64_t rankOnArrival;
    } arrivals[] = {
        {"a", 500, 1}, {"b", 900, 1}, {"c", 500, 3}, {"d", 100, 4}, {"e", 900, 2}, {"f", 0, 6},
    };
    for (const auto& a : arrivals) {
        const auto stored = board::AddScore(Row(a.tag, a.score));
        ASSERT_TRUE(stored) << a.tag;
        EXPECT_EQ(stored->rank, a.rankOnArrival) << a.tag;
    }
    const std::vector<std::string> order = {"b", "e", "a", "c", "d", "f"};
    const auto all = board::ListScores(100, 0);
    ASSERT_EQ(all.size(), order.size());
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].name, "Spieler " + order[i]);
        EXPECT_EQ(all[i].rank, static_cast<int64_t>(i + 1));
        // The rank of one row agrees with its place in the list.
        EXPECT_EQ(board::FindScore(all[i].id)->rank, all[i].rank);
    }
    const auto page = board::ListScores(2, 3);
    ASSERT_EQ(page.size(), 2u);
    EXPECT_EQ(page[0].name, "Spieler c");
    EXPECT_EQ(page[0].rank, 4);
    EXPECT_EQ(page[1].rank, 5);
    EXPECT_TRUE(board::ListScores(10, 6).empty());
}

TEST_P(BoardStore, KeepsTheRecordingAndRefusesASecondRowWithItsHash) {
    const auto first = board::AddScore(Row("x", 250, 1766300000));
    ASSERT_TRUE(first);
    EXPECT_EQ(board::FindHash(Row("x", 0).hash), first->id);
    EXPECT_FALSE(board::FindHash(Row("y", 0).hash));
    EXPECT_FALSE(board::AddScore(Row("x", 999)));  // the same hash, any other figures

    const auto row = board::FindScore(first->id);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->score, 250);
    EXPECT_EQ(row->level, 2);
    EXPECT_EQ(row->frames, 9000);
    EXPECT_EQ(row->gameVersion, "1.0.0");
    EXPECT_EQ(row->submittedAt, 1766300000);
    EXPECT_EQ(board::FindRecording(first->id), std::string("bytes of x"));
    EXPECT_FALSE(board::FindScore(first->id + 1));
    EXPECT_FALSE(board::FindRecording(first->id + 1));
    // Byte strings go through whole, zero bytes included.
    board::NewScore odd = Row("z", 1);
    odd.recording = std::string("\0\xFF\x01\0", 4);
    const auto z = board::AddScore(odd);
    ASSERT_TRUE(z);
    EXPECT_EQ(board::FindRecording(z->id), odd.recording);
}

TEST_P(BoardStore, CountsSubmissionsOverASlidingMinute) {
    // Window starts at 60 s multiples; at 130 the window 120.. holds 20 % of 60..120 still.
    EXPECT_DOUBLE_EQ(board::CountSubmission("198.51.100.1", 61, 60), 1.0);
    EXPECT_DOUBLE_EQ(board::CountSubmission("198.51.100.1", 62, 60), 2.0);
    EXPECT_DOUBLE_EQ(board::CountSubmission("198.51.100.2", 62, 60), 1.0);  // each address alone
    for (int i = 0; i < 3; ++i) board::CountSubmission("198.51.100.1", 100, 60);
    // 5 in the last window, of which (60 - 12) / 60 = 80 % still count at 132.
    EXPECT_DOUBLE_EQ(board::CountSubmission("198.51.100.1", 132, 60), 1.0 + 5 * 0.8);
    // Two windows later nothing of them is left.
    EXPECT_DOUBLE_EQ(board::CountSubmission("198.51.100.1", 250, 60), 1.0);
}

TEST_P(BoardStore, OpeningAgainKeepsTheRowsAndANewerSchemaIsRefused) {
    ASSERT_TRUE(board::AddScore(Row("k", 42)));
    board::CloseStore();
    std::string error;
    ASSERT_TRUE(board::OpenStore(url_, 1, error)) << error;
    EXPECT_EQ(board::ListScores(10, 0).size(), 1u);
    board::CloseStore();

    auto c = board::db::Open(url_, error);
    ASSERT_TRUE(c) << error;
    c->Run("UPDATE board_schema SET version = $1", {board::db::Int(board::kSchemaVersion + 1)});
    c.reset();
    EXPECT_FALSE(board::OpenStore(url_, 1, error));
    EXPECT_NE(error.find("Schema-Version 2"), std::string::npos) << error;
}

TEST_P(BoardStore, ValuesAreBoundNotSpliced) {
    const std::string sql = "x'); DROP TABLE scores; --";
    board::NewScore s = Row("q", 7);
    s.name = sql;
    const auto stored = board::AddScore(s);
    ASSERT_TRUE(stored);
    EXPECT_EQ(board::FindScore(stored->id)->name, sql);
    EXPECT_EQ(board::ListScores(10, 0).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Both, BoardStore, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& p) { return boardtest::BackendName(p.param); });

}  // namespace
