// One game session: set-up, the fixed-time frame loop and the commands that end it.
#include "game/session.h"

#include "core/input.h"
#include "core/shell.h"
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

// The screensaver is kept off while InGame is set by the shell's message processing.
int16_t RunGameSession() {
    shell::Paused = 0;
    shell::InGame = 1;
    routs::RedrawHandler = RedrawGameScreen;
    startHint = true;
    hintBlink = 25;

    soundfx::StartSeaLoop();

    NewGame();
    retryLevel = false;
    SetUpLevel();
    shell::HeldKeys = 0;

    routs::RedrawWithTransition();
    shell::AppActive = 1;

    int16_t result = -1;
    while (result < 0) {
        // The clock counts microseconds in 64 bits from start-up, so it never wraps and the
        // deadline needs no wrap-around care. The platform clock is precise without asking
        // for a finer timer resolution.
        const uint64_t start = platform::Microseconds();
        frameStartMicros = start;
        RenderGameFrame();
        shell::ProcessMessages();
        if (OnSessionFrame) OnSessionFrame();
        if (shell::AppActive != 0 && shell::Paused == 0) {
            UpdateGame();
            shell::HeldKeysRead();
        }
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

    soundfx::StopSeaLoop();
    shell::InGame = 0;
    routs::RedrawHandler = routs::NoRedraw;
    return result;
}

}  // namespace game
