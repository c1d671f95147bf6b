// The sliding menu panel over the title screen, composed every frame with save-under.
#include "menues/panel.h"

#include <algorithm>
#include <string>

#include "core/input.h"
#include "core/settings.h"
#include "core/shell.h"
#include "menues/highscore.h"
#include "menues/pages.h"
#include "platform/present.h"
#include "platform/surface.h"
#include "routs/display.h"
#include "routs/sheetlayout.h"

namespace menues {

int16_t PanelWidth = 0, PanelHeight = 0;      // size of the current page
int16_t PanelX = 0, PanelY = 0;               // where the panel is shown now
int16_t PanelTargetX = 0, PanelTargetY = 0;   // where it rests
PathPoint PanelPath[kPathPoints] = {{-1, 0}}; // the slide, ended by x = -1
int16_t PathIndex = 0;                        // the point shown now
SaveRect PanelSave;                           // back buffer under the panel, in PanelSurface
SaveRect PointerSave;                         // back buffer under the pointer
void (*MenuMessagePump)() = shell::ProcessMessages;
bool ReuseUnchangedFrames = true;
int (*MenuRest)(int frames) = platform::RestFrames;

namespace {

using routs::BackBuffer;
using routs::Blit;
using routs::kKeyed;
using routs::kOpaque;
using routs::SetBlitRect;

constexpr int kScreenW = routs::kScreenWidth, kScreenH = routs::kScreenHeight;

// Puts the saved pixels back: the background is as it was before the last frame drew over it.
void RestoreSaveUnder() {
    if (shell::SoftwarePointer && PointerSave.x != -1 && routs::PointerSaveSurface) {
        SetBlitRect(0, 0, PointerSave.w, PointerSave.h);
        Blit(BackBuffer, PointerSave.x, PointerSave.y, routs::PointerSaveSurface, kOpaque);
    }
    PointerSave.x = -1;
    if (PanelSave.x != -1) {
        SetBlitRect(0, PanelHeight, PanelSave.w, PanelSave.h);
        Blit(BackBuffer, PanelSave.x, PanelSave.y, routs::PanelSurface, kOpaque);
        PanelSave.x = -1;
    }
}

void DrawPanel() {
    int w = PanelWidth, h = PanelHeight;
    if (PanelX + w > kScreenW) w = kScreenW - PanelX;
    if (PanelY + h > kScreenH) h = kScreenH - PanelY;
    if (w <= 0 || h <= 0) return;
    PanelSave = {PanelX, PanelY, static_cast<int16_t>(w), static_cast<int16_t>(h)};
    SetBlitRect(PanelX, PanelY, w, h);
    Blit(routs::PanelSurface, 0, PanelHeight, BackBuffer, kOpaque);
    routs::CopyPicture(BackBuffer, PanelX, PanelY, PanelWidth, PanelHeight, shell::maingame.title1,
                       PanelX, PanelY);
    SetBlitRect(0, 0, w, h);
    Blit(BackBuffer, PanelX, PanelY, routs::PanelSurface, kKeyed);
    DrawNameCursor();
}

void DrawPointer() {
    const routs::SheetRect& p = routs::kPointer;
    int x = shell::MouseX, y = shell::MouseY, w = p.w, h = p.h, dx = 0, dy = 0;
    if (x >= kScreenW || y >= kScreenH || x + p.w < 0 || y + p.h < 0) return;
    if (x < 0) {
        dx = -x;
        x = 0;
        w -= dx;
    }
    if (x + w > kScreenW - 1) w = kScreenW - x;
    if (y + h > kScreenH - 1) h = kScreenH - y;
    if (y < 0) {
        dy = -y;
        y = 0;
        h -= dy;
    }
    if (w <= 0 || h <= 0) return;
    PointerSave = {static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(w),
                   static_cast<int16_t>(h)};
    SetBlitRect(x, y, w, h);
    Blit(routs::PointerSaveSurface, 0, 0, BackBuffer, kOpaque);
    SetBlitRect(p.x + dx, p.y + dy, w, h);
    Blit(BackBuffer, x, y, routs::GfxSheet, kKeyed);
}

// Everything a composed frame depends on besides the pixels of the surfaces, which the
// surface write count stands for.
struct FrameInputs {
    uint64_t writes = 0;
    int16_t panelX = 0, panelY = 0, panelW = 0, panelH = 0;
    int mouseX = 0, mouseY = 0;
    bool pointer = false, cursorShown = false;
    uint8_t entryRow = 0;
    std::string entryName;
    SaveRect panelSave, pointerSave;
    const uint16_t* title = nullptr;
    const void* surfaces[4] = {};

