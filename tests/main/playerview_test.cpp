// The player's task as the page's touch controls see it: a capture and a name entry win over a
// game, a game's "Game Over" over its pause.
#include "main/playerview.h"

#include <gtest/gtest.h>

#include "core/input.h"
#include "core/settings.h"
#include "game/world.h"

namespace {

using platform::PlayerTask;

// The state under test is global and outlives a fixture object, so it is reset before each test,
// and the input state again afterwards.
class PlayerViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        shell::ResetInputState();
        game::ResetGameState();
        shell::ResetSettingsState();
        shell::SetDefaultSettings();
    }
    void TearDown() override { shell::ResetInputState(); }
    // The name and row start with stale values, so a DescribePlayerView that leaves either one
    // unwritten shows up as "left over" or 7 in the expectations.
    platform::PlayerView View() {
        platform::PlayerView view;
        view.name = "left over";
        view.entryRow = 7;
        shell::DescribePlayerView(view);
        return view;
    }
};

TEST_F(PlayerViewTest, TheTaskFollowsTheStateThatDecidesWhatKeysDo) {
    // Only its address matters: a non-null KeyBeingBound is what marks a capture.
    uint8_t slot = 0;
    struct Case {
        int16_t inGame;
        int16_t phase;
        uint8_t paused;
        bool naming;
        bool capturing;
        PlayerTask task;
    };
    // With a game running, a pause hides Ready and Dying but not GameOver: Dying with paused 1
    // gives Paused, GameOver with paused 1 stays GameOver. LevelDone has no task of its own and
    // counts as Playing.
    const Case cases[] = {
        {0, game::Playing, 0, false, false, PlayerTask::Menus},
        {0, game::Playing, 1, false, false, PlayerTask::Menus},  // a pause left from a game
        {0, game::Playing, 0, true, false, PlayerTask::NameEntry},
        {0, game::Playing, 0, true, true, PlayerTask::KeyCapture},
        {0, game::Playing, 0, false, true, PlayerTask::KeyCapture},
        {1, game::Ready, 0, false, false, PlayerTask::Ready},
        {1, game::Playing, 0, false, false, PlayerTask::Playing},
        {1, game::LevelDone, 0, false, false, PlayerTask::Playing},
        {1, game::Dying, 0, false, false, PlayerTask::Dying},
        {1, game::Dying, 1, false, false, PlayerTask::Paused},
        {1, game::Ready, 1, false, false, PlayerTask::Paused},
        {1, game::GameOver, 1, false, false, PlayerTask::GameOver},
        {1, game::GameOver, 0, false, false, PlayerTask::GameOver},
    };
    // Each round sets all five inputs, so no row depends on the one before it.
    for (const Case& c : cases) {
        shell::InGame = c.inGame;
        game::phase = c.phase;
        shell::Paused = c.paused;
        shell::NameEntryActive = c.naming;
        shell::KeyBeingBound = c.capturing ? &slot : nullptr;
        EXPECT_EQ(View().task, c.task) << c.inGame << " " << c.phase << " " << int{c.paused}
                                       << " " << c.naming << " " << c.capturing;
    }
}

TEST_F(PlayerViewTest, ANameEntryGivesItsRowAndTheNameAsUtf8) {
    shell::NameEntryActive = true;
    shell::EntryRow = 2;
    // The single byte F6 must come out as the two bytes C3 B6.
    shell::SettingsRecord.HighscoreName[2].Set("J\xf6rg");  // Windows-1252
    platform::PlayerView view = View();
    EXPECT_EQ(view.task, PlayerTask::NameEntry);
    EXPECT_EQ(view.entryRow, 2);
    EXPECT_EQ(view.name, "J\xc3\xb6rg");
    // A row number beyond the table (a damaged state) is no entry to show.
    shell::EntryRow = 200;
    // NameEntryActive is still true here, so the row number alone turns the task back to Menus.
    view = View();
    EXPECT_EQ(view.task, PlayerTask::Menus);
    EXPECT_EQ(view.name, "");
    EXPECT_EQ(view.entryRow, 0);
}

}  // namespace
