// The game module's reset to its start-up values.
#include "game/screen.h"
#include "game/session.h"
#include "game/update.h"
#include "game/world.h"

namespace game {

// Returns caches, blink counters and session hooks to their initial values, but leaves the rules'
// seams connected to the program instead of null.
void ResetGameState() {
    ResetWorld();
    ConnectRules();
    lastGoalSound = 0;

    ClearSaveRecords();
    bannerBlink = 0;
    pauseBlink = 0;
    hintBlink = 25;
    startHint = true;
    // A zero width clips to nothing, so texts stay hidden until RedrawGameScreen measures them.
    readyTextWidth = 0;
    gameOverTextWidth = 0;
    pauseTextWidth = 0;
    hintTextWidth = 0;
    ClearStatusCaches();

    sessionFrameMicros = kFrameMicros;
    OnSessionFrame = nullptr;
    OnGameFrameDrawn = nullptr;
    frameStartMicros = 0;
}

}  // namespace game
