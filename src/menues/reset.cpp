// The menus' reset to their start-up values.
#include "menues/controller.h"
#include "menues/highscore.h"
#include "menues/pages.h"
#include "menues/panel.h"

namespace menues {

// Puts the menu, panel and save-under state back to start values and drops the remembered frame,
// so the next ComposeMenuFrame draws afresh.
void ResetMenues() {
    FirstMenuRun = 1;
    NameEntryMode = 0;
    CursorBlink = 0;
    for (ItemRect& r : ItemRects) r = ItemRect{};
    CurrentPage = PageNone;
    SelectedItem = 0;
    PanelWidth = 0;
    PanelHeight = 0;
    PanelX = 0;
    PanelY = 0;
    PanelTargetX = 0;
    PanelTargetY = 0;
    for (PathPoint& p : PanelPath) p = PathPoint{};
    // A cleared point is (0, 0), a real place; only x = -1 ends the path.
    PanelPath[0] = {-1, 0};
    PathIndex = 0;
    PanelSave = SaveRect{};
    PointerSave = SaveRect{};
    ReuseUnchangedFrames = true;
    ForgetComposedFrame();
}

}  // namespace menues