    bool operator==(const FrameInputs& o) const {
        auto same = [](const SaveRect& a, const SaveRect& b) {
            return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
        };
        return writes == o.writes && panelX == o.panelX && panelY == o.panelY &&
               panelW == o.panelW && panelH == o.panelH && mouseX == o.mouseX &&
               mouseY == o.mouseY && pointer == o.pointer && cursorShown == o.cursorShown &&
               entryRow == o.entryRow && entryName == o.entryName &&
               same(panelSave, o.panelSave) && same(pointerSave, o.pointerSave) &&
               title == o.title && std::equal(surfaces, surfaces + 4, o.surfaces);
    }
};

FrameInputs LastComposed;
bool LastComposedValid = false;

FrameInputs CurrentInputs() {
    FrameInputs in;
    in.writes = platform::SurfaceWrites();
    in.panelX = PanelX;
    in.panelY = PanelY;
    in.panelW = PanelWidth;
    in.panelH = PanelHeight;
    in.pointer = shell::SoftwarePointer && routs::PointerSaveSurface;
    if (in.pointer) {
        in.mouseX = shell::MouseX;
        in.mouseY = shell::MouseY;
    }
    in.cursorShown = shell::NameEntryActive && CursorBlink < 16;
    if (in.cursorShown) {
        in.entryRow = shell::EntryRow;
        in.entryName = VisibleEntryName();
    }
    in.panelSave = PanelSave;
    in.pointerSave = PointerSave;
    in.title = shell::maingame.title1.pixels.data();
    in.surfaces[0] = BackBuffer;
    in.surfaces[1] = routs::PanelSurface;
    in.surfaces[2] = routs::PointerSaveSurface;
    in.surfaces[3] = routs::GfxSheet;
    return in;
}

}  // namespace

void ComposeMenuFrame() {
    if (!routs::DisplayUsable()) return;
    // Putting the save-under back and drawing the same panel, pointer and cursor at the same
    // places over an untouched back buffer gives the same pixels as the last frame: a menu at
    // rest skips that work. The frame is still shown (and paced) as every other.
    FrameInputs in = CurrentInputs();
    if (!(ReuseUnchangedFrames && LastComposedValid && in == LastComposed)) {
        RestoreSaveUnder();
        DrawPanel();
        if (shell::SoftwarePointer && routs::PointerSaveSurface) DrawPointer();
    }
    routs::PresentFrame();
    // Taken after the flip: a flip that copies nothing leaves the count as it was.
    LastComposed = CurrentInputs();
    LastComposedValid = true;
}

void ForgetComposedFrame() { LastComposedValid = false; }

bool FrameWouldRepeat() {
    return ReuseUnchangedFrames && LastComposedValid && routs::DisplayReady != 0 &&
           CurrentInputs() == LastComposed;
}

void RedrawMenuScreen(uint8_t full) {
    if (full == 1 && !routs::DisplayUsable()) return;
    // After a restore the back buffer no longer holds what the saved pixels describe.
    PanelSave.x = -1;
    PointerSave.x = -1;
    routs::CopyPicture(BackBuffer, 0, 0, kScreenW, kScreenH, shell::maingame.title, 0, 0);
    DrawMenuPage();
    if (routs::SuppressFlip) return;
    routs::PresentFrame();
    if (full == 1) ComposeMenuFrame();
}

void BuildPanelPath(bool horizontal, bool slideIn) {
    static PathPoint scratch[kPathPoints + 1];
    for (PathPoint& p : scratch) p = {-1, 0};
    for (PathPoint& p : PanelPath) p = {-1, 0};
    PathIndex = 0;
    const uint8_t m = shell::SettingsRecord.MenuMovement;
    if (m == 3) {  // "Aus": one frame at the resting place
        PanelPath[0] = {PanelTargetX, PanelTargetY};
        PanelPath[1] = {-1, -1};
        return;
    }
    static constexpr int16_t kHorizontalStep[3] = {30, 40, 50};
    static constexpr int16_t kVerticalStep[3] = {8, 12, 18};
    const int level = m <= 2 ? m : 0;
    const int s = horizontal ? kHorizontalStep[level] : kVerticalStep[level];
    const int end = (horizontal ? kScreenW : kScreenH) + s;
    int p = horizontal ? PanelTargetX : PanelTargetY;
    int step = 1, n = 0;
    // At most 300 points, so the path always keeps its end mark.
    while (p < end && n < kPathPoints - 1) {
        scratch[n++] = horizontal ? PathPoint{static_cast<int16_t>(p), PanelY}
                                  : PathPoint{static_cast<int16_t>(320 - PanelWidth / 2),
                                              static_cast<int16_t>(p)};
        p += step;
        if (step < s) ++step;
    }
    for (int j = 0; j < n; ++j) PanelPath[j] = slideIn ? scratch[n - 1 - j] : scratch[j];
}

void SlidePanel() {
    // A quit cuts the slide short: the program ends without waiting for the panel.
    while (PathIndex < kPathPoints && PanelPath[PathIndex].x != -1 &&
           shell::PendingCommand != shell::CmdQuit) {
        PanelX = PanelPath[PathIndex].x;
        PanelY = PanelPath[PathIndex].y;
        ComposeMenuFrame();
        MenuMessagePump();
        if (shell::AppActive) ++PathIndex;
    }
}

}  // namespace menues
