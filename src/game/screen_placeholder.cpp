// Placeholder until the game screen lands: lets the other modules link.
#include "game/screen.h"
#include "game/session.h"
namespace game {
// Holds the screen's variables at their start values beside drawing and clearing functions with
// empty bodies, so calling those paints nothing and leaves the caches unchanged.
SaveRecord hintTextSave, bannerSave, hazardSave[10], boostSave, figureSave, itemSave[3],
    markerSave[4];
int32_t scoreShown = -1, levelShown = -1, livesShown = -1, highscoreDrawn = -1;
int16_t energyShown = -1;
int16_t bannerBlink = 0, pauseBlink = 0, hintBlink = 25;
bool startHint = true;
int16_t readyTextWidth = 0, gameOverTextWidth = 0, pauseTextWidth = 0, hintTextWidth = 0;
void ClearSaveRecords() {}
void ClearStatusCaches() {}
void RedrawGameScreen(uint8_t) {}
void RenderGameFrame() {}
void DrawScore() {}
void DrawLevelNumber() {}
void DrawLives() {}
void DrawHighscore() {}
void DrawEnergyBar() {}
// Ends at once with 1, the result the session loop gives for CmdQuit.
int16_t RunGameSession() { return 1; }
}  // namespace game
