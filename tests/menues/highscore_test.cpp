// The highscore table: who qualifies, where a result goes, and the end of the name entry.
#include "menues/highscore.h"

#include <gtest/gtest.h>

#include <string>

#include "core/input.h"
#include "core/settings.h"
#include "game/world.h"
#include "menues_fixture.h"
#include "routs/font.h"
#include "soundfx/sound.h"

namespace {

shell::SettingsData& S() {
    return shell::SettingsRecord;
}

std::vector<int16_t> Requested;
void Record(int16_t n) {
    Requested.push_back(n);
}

class Highscores : public ::testing::Test {
  protected:
    void SetUp() override {
        menues_test::ResetMenuState();
        const int32_t scores[5] = {500, 400, 300, 200, 100};
        for (int i = 0; i < 5; ++i) {
            S().HighscoreScore[i] = scores[i];
            S().HighscoreLevel[i] = static_cast<uint8_t>(10 - i);
            S().HighscoreName[i].Set("Spieler " + std::to_string(i));
        }
        Requested.clear();
        soundfx::OnEffectRequested = Record;
    }
    void TearDown() override { soundfx::ResetSoundState(); }

    // What the page opening after a game does.
    void Insert(int32_t score, int16_t level) {
        game::score = score;
        game::level = level;
        menues::NameEntryMode = 1;
        menues::InsertHighscore();
    }
    void ExpectTable(const std::vector<int32_t>& scores, const std::vector<std::string>& names) {
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(int32_t{S().HighscoreScore[i]}, scores[i]) << "row " << i;
            EXPECT_EQ(S().HighscoreName[i].Get(), names[i]) << "row " << i;
        }
    }
};

TEST_F(Highscores, QualifyingNeedsMoreThanARow) {
    const struct {
        int32_t score;
        bool qualifies;
    } rows[] = {{100, false}, {0, false}, {-5, false}, {101, true}, {300, true}, {501, true}};
    for (const auto& r : rows) {
        game::score = r.score;
        EXPECT_EQ(menues::ScoreQualifies(), r.qualifies) << r.score;
    }
    S().HighscoreScore[7] = 0;  // rows beyond the fifth never count
    game::score = 50;
    EXPECT_FALSE(menues::ScoreQualifies());
}

TEST_F(Highscores, EqualScoreGoesBelowAndTheLastRowDropsOut) {
    Insert(300, 6);
    EXPECT_TRUE(shell::NameEntryActive);
    EXPECT_EQ(shell::EntryRow, 3);
    ExpectTable({500, 400, 300, 300, 200},
                {"Spieler 0", "Spieler 1", "Spieler 2", "", "Spieler 3"});
    EXPECT_EQ(S().HighscoreLevel[3], 7);  // level index + 1
    EXPECT_EQ(S().HighscoreLevel[4], 7);  // the old row 3 moved down
    EXPECT_EQ(menues::NameEntryMode, 1);
    EXPECT_EQ(Requested, std::vector<int16_t>{7});
}

TEST_F(Highscores, TopAndBottomRows) {
    Insert(101, 0);
    EXPECT_EQ(shell::EntryRow, 4);
    ExpectTable({500, 400, 300, 200, 101},
                {"Spieler 0", "Spieler 1", "Spieler 2", "Spieler 3", ""});
    EXPECT_EQ(S().HighscoreLevel[4], 1);

    Insert(9000, 2);
    EXPECT_EQ(shell::EntryRow, 0);
    ExpectTable({9000, 500, 400, 300, 200},
                {"", "Spieler 0", "Spieler 1", "Spieler 2", "Spieler 3"});
}

// The record has room for ten rows; rows 5-9 are carried from the file as they are, and no
// insertion, at the top, in the middle or in the last shown row, may spill into them.
TEST_F(Highscores, RowsBeyondTheFifthAreNeverTouched) {
    for (const int32_t score : {9000, 350, 101}) {
        SCOPED_TRACE(score);
        SetUp();
        for (int i = 5; i < 10; ++i) {
            S().HighscoreScore[i] = 70000 + i;
            S().HighscoreLevel[i] = static_cast<uint8_t>(40 + i);
            S().HighscoreName[i].Set("Verborgen " + std::to_string(i));
        }
        Insert(score, 4);
        ASSERT_TRUE(shell::NameEntryActive);
        menues::FinishNameEntry();
        for (int i = 5; i < 10; ++i) {
            EXPECT_EQ(int32_t{S().HighscoreScore[i]}, 70000 + i) << "row " << i;
            EXPECT_EQ(S().HighscoreLevel[i], 40 + i) << "row " << i;
            EXPECT_EQ(S().HighscoreName[i].Get(), "Verborgen " + std::to_string(i)) << "row " << i;
        }
    }
}

