// Our own RGB565 surfaces: the rectangle copies, locks, loss and restore that the display layer
// was written against. Every copy checks both rectangles before a pixel moves.
#include "platform/surface.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

std::vector<Surface*> LiveSurfaces;  // every surface made by CreateSurface, for loss events
int FailingRestores = 0;             // test hook: how many Restore calls still fail
int32_t FailingRestoreResult = 0;    // and with which result
uint64_t Writes = 0;                 // see SurfaceWrites

constexpr int kMaxSide = 16384;      // larger surfaces are refused like a driver would

// True when r is a well-formed rectangle inside a width x height area (empty is allowed).
bool RectInside(const Rect& r, int width, int height) {
    return r.left >= 0 && r.top >= 0 && r.left <= r.right && r.top <= r.bottom &&
           r.right <= width && r.bottom <= height;
}

}  // namespace

Surface* CreateSurface(int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return nullptr;
    auto* surface = new Surface;
    surface->width = width;
    surface->height = height;
    // Rows padded to 8 pixels, so nothing that draws may get away with assuming pitch = width.
    surface->pitch = (width + 7) & ~7;
    surface->pixels.assign(static_cast<size_t>(surface->pitch) * static_cast<size_t>(height), 0);
    LiveSurfaces.push_back(surface);
    ++Writes;
    return surface;
}

void ReleaseSurface(Surface* surface) {
    if (!surface) return;
    ++Writes;
    LiveSurfaces.erase(std::remove(LiveSurfaces.begin(), LiveSurfaces.end(), surface),
                       LiveSurfaces.end());
    delete surface;
}

int32_t BltFast(Surface& dst, int x, int y, const Surface& src, const Rect& r, uint32_t flags) {
    if (dst.lost || src.lost) return kSurfaceLost;
    if (!RectInside(r, src.width, src.height)) return kInvalidRect;
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    // Computed in 64 bits: x + w must not wrap for absurd destination points.
    if (x < 0 || y < 0 || static_cast<int64_t>(x) + w > dst.width ||
        static_cast<int64_t>(y) + h > dst.height)
        return kInvalidRect;
    if (w == 0 || h == 0) return kResultOk;
    ++Writes;
    if (dst.trackChanges) dst.changes.Mark(x, y, x + w, y + h);

    const bool keyed = (flags & kBltSrcColourKey) != 0 && src.hasColourKey;
    const uint16_t key = src.colourKey;
    // A copy within one surface walks the rows so that no source row is overwritten first.
    const bool upwards = &dst == &src && y > r.top;
    for (int i = 0; i < h; ++i) {
        const int row = upwards ? h - 1 - i : i;
        const uint16_t* from = src.pixels.data() +
                               static_cast<size_t>(r.top + row) * static_cast<size_t>(src.pitch) +
                               r.left;
        uint16_t* to = dst.pixels.data() +
                       static_cast<size_t>(y + row) * static_cast<size_t>(dst.pitch) + x;
        if (!keyed) {
            std::memmove(to, from, static_cast<size_t>(w) * sizeof(uint16_t));
        } else if (&dst == &src && to > from) {
            for (int c = w - 1; c >= 0; --c)
                if (from[c] != key) to[c] = from[c];
        } else {
            // Written as a select with a store to every pixel, the compiler vectorises it.
            for (int c = 0; c < w; ++c) to[c] = from[c] != key ? from[c] : to[c];
        }
    }
    return kResultOk;
}

void TrackChanges(Surface& surface) {
    surface.trackChanges = true;
    surface.changes.Reset(surface.width, surface.height);
    surface.changes.MarkAll();
}

void MarkChanged(Surface& surface, const Rect& r) {
    if (surface.trackChanges) surface.changes.Mark(r.left, r.top, r.right, r.bottom);
}

void SetColourKey(Surface& surface, uint16_t key) {
    surface.hasColourKey = true;
    surface.colourKey = key;
}

int32_t Lock(Surface& surface, const Rect& r, uint16_t** pixels, int32_t* pitchBytes) {
    if (pixels) *pixels = nullptr;
    if (pitchBytes) *pitchBytes = 0;
    if (surface.lost) return kSurfaceLost;
    if (!RectInside(r, surface.width, surface.height)) return kInvalidRect;
    if (!pixels || !pitchBytes) return kInvalidObject;
    surface.locked = true;
    ++Writes;
    // What a lock writes is not known: the whole locked rectangle may have changed.
    if (surface.trackChanges) surface.changes.Mark(r.left, r.top, r.right, r.bottom);
    *pixels = surface.pixels.data() +
              static_cast<size_t>(r.top) * static_cast<size_t>(surface.pitch) + r.left;
    *pitchBytes = surface.pitch * static_cast<int32_t>(sizeof(uint16_t));
    return kResultOk;
}

int32_t Unlock(Surface& surface) {
    surface.locked = false;
    ++Writes;
    return kResultOk;
}

bool IsLost(const Surface& surface) { return surface.lost; }

int32_t Restore(Surface& surface) {
    if (FailingRestores > 0) {
        --FailingRestores;
        return FailingRestoreResult;
    }
    if (surface.lost) {
        // A real device hands back memory of unknown content; zero makes a missing redraw show.
        std::fill(surface.pixels.begin(), surface.pixels.end(), 0);
        surface.lost = false;
        ++Writes;
        if (surface.trackChanges) surface.changes.MarkAll();
    }
    return kResultOk;
}

uint64_t SurfaceWrites() { return Writes; }

void NoteSurfaceWrite() { ++Writes; }

void MarkAllSurfacesLost() {
    ++Writes;
    for (Surface* surface : LiveSurfaces) surface->lost = true;
}

void FailNextRestores(int n, int32_t result) {
    FailingRestores = result == kResultOk ? 0 : std::max(n, 0);
    FailingRestoreResult = result;
}

}  // namespace platform
