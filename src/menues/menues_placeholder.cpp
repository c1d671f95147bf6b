// Placeholder until the menus land: lets the other modules link.
#include "menues/controller.h"
#include "menues/highscore.h"
#include "menues/keys.h"
#include "menues/pages.h"
#include "menues/panel.h"
namespace menues {
// Gives the other modules do-nothing menu functions and start values to link against; RunMenu
// returns at once with the result that quits the program. It defines the same variables as
// pages.cpp and highscore.cpp, such as CurrentPage and NameEntryMode, so it can't be linked
// together with them.
ItemRect ItemRects[20] = {};
int16_t CurrentPage = 0, SelectedItem = 0;
const char* const kMakerLines[3] = {"", "", ""};
const char* const kNoticeLines[3] = {"", "", ""};
void DrawMenuPage() {}
void DrawPanelPattern() {}
int16_t CentredX(const char*) { return 0; }
uint8_t FirstMenuRun = 1;
// Until the menus exist the program has nothing to offer but leaving.
int16_t RunMenu(bool) { return 1; }
void HitTestMenu() {}
uint8_t NameEntryMode = 0, CursorBlink = 0;
// No result qualifies here, whatever the score.
bool ScoreQualifies() { return false; }
void InsertHighscore() {}
void FinishNameEntry() {}
void DrawHighscorePage() {}
const char* VisibleEntryName() { return ""; }
void DrawNameCursor() {}
std::string KeyDisplayName(uint8_t) { return {}; }
void StartKeyCapture(int16_t) {}
void KeyCaptureProgress() {}
// Null even for rows 0 to 3, so a caller must test the result before using it.
uint8_t* BindingOfRow(int16_t) { return nullptr; }
void RestoreInterruptedCapture() {}
int16_t PanelWidth = 0, PanelHeight = 0, PanelX = 0, PanelY = 0, PanelTargetX = 0,
        PanelTargetY = 0;
PathPoint PanelPath[301] = {};
int16_t PathIndex = 0;
SaveRect PanelSave, PointerSave;
void ComposeMenuFrame() {}
void RedrawMenuScreen(uint8_t) {}
void BuildPanelPath(bool, bool) {}
void SlidePanel() {}
}  // namespace menues