TEST_F(Highscores, NoRowBeatenOrOnlyViewingLeavesTheTable) {
    Insert(100, 3);  // equal to the last row
    EXPECT_FALSE(shell::NameEntryActive);
    EXPECT_EQ(menues::NameEntryMode, 0);
    ExpectTable({500, 400, 300, 200, 100},
                {"Spieler 0", "Spieler 1", "Spieler 2", "Spieler 3", "Spieler 4"});

    game::score = 1000;
    menues::NameEntryMode = 0;  // opened from the main menu
    shell::NameEntryActive = true;
    menues::InsertHighscore();
    EXPECT_FALSE(shell::NameEntryActive);
    EXPECT_EQ(int32_t{S().HighscoreScore[0]}, 500);
    EXPECT_TRUE(Requested.empty());
}

TEST_F(Highscores, FinishingAnEmptyNameStoresTheDefault) {
    Insert(250, 1);
    ASSERT_EQ(shell::EntryRow, 3);
    menues::FinishNameEntry();
    EXPECT_EQ(S().HighscoreName[3].Get(), "Unbekannter Held");
    EXPECT_FALSE(shell::NameEntryActive);
    EXPECT_EQ(menues::NameEntryMode, 0);

    Insert(450, 1);
    S().HighscoreName[1].Set("Ina");
    menues::FinishNameEntry();
    EXPECT_EQ(S().HighscoreName[1].Get(), "Ina");
}

// A length byte of 200 from a damaged file is read up to the capacity, and moving the row
// down stores at most 20 characters.
TEST_F(Highscores, OversizedStoredNamesMoveDownCut) {
    S().HighscoreName[2].length = 200;
    for (char& c : S().HighscoreName[2].text) c = 'x';
    Insert(350, 0);
    EXPECT_EQ(S().HighscoreName[3].length, 20);
    EXPECT_EQ(S().HighscoreName[3].Get(), std::string(20, 'x'));
}

TEST_F(Highscores, LongNamesScrollLeftInTheField) {
    Insert(600, 0);
    EXPECT_EQ(menues::VisibleEntryName(), "");
    S().HighscoreName[0].Set("Abc");
    EXPECT_EQ(menues::VisibleEntryName(), "Abc");
    // Twenty "M" are 240 pixels: fourteen of them (168) fit into the 176-pixel field.
    S().HighscoreName[0].Set(std::string(20, 'M'));
    EXPECT_EQ(menues::VisibleEntryName(), std::string(14, 'M'));
    S().HighscoreName[0].Set("Wilhelmine Brunhilde");
    ASSERT_GT(routs::TextWidth("Wilhelmine Brunhilde", 0), 176);
    const std::string shown = menues::VisibleEntryName();
    EXPECT_LE(routs::TextWidth(shown, 0), 176);
    EXPECT_GT(routs::TextWidth("W" + shown, 0), 176);  // dropped from the front only as needed
    EXPECT_EQ(std::string("Wilhelmine Brunhilde").substr(20 - shown.size()), shown);
}

// The settings written in the middle of an entry (a page closed at that moment) keep an
// unnamed row as "Unbekannter Held"; the entry itself goes on with its name as typed.
std::string savedName;
void SaveRowThree() { savedName = shell::SettingsRecord.HighscoreName[3].Get(); }

TEST_F(Highscores, SavingDuringTheEntryNamesAnEmptyRowAndLeavesTheEntryAlone) {
    Insert(250, 0);  // row 3
    ASSERT_TRUE(shell::NameEntryActive);
    ASSERT_EQ(int{shell::EntryRow}, 3);
    menues::WithEntryNamed(SaveRowThree);
    EXPECT_EQ(savedName, "Unbekannter Held");
    EXPECT_EQ(S().HighscoreName[3].Get(), "");
    S().HighscoreName[3].Set("J\xf6");
    menues::WithEntryNamed(SaveRowThree);
    EXPECT_EQ(savedName, "J\xf6");
    EXPECT_EQ(S().HighscoreName[3].Get(), "J\xf6");
    // Once the entry ended, an empty row (as a damaged file may give) is written as it is.
    menues::FinishNameEntry();
    S().HighscoreName[3].Set("");
    menues::WithEntryNamed(SaveRowThree);
    EXPECT_EQ(savedName, "");
}

}  // namespace
