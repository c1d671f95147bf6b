// The sliding menu panel over the title screen, composed every frame with save-under.
#pragma once

#include <cstdint>

namespace menues {

struct PathPoint {
    int16_t x, y;
};
struct SaveRect {
    int16_t x = -1, y = 0, w = 0, h = 0;  // x = -1: nothing saved
};

extern int16_t PanelWidth, PanelHeight;
extern int16_t PanelX, PanelY;
extern int16_t PanelTargetX, PanelTargetY;
extern PathPoint PanelPath[301];
extern int16_t PathIndex;
extern SaveRect PanelSave;
extern SaveRect PointerSave;

// Puts the panel at (PanelX, PanelY) on the back buffer and shows the frame.
void ComposeMenuFrame();
// The menus' redraw handler: title screen and page; full = 1 also composes the panel.
void RedrawMenuScreen(uint8_t full);
// Fills PanelPath for a slide in or out.
void BuildPanelPath(bool horizontal, bool slideIn);
// Moves the panel along PanelPath to its end.
void SlidePanel();

}  // namespace menues
