// The recordings the program keeps: written whole or not at all, links in the data folder not
// followed, the rows' files moved with their rows, a row's file taken only when it is the row's.
#include "replay/store.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/shell.h"
#include "game/session.h"
#include "main/tempfolder.h"
#include "replay/played.h"
#include "support/botgame.h"

namespace {

std::string Text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The marker keeps a missing file apart from an empty one, so a test can expect that there is
    // no file.
    return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string("(none)");
}

void Put(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

// Names starting with a dot are left out, hidden files as well as the folder's own two entries.
// Sorting is needed because readdir promises no order. A folder that cannot be opened gives an
// empty list.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(d))
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

class Store : public ::testing::Test {
  protected:
    void SetUp() override {
        // The closing slash matters: file names are appended to this string directly.
        folder = temp.Sub("data") + "/";
        shell::WindowsFolder = folder;
        testsupport::BotGame how;
        how.seed = 5;
        how.maxFrames = 600;
        // The game has to be in place before the next line, since PlayedRecordingBytes takes no
        // argument and works from this global.
        game::playedGame = testsupport::PlayBotGame(how);
        played = replay::PlayedRecordingBytes();
    }
    // These globals outlive the fixture, so they are put back lest the next test find this one's
    // folder, game or table.
    void TearDown() override {
        shell::WindowsFolder.clear();
        game::playedGame = game::GameRecord{};
        shell::ResetSettingsState();
    }
    std::string Row(int row) const { return folder + replay::RowFileName(row); }
    test::TempFolder temp;
    std::string folder;
    std::vector<uint8_t> played;
};

TEST_F(Store, TheLastGameReplacesWhatTheNameHeldAndALinkThereIsNotFollowed) {
    const std::string outside = temp.Path("outside.txt");
    Put(outside, "not yours");
    ASSERT_EQ(::symlink(outside.c_str(), (folder + replay::kLastGameFile).c_str()), 0);
    replay::KeepLastGame();
    EXPECT_EQ(Text(outside), "not yours");
    struct stat st {};
    // lstat looks at the name itself. stat would follow a link left there and report the regular
    // file outside, and the check below would pass wrongly.
    ASSERT_EQ(::lstat((folder + replay::kLastGameFile).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(Text(folder + replay::kLastGameFile), std::string(played.begin(), played.end()));
    EXPECT_EQ(Names(folder), std::vector<std::string>{replay::kLastGameFile});  // no leftovers
}

TEST_F(Store, ReadingInTheDataFolderTakesOnlyPlainFiles) {
    const std::string real = temp.Path("real.vmrec");
    Put(real, "bytes");
    const std::string link = folder + "link.vmrec", fifo = folder + "fifo.vmrec";
    ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
    // Opening a pipe for reading normally blocks until a writer comes, and none does here. A
    // reader that simply opened it would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::vector<uint8_t> bytes;
    std::string error;
    // The flag decides about links: with false the link is refused, with true the same link is
    // followed to its file.
    EXPECT_FALSE(replay::ReadRecordingFile(link, false, bytes, error));
    EXPECT_TRUE(replay::ReadRecordingFile(link, true, bytes, error));  // a file the player named
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "bytes");
    EXPECT_FALSE(replay::ReadRecordingFile(fifo, true, bytes, error));  // and no hang
    EXPECT_NE(error.find("keine gew\xC3\xB6hnliche Datei"), std::string::npos) << error;
}

TEST_F(Store, ARowsRecordingMovesDownWithItsRowAndTheFifthIsDropped) {
    for (int row = 0; row < 5; ++row) Put(Row(row), "row " + std::to_string(row));
    ::unlink(Row(2).c_str());  // an older game's row without a recording
    // The new recording goes in at row 1: row 0 stays, old 1 becomes 2, old 2 becomes 3, old 3
    // becomes 4, and old 4 is dropped. As old 2 has no file, row 3 must end up without one, or the
    // old row 3's game would stand beside the wrong score.
    replay::KeepRowRecording(1);
    EXPECT_EQ(Text(Row(0)), "row 0");
    EXPECT_EQ(Text(Row(1)), std::string(played.begin(), played.end()));
    EXPECT_EQ(Text(Row(2)), "row 1");
    EXPECT_EQ(Text(Row(3)), "(none)");  // the old row 2 had none
    EXPECT_EQ(Text(Row(4)), "row 3");
}

TEST_F(Store, ARowsFileCountsOnlyWhenItClosesWithTheRowsScoreAndLevel) {
    shell::SettingsData& s = shell::SettingsRecord;
    s.HighscoreScore[0] = game::playedGame.score;
    // The table counts levels from 1 and the game record from 0, so a game that closed on level 0
    // stands in the table as 1.
    s.HighscoreLevel[0] = static_cast<uint8_t>(game::playedGame.level + 1);
    replay::KeepRowRecording(0);
    replay::Recording r;
    EXPECT_TRUE(replay::LoadRowRecording(0, r));
    EXPECT_EQ(r.game.frames, game::playedGame.frames);
    s.HighscoreScore[0] += 5;  // a table from elsewhere
    EXPECT_FALSE(replay::LoadRowRecording(0, r));
    // The score is put right again so that the next refusal can come only from the damaged file.
    s.HighscoreScore[0] -= 5;
    Put(Row(0), "damaged");
    EXPECT_FALSE(replay::LoadRowRecording(0, r));
    EXPECT_FALSE(replay::LoadRowRecording(3, r));  // none at all
}

}  // namespace
