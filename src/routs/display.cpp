// The display: the surface set and its sheets, the blit primitive, presenting frames, lost
// surfaces and their recovery, and the fatal display error.
#include "routs/display.h"

#include <cstdio>
#include <vector>

#include "core/input.h"
#include "core/shell.h"
#include "platform/present.h"
#include "platform/window.h"
#include "routs/picpack.h"
#include "soundfx/sound.h"
#include "soundfx/soundpack.h"

namespace routs {

Surface* PrimarySurface = nullptr;
Surface* BackBuffer = nullptr;
Surface* GfxSheet = nullptr;
Surface* WaterSheet = nullptr;
Surface* FontSheet = nullptr;
Surface* FrogsSheet = nullptr;
Surface* PanelSurface = nullptr;
Surface* PointerSaveSurface = nullptr;

platform::Rect BlitRect = {0, 0, 0, 0};
uint8_t DisplayReady = 0;
uint8_t SuppressFlip = 0;
uint8_t RestoreRunning = 0;
bool DisplayObjectExists = false;
uint32_t RedMask = 0, GreenMask = 0, BlueMask = 0;
uint32_t ColourKey = 0;
bool DisplayHeadless = false;

void NoRedraw(uint8_t) {}
RedrawProc RedrawHandler = NoRedraw;

namespace {

bool PresenterOpen = false;  // the window presenter was opened by InitDisplay
platform::ChangeMap FlipPending;  // where primary and back buffer may differ
platform::ChangeMap Unshown;      // parts of the primary the window does not show yet
std::vector<platform::Rect> ChangedRects;  // scratch for one flip or present

constexpr int kPanelWidth = 400, kPanelHeight = 396;
constexpr int kPointerSaveWidth = 11, kPointerSaveHeight = 19;

// The surfaces in the order in which loss is checked and surfaces are restored.
Surface** const SurfaceOrder[] = {&PrimarySurface, &BackBuffer, &GfxSheet,
                                  &WaterSheet,     &PointerSaveSurface, &PanelSurface,
                                  &FontSheet,      &FrogsSheet};

// The picture a sheet is filled from, or null for the other surfaces.
const platform::Picture* SheetPicture(const Surface* surface) {
    if (!surface) return nullptr;
    if (surface == GfxSheet) return &shell::maingame.gfx;
    if (surface == WaterSheet) return &shell::maingame.water;
    if (surface == FontSheet) return &shell::maingame.fonts;
    if (surface == FrogsSheet) return &shell::maingame.frogs;
    return nullptr;
}

void FillSheet(Surface* sheet) {
    if (const platform::Picture* picture = SheetPicture(sheet))
        CopyPicture(sheet, 0, 0, picture->width, picture->height, *picture, 0, 0);
}

void SetColourKeys() {
    const auto key = static_cast<uint16_t>(ColourKey);
    for (Surface* s : {GfxSheet, PanelSurface, FontSheet, FrogsSheet})
        if (s) platform::SetColourKey(*s, key);
}

bool AnySurfaceLost() {
    for (Surface** s : SurfaceOrder)
        if (*s && platform::IsLost(**s)) return true;
    return false;
}

// Creates one surface of the set; a size the device cannot make is fatal.
Surface* MakeSurface(int width, int height) {
    Surface* surface = platform::CreateSurface(width, height);
    if (!surface) FatalDisplayError(kInvalidParams);
    return surface;
}

void ReleaseOne(Surface*& surface) {
    platform::ReleaseSurface(surface);
    surface = nullptr;
}

}  // namespace

void InitDisplay() {
    if (DisplayObjectExists) ShutdownDisplay();

    // The presenter stands for the display object with its exclusive 640 x 480 mode.
    if (!DisplayHeadless) {
        if (!platform::OpenPresenter()) FatalDisplayError(kNoDisplaySupport);
        PresenterOpen = true;
    }
    DisplayObjectExists = true;

    PrimarySurface = MakeSurface(640, 480);
    BackBuffer = MakeSurface(640, 480);
    PanelSurface = MakeSurface(kPanelWidth, kPanelHeight);
    GfxSheet = MakeSurface(shell::maingame.gfx.width, shell::maingame.gfx.height);
    WaterSheet = MakeSurface(shell::maingame.water.width, shell::maingame.water.height);
    if (shell::SoftwarePointer == 1)
        PointerSaveSurface = MakeSurface(kPointerSaveWidth, kPointerSaveHeight);
    FontSheet = MakeSurface(shell::maingame.fonts.width, shell::maingame.fonts.height);
    FrogsSheet = MakeSurface(shell::maingame.frogs.width, shell::maingame.frogs.height);
    // Every pixel of a frame reaches these two through blits and locks, so their changes are
    // known: a flip copies and presents only what changed.
    platform::TrackChanges(*PrimarySurface);
    platform::TrackChanges(*BackBuffer);
    FlipPending.Reset(640, 480);
    Unshown.Reset(640, 480);
    FlipPending.MarkAll();
    Unshown.MarkAll();

    shell::ProcessMessages();

    // Our surfaces are always RGB565; the masks are still read here and nowhere assumed.
    RedMask = platform::kRedMask;
    GreenMask = platform::kGreenMask;
    BlueMask = platform::kBlueMask;
    ColourKey = RedMask | BlueMask;

    FillSheet(GfxSheet);
    FillSheet(WaterSheet);
    FillSheet(FontSheet);
    FillSheet(FrogsSheet);
    SetColourKeys();
}

void ShutdownDisplay() {
    if (DisplayObjectExists && PresenterOpen) {
        platform::ClosePresenter();
        PresenterOpen = false;
    }
    ReleaseOne(BackBuffer);
    ReleaseOne(PrimarySurface);
    ReleaseOne(GfxSheet);
    ReleaseOne(WaterSheet);
    ReleaseOne(PointerSaveSurface);
    ReleaseOne(PanelSurface);
    ReleaseOne(FontSheet);
    ReleaseOne(FrogsSheet);
    DisplayObjectExists = false;
}

bool DisplayUsable() {
    if (DisplayReady == 0) return false;
    if (shell::AppActive == 0) {
        // In the background the drawing loops sleep here, in the wait for the next message.
        shell::ProcessOneMessage();
        return false;
    }
    if (!AnySurfaceLost()) return true;
    RestoreSurfaces(false);
    if (AnySurfaceLost()) return false;
    RedrawHandler(0);
    return true;
}

void RestoreSurfaces(bool redraw) {
    if (shell::AppActive == 0 || DisplayReady == 0) return;
    int32_t failure = platform::kResultOk;
    if (DisplayObjectExists) {
        bool anyExisted = false;
        for (Surface** s : SurfaceOrder) {
            if (!*s) continue;
            anyExisted = true;
            failure = platform::Restore(**s);
            if (failure != platform::kResultOk) break;
            FillSheet(*s);
        }
        if (failure == platform::kResultOk) {
            SetColourKeys();
            if (redraw && anyExisted) RedrawHandler(0);
            return;
        }
        // Still lost: a later frame tries again.
        if (failure == platform::kSurfaceLost) return;
    }
    if (!redraw) return;
    ShutdownDisplay();
    InitDisplay();
    RedrawHandler(0);
}

bool CheckDisplayResult(int32_t result) {
    if (result == platform::kResultOk) return true;
    if (result == platform::kSurfaceLost) {
        // A redraw inside the restore may report loss again; that one is not restored twice.
        if (RestoreRunning == 1) return true;
        RestoreRunning = 1;
        RestoreSurfaces(true);
        RestoreRunning = 0;
        return true;
    }
    FatalDisplayError(result);
    return true;
}

std::string DisplayErrorText(int32_t result) {
    char number[16];
    std::snprintf(number, sizeof number, "%X", static_cast<unsigned>(static_cast<uint32_t>(result)));
    return std::string("DirectX call failed: ") + number + "\rFehler";
}

void FatalDisplayError(int32_t result) {
    if (result == platform::kResultOk) return;
    shell::AppActive = 0;
    DisplayReady = 0;
    ShutdownDisplay();
    shell::DestroyGameWindow();
    shell::ProcessMessages();
    if (PicturePackState > 0) ClosePicturePack();
    soundfx::WaitForSilence();
    soundfx::ReleaseSoundDevice();
    soundfx::CloseSoundPack();
    throw DisplayError(DisplayErrorText(result));
}

void SetBlitRect(int x, int y, int w, int h) { BlitRect = {x, y, x + w, y + h}; }

void Blit(Surface* dst, int x, int y, Surface* src, uint32_t flags) {
    if (!dst || !src) return;  // the display is not set up
    const uint32_t bltFlags =
        flags == kKeyed ? platform::kBltWait | platform::kBltSrcColourKey : platform::kBltWait;
    CheckDisplayResult(platform::BltFast(*dst, x, y, *src, BlitRect, bltFlags));
}

namespace {

// Moves what was drawn since the last look into the flip's and the presenter's maps.
void CollectChanges() {
    FlipPending.Add(BackBuffer->changes);
    FlipPending.Add(PrimarySurface->changes);
    Unshown.Add(PrimarySurface->changes);
    BackBuffer->changes.Clear();
    PrimarySurface->changes.Clear();
}

void ShowUnshown(bool paced) {
    Unshown.Rects(ChangedRects);
    Unshown.Clear();
    if (PresenterOpen)
        platform::PresentChanges(PrimarySurface->pixels.data(), PrimarySurface->pitch,
                                 ChangedRects.data(), static_cast<int>(ChangedRects.size()), paced);
}

}  // namespace

void PresentFrame() {
    if (SuppressFlip == 1) return;
    if (!PrimarySurface || !BackBuffer) return;
    // The flip: the primary takes over what the back buffer holds. The two were equal after
    // the last flip, so only where either was drawn on since can they differ.
    CollectChanges();
    // Menus redraw their panel every frame; where that gave the same pixels nothing changed.
    if (!PrimarySurface->lost && !BackBuffer->lost)
        FlipPending.DropEqualTiles(PrimarySurface->pixels.data(), PrimarySurface->pitch,
                                   BackBuffer->pixels.data(), BackBuffer->pitch);
    FlipPending.Rects(ChangedRects);
    int32_t flip = platform::kResultOk;
    for (const platform::Rect& r : ChangedRects) {
        flip = platform::BltFast(*PrimarySurface, r.left, r.top, *BackBuffer, r, platform::kBltWait);
        if (flip != platform::kResultOk) break;
    }
    if (flip == platform::kResultOk) {
        Unshown.Add(FlipPending);
        FlipPending.Clear();
        PrimarySurface->changes.Clear();  // the flip's own copies, counted above
        // A game keeps its own 13 ms frame; waiting for a 60 Hz refresh would stretch every
        // game frame to 16.7 ms. The menus advance once per displayed frame.
        ShowUnshown(!shell::InGame);
        // The back buffer already equals the screen, so screens redraw only what changes.
        return;
    }
    CheckDisplayResult(flip);
    // After a failed flip the back buffer is refreshed from the primary as a whole, as before.
    SetBlitRect(0, 0, 640, 480);
    Blit(BackBuffer, 0, 0, PrimarySurface, kOpaque);
}

void CopyPicture(Surface* dst, int x, int y, int w, int h, const platform::Picture& src, int sx,
                 int sy) {
    if (!dst) return;
    platform::CopyPictureToSurface(*dst, x, y, w, h, src, sx, sy);
}

void ShowPrimaryNow() {
    if (!PrimarySurface || !BackBuffer) return;
    CollectChanges();
    ShowUnshown(false);
}

void ShowPrimaryNow(const std::vector<platform::Rect>& rects) {
    if (!PrimarySurface || !BackBuffer) return;
    // The flip still learns of everything the locks marked; the window only of these.
    FlipPending.Add(BackBuffer->changes);
    FlipPending.Add(PrimarySurface->changes);
    BackBuffer->changes.Clear();
    PrimarySurface->changes.Clear();
    Unshown.Rects(ChangedRects);
    Unshown.Clear();
    ChangedRects.insert(ChangedRects.end(), rects.begin(), rects.end());
    if (PresenterOpen)
        platform::PresentChanges(PrimarySurface->pixels.data(), PrimarySurface->pitch,
                                 ChangedRects.data(), static_cast<int>(ChangedRects.size()), false);
}

}  // namespace routs
