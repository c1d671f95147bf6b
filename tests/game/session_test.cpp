// The game session: how it starts, which commands and keys end it, pause, help, focus loss.
#include <functional>
#include <string>

#include "core/settings.h"
#include "game/session.h"
#include "main/window.h"
#include "screen_fixture.h"

namespace screentest {
namespace {

// Each test runs a real game session and steers it from inside through a frame hook.
// RunGameSession calls RunScript once a frame, which counts the frame and hands its number to the
// current script. The script presses keys through the window procedure or posts a command, and
// checks the game's globals while the session is still running. When the session returns, the test
// checks its result and what it left behind. A script must bring its session to an end, or the
// frame limit in RunScript fails the test.
constexpr uint16_t VkReturn = 13, VkEscape = 27, VkP = 80, VkF1 = 112;

std::function<void(int)> script;  // what the player does in frame n (from 1)
int frameNumber = 0;
int helpOpened = 0;

void RunScript() {
    ++frameNumber;
    // The limit returns before the script is called, so the script cannot overwrite the quit
    // command just posted.
    if (frameNumber > 20000) {  // a session that does not end would hang the suite
        ADD_FAILURE() << "the session did not end";
        shell::PendingCommand = shell::CmdQuit;
        return;
    }
    if (script) script(frameNumber);
}

// Stands in for the function that opens the help address: it counts the call and reports success,
// so a test can tell that help was asked for without anything being opened.
bool CountHelp(const std::string&) {
    ++helpOpened;
    return true;
}

// The message is handled inside this call, so a script may check its direct effects, such as
// shell::Paused after P, on the very next line.
void Key(uint16_t key) { shell::GameWindowProc(shell::WM_KEYDOWN, key, 0); }
void KeyUp(uint16_t key) { shell::GameWindowProc(shell::WM_KEYUP, key, 0); }

class SessionTest : public ScreenTest {
protected:
    // The direction keys get fixed codes here (39 right, 37 left, 38 up, 40 down), because the
    // scripts press them by number and must not depend on the settings in force.
    void SetUp() override {
        ScreenTest::SetUp();
        game::sessionFrameMicros = 0;
        game::OnSessionFrame = RunScript;
        // Kept so that TearDown can put the real function back; later tests would otherwise go on
        // calling the counter.
        savedOpen = shell::OpenAddress;
        shell::OpenAddress = CountHelp;
        shell::DeactivationWaitMs = 0;
        shell::SettingsRecord.KeyRight = 39;
        shell::SettingsRecord.KeyLeft = 37;
        shell::SettingsRecord.KeyUp = 38;
        shell::SettingsRecord.KeyDown = 40;
        frameNumber = 0;
        helpOpened = 0;
    }
    void TearDown() override {
        shell::OpenAddress = savedOpen;
        shell::DeactivationWaitMs = 1000;
        // The scripts capture local variables of their test by reference, so none may outlive it.
        // RunScript stays installed as the hook but does nothing more than count while script is
        // empty.
        script = nullptr;
        ScreenTest::TearDown();
    }
    bool (*savedOpen)(const std::string&) = nullptr;
};

// Ends the life in play for good as soon as the game runs, so game over follows.
void LoseLastLife() {
    // Demanding three lives makes this work once per game: the first successful call sets lives to
    // 1, so a script may call it every frame. Calls before Playing change nothing.
    if (game::phase != game::Playing || game::lives != 3) return;
    game::lives = 1;
    game::phase = game::Dying;
    game::phaseTimer = 1;
}

// Values from an earlier game are planted first, so that the checks in frame 1 prove the session
// resets them rather than finding them right by chance.
TEST_F(SessionTest, StartsAFreshGameAndTidiesUpAfterIt) {
    shell::Paused = 1;
    game::startHint = false;
    game::hintBlink = 3;
    game::score = 777;
    bool checked = false;
    script = [&](int n) {
        // Only the first frame is checked, since later frames move the blink counter on. The
        // checks sit in the script because InGame and the redraw handler hold these values only
        // while the session runs.
        if (n != 1) return;
        checked = true;
        EXPECT_EQ(shell::InGame, 1);
        EXPECT_EQ(shell::Paused, 0);
        EXPECT_EQ(routs::RedrawHandler, &game::RedrawGameScreen);
        EXPECT_TRUE(game::startHint);
        // 25, then one frame pass for the reveal and one for this frame.
        EXPECT_EQ(game::hintBlink, 27);
        EXPECT_EQ(game::phase, game::Ready);
        EXPECT_EQ(game::level, 0);
        EXPECT_EQ(game::lives, 3);
        EXPECT_EQ(game::score, 0);
        EXPECT_EQ(shell::AppActive, 1);
        // The start screen is on show: the primary surface holds what was drawn.
        EXPECT_TRUE(routs::PrimarySurface->pixels == routs::BackBuffer->pixels);
        shell::PendingCommand = shell::CmdBack;
    };
    EXPECT_EQ(game::RunGameSession(), 0);
    // Without this flag the test could pass with none of the checks in the script having run.
    EXPECT_TRUE(checked);
    EXPECT_EQ(shell::InGame, 0);
    EXPECT_EQ(routs::RedrawHandler, &routs::NoRedraw);
    EXPECT_EQ(shell::LastCommand, shell::CmdBack);
    EXPECT_EQ(shell::PendingCommand, 0);
}

// Leaving by a key gives 0, whether from Ready, play, pause or game over; closing the window or
// the quit command gives 1. Key 39 at frame 3 is what takes the game out of Ready in the cases
// that need play.
TEST_F(SessionTest, WaysOutAndTheirResults) {
    const struct Case {
        const char* what;
        std::function<void(int)> act;
        int16_t result;
    } cases[] = {
        {"Escape in Ready", [](int n) { if (n == 5) Key(VkEscape); }, 0},
        {"Escape while playing",
         [](int n) {
             if (n == 3) Key(39);
             if (n == 40) Key(VkEscape);
         },
         0},
        {"Escape while paused",
         [](int n) {
             if (n == 3) Key(39);
             if (n == 20) Key(VkP);
             if (n == 40) Key(VkEscape);
         },
         0},
        {"Escape at game over",
         [](int n) {
             if (n == 3) Key(39);
             LoseLastLife();
             if (game::phase == game::GameOver) Key(VkEscape);
         },
         0},
        {"Enter at game over",
         [](int n) {
             if (n == 3) Key(39);
             LoseLastLife();
             if (game::phase == game::GameOver) Key(VkReturn);
         },
         0},
        {"a direction key at game over",
         [](int n) {
             if (n == 3) Key(39);
             // Key 39 is released early so that key 38 is the only direction key down when game
             // over comes.
             if (n == 4) KeyUp(39);
             LoseLastLife();
             if (game::phase == game::GameOver) Key(38);
         },
         0},
        {"window closed", [](int n) { if (n == 30) shell::GameWindowProc(shell::WM_CLOSE, 0, 0); }, 1},
        {"quit command", [](int n) { if (n == 2) shell::PendingCommand = shell::CmdQuit; }, 1},
    };
    for (const Case& c : cases) {
        // SetUp runs once for the whole table, so the count is restarted for every session;
        // otherwise the second case would begin past the frames its script waits for.
        frameNumber = 0;
        script = c.act;
        EXPECT_EQ(game::RunGameSession(), c.result) << c.what;
        EXPECT_EQ(shell::InGame, 0) << c.what;
    }
}

TEST_F(SessionTest, EnterDuringPlayDoesNothingAndTheScoreStays) {
    int enterPressedInPlay = 0;
    script = [&](int n) {
        if (n == 3) Key(39);
        if (game::phase != game::GameOver && n % 10 == 0) {
            Key(VkReturn);
            // Only presses made in Playing count, because Enter is also sent in Ready and while
            // dying. The check at the end wants at least six of them, so the test cannot pass
            // without real play.
            enterPressedInPlay += game::phase == game::Playing;
        }
        if (n == 200) {
            game::score = 12345;
            LoseLastLife();
        }
        // Frame 200 may fall in a phase where LoseLastLife does nothing, so it is tried again on
        // each later frame of play.
        if (n > 200 && game::phase == game::Playing) LoseLastLife();
        if (game::phase == game::GameOver && n % 10 == 5) Key(VkReturn);
    };
    EXPECT_EQ(game::RunGameSession(), 0);
    EXPECT_GT(enterPressedInPlay, 5);
    EXPECT_EQ(game::phase, game::GameOver);
    // At least, not equal: play can go on for some frames after the score is set and add points to
    // it.
    EXPECT_GE(game::score, 12345);  // the highscore check after the game reads it
}

TEST_F(SessionTest, OtherCommandsAreDroppedAndHelpLetsTheGameGoOn) {
    const uint8_t dropped[] = {shell::CmdUp,       shell::CmdDown, shell::CmdSelect,
                               shell::CmdClick,    shell::CmdTab,  shell::CmdSpace,
                               shell::CmdNameEdited, 99};
    int last = 0;
    script = [&](int n) {
        // The entries are single bytes, so sizeof gives their number, 8, and frames 2 to 9 post
        // one each. A command is checked one frame after it was posted: frame 3 expects dropped[0]
        // in LastCommand and then posts dropped[1].
        if (n >= 2 && n < 2 + static_cast<int>(sizeof dropped)) {
            if (n > 2) {
                EXPECT_EQ(shell::LastCommand, dropped[n - 3]);
            }
            shell::PendingCommand = dropped[n - 2];
        }
        if (n == 20) Key(VkF1);
        if (n == 30) {
            EXPECT_EQ(helpOpened, 1);
            EXPECT_EQ(shell::LastCommand, shell::CmdHelp);
            Key(VkEscape);
        }
        last = n;
    };
    EXPECT_EQ(game::RunGameSession(), 0);
    // Ending exactly at frame 30 shows that neither the dropped commands nor help ended the
    // session, and that Escape did so at once.
    EXPECT_EQ(last, 30);
}

// Between frames 3 and 40 the script presses a direction key, Enter and another direction key, and
// the game must still be paused, and still in Ready, before the second P.
TEST_F(SessionTest, PPausesInReadyAndGameOverAndOnlyPResumes) {
    int16_t phaseWhilePaused = -1;
    bool gameOverPaused = false;
    script = [&](int n) {
        if (n == 3) Key(VkP);
        if (n == 5) Key(39);  // taken only once the game runs again
        if (n == 6) KeyUp(39);
        if (n == 8) Key(VkReturn);
        if (n == 9) Key(37);
        if (n == 40) {
            EXPECT_EQ(shell::Paused, 1);
            phaseWhilePaused = game::phase;
            Key(VkP);
        }
        if (n == 41) Key(39);
        if (n > 41) LoseLastLife();
        // The flag lets this block run once. P is pressed twice within the same frame, which works
        // because each press toggles the pause immediately.
        if (game::phase == game::GameOver && !gameOverPaused) {
            gameOverPaused = true;
            Key(VkP);
            EXPECT_EQ(shell::Paused, 1);
            Key(VkP);
            EXPECT_EQ(shell::Paused, 0);
            Key(VkEscape);
        }
    };
    EXPECT_EQ(game::RunGameSession(), 0);
    EXPECT_EQ(phaseWhilePaused, game::Ready);
    EXPECT_TRUE(gameOverPaused);
}

// In the background nothing is drawn or played; on return the screen is rebuilt from the
// state and the game stays paused until P.
TEST_F(SessionTest, FocusLossPausesAndTheReturnRedrawsFromTheState) {
    shell::StartupComplete = 1;
    GameState atLoss{};
    std::vector<uint16_t> backAtLoss;
    bool compared = false;
    script = [&](int n) {
        if (n == 3) Key(39);
        if (n == 50) {
            platform::MarkAllSurfacesLost();  // as the shell does when the focus goes
            shell::GameWindowProc(shell::WM_ACTIVATEAPP, 0, 0);
            EXPECT_EQ(shell::Paused, 1);
            EXPECT_EQ(shell::AppActive, 0);
            // Taken after the focus message, so the state already includes the pause that the
            // message brings.
            atLoss = Capture();
        }
        // The hook goes on being called in the background, which is how frame 80 can be reached at
        // all. Over frames 51 to 79 the unchanged cells and energy tick show that no rules ran.
        if (n > 50 && n < 80) {
            const GameState now = Capture();
            EXPECT_EQ(std::memcmp(now.cells, atLoss.cells, sizeof now.cells), 0) << n;
            EXPECT_EQ(now.energyTick, atLoss.energyTick) << n;
            EXPECT_EQ(now.pauseBlink, atLoss.pauseBlink) << n;  // no frame pass ran
        }
        if (n == 80) {
            shell::GameWindowProc(shell::WM_ACTIVATEAPP, 1, 0);
            // The back buffer is copied straight after the message, before a frame pass can draw
            // over what the return itself rebuilt.
            EXPECT_EQ(shell::AppActive, 1);
            // What the return drew must be a full redraw of the state as it stands.
            const std::vector<uint16_t> restored = routs::BackBuffer->pixels;
            // The comparison redraw can move blink counters and caches, so the state is captured
            // before it and put back afterwards, and the session goes on as if it had not
            // happened.
            const GameState state = Capture();
            game::RedrawGameScreen(0);
            compared = true;
            EXPECT_TRUE(restored == routs::BackBuffer->pixels);
            Restore(state);
        }
        // Forty frames after the return the game must still be paused: getting the focus back does
        // not resume it.
        if (n == 120) {
            EXPECT_EQ(shell::Paused, 1);
            Key(VkP);
        }
        if (n == 121) {
            EXPECT_EQ(shell::Paused, 0);
            Key(VkEscape);
        }
    };
    EXPECT_EQ(game::RunGameSession(), 0);
    EXPECT_TRUE(compared);
    shell::StartupComplete = 0;
}

}  // namespace
}  // namespace screentest
