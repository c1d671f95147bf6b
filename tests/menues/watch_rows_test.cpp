// The highscores page viewed from the main menu: Up and Down highlight a row, Enter or a click
// on a row plays its recording and comes back to the page; a row without a recording refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/session.h"
#include "main/tempfolder.h"
#include "menues_fixture.h"
#include "replay/store.h"
#include "script.h"
#include "support/botgame.h"

namespace {

using namespace menues_test;
using menues::PageHighscores;
using menues::PageMain;

constexpr uint16_t VkReturn = 13, VkEscape = 27, VkDown = 40, VkUp = 38;

std::vector<int16_t> effects;
uint32_t replayFrames = 0;  // frames the replay drew

class HighscoreRows : public MenuDisplay {
  protected:
    void SetUp() override {
        MenuDisplay::SetUp();
        shell::WindowsFolder = temp.Sub("data") + "/";
        menues::MenuMessagePump = ScriptedPump;
        CurrentScript = &script;
        effects.clear();
        replayFrames = 0;
        soundfx::OnEffectRequested = [](int16_t n) { effects.push_back(n); };
        game::sessionFrameMicros = 0;
    }
    void TearDown() override {
        CurrentScript = nullptr;
        shell::WindowsFolder.clear();
        game::playedGame = game::GameRecord{};
        MenuDisplay::TearDown();
        game::ResetGameState();
    }
    // Row 0 of the table becomes a played game's row, with its recording.
    void RowWithRecording() {
        testsupport::BotGame how;
        how.seed = 3;
        how.maxFrames = 300;
        game::playedGame = testsupport::PlayBotGame(how);
        game::ResetGameState();
        shell::ResetInputState();
        shell::AppActive = 1;  // the bot game left the input state as a fresh start has it
        game::sessionFrameMicros = 0;
        game::OnGameFrameDrawn = [](uint32_t) { ++replayFrames; };
        shell::SettingsData& s = shell::SettingsRecord;
        s.HighscoreScore[0] = game::playedGame.score;
        s.HighscoreLevel[0] = static_cast<uint8_t>(game::playedGame.level + 1);
        replay::KeepRowRecording(0);
    }
    int16_t Run(std::vector<std::function<void()>> steps) {
        script.steps.assign(steps.begin(), steps.end());
        return menues::RunMenu(false);
    }
    std::vector<menues_test::Seen> Steps() const { return script.seen; }

    test::TempFolder temp;
    Script script;
};

TEST_F(HighscoreRows, UpAndDownHighlightRowsAndARowWithoutRecordingRefuses) {
    Run({Key(VkDown), Key(VkReturn),  // main menu: Highscores
         Key(VkDown), Key(VkDown),    // rows 0 and 1
         Key(VkUp),                   // back to row 0
         Key(VkReturn),               // no recording for it
         Key(VkUp),                   // the button again
         Key(VkReturn)});             // "Weiter"
    const std::vector<menues_test::Seen> seen = Steps();
    ASSERT_GE(seen.size(), 8u);
    EXPECT_EQ(seen[2].page, PageHighscores);
    EXPECT_EQ(seen[2].selected, 0);
    EXPECT_EQ(seen[4].selected, 2);
    EXPECT_EQ(seen[5].selected, 1);
    EXPECT_EQ(seen[6].page, PageHighscores);  // Enter on the row stayed on the page
    EXPECT_EQ(seen[6].selected, 1);
    EXPECT_EQ(std::count(effects.begin(), effects.end(), 2), 1);  // the refusal
    EXPECT_EQ(seen[7].selected, 0);
    EXPECT_EQ(seen[8].page, PageMain);
    EXPECT_EQ(replayFrames, 0u);
}

TEST_F(HighscoreRows, EnterOrAClickOnARowPlaysItsRecordingAndComesBack) {
    RowWithRecording();
    const uint32_t frames = static_cast<uint32_t>(game::playedGame.frames.size());
    // The first row's band on the resting panel (360 x 176 at 140, 152): x 150.., y 204..219.
    Run({Key(VkDown), Key(VkReturn), Key(VkDown), Key(VkReturn),  // plays row 0
         Do([] {}),                                               // back on the page
         MoveTo(200, 210), Click(),                               // plays it again
         Do([] {}), Key(VkEscape)});
    const std::vector<menues_test::Seen> seen = Steps();
    ASSERT_GE(seen.size(), 8u);
    EXPECT_EQ(seen[4].page, PageHighscores);
    EXPECT_EQ(seen[4].selected, 1);
    EXPECT_EQ(replayFrames, 2 * frames) << "each replay draws every frame of the game";
    EXPECT_EQ(seen[7].page, PageHighscores);
    EXPECT_EQ(seen.back().page, PageMain);
    EXPECT_EQ(shell::InGame, 0);
    EXPECT_EQ(shell::WatchingReplay, 0);
}

}  // namespace
