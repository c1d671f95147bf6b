// The sliding menu panel over the title screen, composed every frame with save-under.
#pragma once

#include <cstdint>

namespace menues {

struct PathPoint {
    int16_t x, y;
};
// A back-buffer rectangle whose pixels are saved; x = -1: nothing saved.
struct SaveRect {
    int16_t x = -1, y = 0, w = 0, h = 0;
};
constexpr int kPathPoints = 301;

extern int16_t PanelWidth, PanelHeight;
extern int16_t PanelX, PanelY;
extern int16_t PanelTargetX, PanelTargetY;
extern PathPoint PanelPath[kPathPoints];
extern int16_t PathIndex;
extern SaveRect PanelSave;
extern SaveRect PointerSave;

// How the menus let the window layer handle its pending messages (shell::ProcessMessages;
// tests put a scripted feeder of commands here).
extern void (*MenuMessagePump)();
// A frame whose inputs equal the last composed one is not composed again (tests turn it off
// to compare).
extern bool ReuseUnchangedFrames;
// The next frame is composed whatever it shows.
void ForgetComposedFrame();
// How the menus let frames that show nothing new go by asleep (platform::RestFrames; tests
// put a scripted clock here): up to `frames` (< 0: no limit), answering how many went by.
extern int (*MenuRest)(int frames);
// True when composing the next frame now would give the picture on screen again.
bool FrameWouldRepeat();

// Puts the panel at (PanelX, PanelY) on the back buffer and shows the frame.
void ComposeMenuFrame();
// The menus' redraw handler: title screen and page; full = 1 also composes the panel.
void RedrawMenuScreen(uint8_t full);
// Fills PanelPath for a slide in or out and rewinds PathIndex.
void BuildPanelPath(bool horizontal, bool slideIn);
// Moves the panel along PanelPath to its end, one composed frame per point.
void SlidePanel();

}  // namespace menues
