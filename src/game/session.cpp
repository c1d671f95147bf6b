// One game session: set-up, the fixed-time frame loop and the commands that end it.
#include "game/session.h"

#include <ctime>

#include "core/input.h"
#include "core/rand.h"
#include "core/settings.h"
#include "core/shell.h"
#include "game/record.h"
#include "game/rules.h"
#include "game/screen.h"
#include "game/update.h"
#include "game/world.h"
#include "platform/clock.h"
#include "routs/display.h"
#include "routs/effects.h"
#include "soundfx/sound.h"

namespace game {

uint32_t sessionFrameMicros = kFrameMicros;  // shortest frame; tests shorten it
SessionFrameProc OnSessionFrame = nullptr;   // called after each frame's messages (tests)
uint64_t frameStartMicros = 0;               // when the frame in progress began
GameRecord playedGame;                       // the game in progress, or the last one played
FrameDrawnProc OnGameFrameDrawn = nullptr;   // the journeys' frame log

namespace {

void PlayRulesSound(int16_t number) { soundfx::PlayEffect(number); }
int32_t SettingsHighscore() { return shell::SettingsRecord.HighscoreScore[0]; }

// A fresh seed: the clock's microseconds mixed with the program's stream.
uint32_t NewSeed() {
    const uint32_t drawn = static_cast<uint32_t>(shell::Rand(65536)) << 16 |
                           static_cast<uint32_t>(shell::Rand(65536));
    return (static_cast<uint32_t>(platform::Microseconds()) * 2654435761u) ^ drawn ^
           static_cast<uint32_t>(std::time(nullptr));
}

}  // namespace

void ConnectRules() {
    RequestSound = PlayRulesSound;
    SoundStillPlaying = soundfx::AnySoundPlaying;
    ShowNewLevel = routs::RedrawWithTransition;
    OnNewGame = ForgetScreenForNewGame;
    OnLevelSetUp = ForgetObjectSaves;
    BestHighscore = SettingsHighscore;
}

// The screensaver is kept off while InGame is set by the shell's message processing.
int16_t RunGameSession() {
    shell::Paused = 0;
    shell::InGame = 1;
    routs::RedrawHandler = RedrawGameScreen;
    hintBlink = 25;
    ConnectRules();

    soundfx::StartSeaLoop();

    // The rules draw from a stream of their own, and the screen's transitions from the
    // program's stream seeded afresh: the recording keeps both seeds, so a replay shows the
    // same game and the same transitions.
    const uint32_t rulesSeed = NewSeed();
    const uint32_t screenSeed = NewSeed();
    BeginRecord(playedGame, rulesSeed, screenSeed, SettingsHighscore(), 0);
    StartRecordedGame(playedGame);
    startHint = true;
    shell::SeedRandom(screenSeed);

    routs::RedrawWithTransition();
    shell::AppActive = 1;

    int16_t result = -1;
    uint8_t input = kFrameRulesRan;
    while (result < 0) {
        // The clock counts microseconds in 64 bits from start-up, so it never wraps and the
        // deadline needs no wrap-around care. The platform clock is precise without asking
        // for a finer timer resolution.
        const uint64_t start = platform::Microseconds();
        frameStartMicros = start;
        frameReads = {};
        const bool pausedWhenDrawn = shell::Paused != 0;
        const bool drawn = RenderGameFrame();
        shell::ProcessMessages();
        if (OnSessionFrame) OnSessionFrame();
        const bool rulesRan = shell::AppActive != 0 && shell::Paused == 0;
        if (rulesRan) {
            UpdateGame();
            shell::HeldKeysRead();
        }
        input = FrameInput(drawn, pausedWhenDrawn, rulesRan, input);
        NoteFrame(playedGame, input);
        if (drawn && OnGameFrameDrawn)
            OnGameFrameDrawn(static_cast<uint32_t>(playedGame.frames.size()));
        // Sleeps to just before the deadline and spins only the last fraction.
        platform::WaitUntil(start + sessionFrameMicros);

        if (shell::PendingCommand == 0) continue;
        shell::LastCommand = shell::PendingCommand;
        shell::PendingCommand = 0;
        switch (shell::LastCommand) {
            case shell::CmdBack: result = 0; break;
            case shell::CmdHelp: shell::ShowHelpContents(); break;
            case shell::CmdQuit: result = 1; break;
            default: break;  // other commands mean nothing in a game
        }
    }
    CloseRecord(playedGame);

    soundfx::StopSeaLoop();
    shell::InGame = 0;
    routs::RedrawHandler = routs::NoRedraw;
    return result;
}

}  // namespace game
