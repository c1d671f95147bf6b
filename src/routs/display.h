// The display: the surface set, drawing results, presenting frames, lost-surface recovery
// and the fatal display error.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/picture.h"
#include "platform/surface.h"

namespace routs {

using platform::Surface;

extern Surface* PrimarySurface;      // what is shown
extern Surface* BackBuffer;          // every frame is drawn here
extern Surface* GfxSheet;            // frames, menu tiles, pointer, game graphics (keyed)
extern Surface* WaterSheet;          // the water background (opaque)
extern Surface* FontSheet;           // the bitmap font (keyed)
extern Surface* FrogsSheet;          // the game's sprites (keyed)
extern Surface* PanelSurface;        // 400 x 396 work surface (keyed)
extern Surface* PointerSaveSurface;  // 11 x 19, only with the software pointer

extern platform::Rect BlitRect;      // the source rectangle of the next blit
extern uint8_t DisplayReady;         // 1 from InitDisplay until shut-down
extern uint8_t SuppressFlip;         // 1 while a screen is drawn for a transition
extern uint8_t RestoreRunning;       // 1 while CheckDisplayResult runs a restore
extern bool DisplayObjectExists;     // the display device is open
extern uint32_t RedMask, GreenMask, BlueMask;
extern uint32_t ColourKey;           // RedMask | BlueMask

// Test seam: when true, InitDisplay opens no window presenter and PresentFrame uploads nothing;
// the surfaces are plain memory, so tests set DisplayReady = 1, AppActive = 1 and draw headless.
extern bool DisplayHeadless;

// Result codes of the display set-up: no presenter could be opened, a sheet's picture is empty.
constexpr int32_t kNoDisplaySupport = static_cast<int32_t>(0x88760091u);
constexpr int32_t kInvalidParams = static_cast<int32_t>(0x80070057u);

using RedrawProc = void (*)(uint8_t full);
extern RedrawProc RedrawHandler;     // the current screen's full redraw
void NoRedraw(uint8_t full);

// Puts the display's flags, seams and pace back to their start-up values (for tests; the
// surfaces are ShutdownDisplay's).
void ResetDisplayState();

// The error that ends the program after a display failure.
struct DisplayError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Opens the display and creates and fills the surface set; failures are fatal.
void InitDisplay();
// Gives the display back and releases every surface; safe when nothing exists.
void ShutdownDisplay();
// May the program draw now? Restores lost surfaces and redraws through RedrawHandler (0).
bool DisplayUsable();
// Restores every surface and refills the sheets; with `redraw` also calls RedrawHandler (0)
// and rebuilds the display when a restore fails.
void RestoreSurfaces(bool redraw);
// Every drawing result passes here: 0 nothing, surface lost restores, others are fatal.
bool CheckDisplayResult(int32_t result);
// For a non-zero result: tears the devices down and throws DisplayError.
void FatalDisplayError(int32_t result);
// The message text of the fatal error for a result code.
std::string DisplayErrorText(int32_t result);

// Copies BlitRect of src to (x, y) of dst (flags 16 opaque, 17 keyed); result checked.
void Blit(Surface* dst, int x, int y, Surface* src, uint32_t flags);
constexpr uint32_t kOpaque = 16, kKeyed = 17;
// Sets BlitRect from left, top, width, height.
void SetBlitRect(int x, int y, int w, int h);

// Ends every drawn screen: flips (unless SuppressFlip) and refreshes the back buffer.
void PresentFrame();
// Copies a picture rectangle into a surface; silently nothing when there is no context.
void CopyPicture(Surface* dst, int x, int y, int w, int h, const platform::Picture& src, int sx,
                 int sy);
// Shows the primary surface at once (used by transitions while they reveal).
void ShowPrimaryNow();
// The same where, since the last show, the primary changed only inside `rects` (a reveal's own
// rows), however much its locks marked: only those and what was unshown before are sent.
void ShowPrimaryNow(const std::vector<platform::Rect>& rects);

}  // namespace routs
