// Off-screen 16-bit pixel surfaces with the operations the display layer expects of its
// device: fast rectangle copies (opaque or colour-keyed), locking, loss and restore.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/dirty.h"

namespace platform {

// Result codes of surface operations, the values the display layer tests for.
constexpr int32_t kResultOk = 0;
constexpr int32_t kSurfaceLost = static_cast<int32_t>(0x887601C2u);
constexpr int32_t kInvalidRect = static_cast<int32_t>(0x88760096u);
constexpr int32_t kInvalidObject = static_cast<int32_t>(0x88760082u);

// Flag words of BltFast.
constexpr uint32_t kBltWait = 16;           // opaque copy
constexpr uint32_t kBltSrcColourKey = 1;    // with kBltWait: leave out source key pixels

// RGB565, the layout every surface uses.
constexpr uint32_t kRedMask = 0xF800, kGreenMask = 0x07E0, kBlueMask = 0x001F;

// A surface: width x height pixels, rows `pitch` pixels apart (pitch >= width).
struct Surface {
    int width = 0;
    int height = 0;
    int pitch = 0;
    std::vector<uint16_t> pixels;
    bool hasColourKey = false;
    uint16_t colourKey = 0;
    bool lost = false;
    bool locked = false;
    bool trackChanges = false;  // blits into it, locks and restores mark `changes`
    ChangeMap changes;          // what was written since the owner last cleared it
};

// Allocates a surface (contents zero) and registers it for loss events; null on bad sizes.
Surface* CreateSurface(int width, int height);
// Unregisters and frees a surface; null is ignored.
void ReleaseSurface(Surface* surface);

// Copies src rectangle r to (x, y) of dst. Refused with kInvalidRect before any pixel moves
// when r leaves src or the destination rectangle leaves dst; kSurfaceLost when either is lost.
int32_t BltFast(Surface& dst, int x, int y, const Surface& src, const Rect& r, uint32_t flags);
// Starts keeping the surface's changed parts (everything counts as changed at first).
void TrackChanges(Surface& surface);
// Marks a rectangle of a tracked surface changed (for writes that bypass blits and locks).
void MarkChanged(Surface& surface, const Rect& r);
// Counts every write into any surface (copies, locks, restores, losses, surfaces made or
// freed): equal counts mean no surface's pixels changed in between.
uint64_t SurfaceWrites();
// For writes into surface pixels that bypass the copies above.
void NoteSurfaceWrite();

// Sets the source colour key used by keyed copies from this surface.
void SetColourKey(Surface& surface, uint16_t key);

// Gives a pointer to the first pixel of r and the row pitch in bytes; r counts as changed.
int32_t Lock(Surface& surface, const Rect& r, uint16_t** pixels, int32_t* pitchBytes);
int32_t Unlock(Surface& surface);

// Loss as a display device reports it: a lost surface refuses drawing until restored.
bool IsLost(const Surface& surface);
// Brings a lost surface back; its pixels are undefined afterwards (we clear them).
int32_t Restore(Surface& surface);
// Marks every registered surface lost (render device reset, focus loss in full screen, tests).
void MarkAllSurfacesLost();
// Test hook: the next n Restore calls fail with the given result (0 turns it off).
void FailNextRestores(int n, int32_t result);

}  // namespace platform
