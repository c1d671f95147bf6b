// Frame boxes built from the tiles of GfxSheet, and the screen transitions that reveal the back
// buffer on the visible surface pixel by pixel in a pattern repeated in every 16 x 16 cell.
#include "routs/effects.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/input.h"
#include "core/rand.h"
#include "platform/clock.h"
#include "platform/surface.h"
#include "routs/sheetlayout.h"

namespace routs {

uint32_t TransitionStepMicros = kTransitionStepMicros;
void (*TransitionProgress)(int steps) = nullptr;

namespace {

constexpr int kCell = 16;
constexpr int kCellsAcross = 640 / kCell, kCellsDown = 480 / kCell;
constexpr int kStepsPerShow = 4;  // steps between two presents of the partly revealed screen

RevealOrder ColumnOrder() {
    RevealOrder order{};
    int n = 0;
    for (int x = 0; x < kCell; ++x)
        for (int y = 0; y < kCell; ++y) order[n++] = {static_cast<uint8_t>(x), static_cast<uint8_t>(y)};
    return order;
}

RevealOrder SpiralOrder() {
    RevealOrder order{};
    int n = 0;
    auto put = [&](int x, int y) { order[n++] = {static_cast<uint8_t>(x), static_cast<uint8_t>(y)}; };
    for (int r = 0; r < kCell / 2; ++r) {
        for (int x = r; x <= 15 - r; ++x) put(x, r);
        for (int y = r + 1; y <= 15 - r; ++y) put(15 - r, y);
        for (int x = 14 - r; x >= r; --x) put(x, 15 - r);
        for (int y = 14 - r; y >= r + 1; --y) put(r, y);
    }
    return order;
}

// Two sweeps meeting in the middle: by columns when `columns`, else by rows.
RevealOrder SweepOrder(bool columns) {
    RevealOrder order{};
    for (int k = 0; k < 128; ++k) {
        const int a = k / kCell, b = k % kCell;
        const int x = columns ? a : b, y = columns ? b : a;
        order[2 * k] = {static_cast<uint8_t>(x), static_cast<uint8_t>(y)};
        order[2 * k + 1] = {static_cast<uint8_t>(15 - x), static_cast<uint8_t>(15 - y)};
    }
    return order;
}

RevealOrder RandomOrder() {
    RevealOrder order = ColumnOrder();
    for (int pass = 0; pass < 10; ++pass) {
        for (int i = 0; i < 256; ++i) {
            const int j = shell::Rand(256);
            if (j != i) std::swap(order[i], order[j]);
        }
    }
    return order;
}

// Copies position (px, py) of every cell from the back buffer to the primary surface.
void RevealPosition(uint16_t* primary, int primaryPitch, const uint16_t* back, int backPitch,
                    int px, int py) {
    for (int r = 0; r < kCellsDown; ++r) {
        const int row = kCell * r + py;
        uint16_t* to = primary + row * primaryPitch + px;
        const uint16_t* from = back + row * backPitch + px;
        for (int c = 0; c < kCellsAcross; ++c) to[kCell * c] = from[kCell * c];
    }
}

// The rows of every cell row revealed since the last show, joined where they touch: a reveal
// changes nothing outside them, so the window needs no more (a whole picture for every show
// had been most of the cost of a game's reveals).
void RevealedRows(const bool (&rows)[kCell], std::vector<platform::Rect>& out) {
    out.clear();
    for (int y = 0; y < kCell;) {
        if (!rows[y]) {
            ++y;
            continue;
        }
        int end = y + 1;
        while (end < kCell && rows[end]) ++end;
        for (int r = 0; r < kCellsDown; ++r)
            out.push_back({0, kCell * r + y, kCellsAcross * kCell, kCell * r + end});
        y = end;
    }
}

}  // namespace

void BlitGfxTile(Surface* dst, int16_t x, int16_t y, int16_t width, int16_t height, int16_t sx,
                 int16_t sy) {
    if (!DisplayUsable() || x > 639 || y > 479) return;
    int w = width, h = height;
    if (x + w > 640) w = 640 - x;
    if (y + h > 480) h = 480 - y;
    BlitRect = {sx, sy, sx + w, sy + h};
    Blit(dst, x, y, GfxSheet, kOpaque);
}

void DrawFrameBox(Surface* dst, int16_t style, int16_t x, int16_t y, int16_t width,
                  int16_t height) {
    const int s = kFrameBlockWidth * style;
    auto tile = [&](int tx, int ty, int w, int h, int sx, int sy) {
        BlitGfxTile(dst, static_cast<int16_t>(tx), static_cast<int16_t>(ty),
                    static_cast<int16_t>(w), static_cast<int16_t>(h), static_cast<int16_t>(sx),
                    static_cast<int16_t>(sy));
    };
    const int right = x + width - 8, bottom = y + height - 8;
    tile(x, y, 8, 8, s, 0);
    tile(right, y, 8, 8, s + 8, 0);
    tile(x, bottom, 8, 8, s, 8);
    tile(right, bottom, 8, 8, s + 8, 8);
    for (int o = 8; o < width - 8; o += 16) {
        const int p = std::min(16, width - 8 - o);
        tile(x + o, y, p, 8, s + 16, 0);
        tile(x + o, bottom, p, 8, s + 16, 8);
    }
    for (int o = 8; o < height - 8; o += 16) {
        const int p = std::min(16, height - 8 - o);
        tile(x, y + o, 8, p, s + 32, 0);
        tile(right, y + o, 8, p, s + 40, 0);
    }
}

RevealOrder BuildRevealOrder(uint8_t variant) {
    switch (variant) {
        case 0: return SpiralOrder();
        case 1: return RandomOrder();
        case 2: return SweepOrder(true);
        case 3: return SweepOrder(false);
        default: return ColumnOrder();  // 4 and every number above it
    }
}

void ScreenTransition(uint8_t variant) {
    const RevealOrder order = BuildRevealOrder(variant);
    // A restore during the reveal must not draw into the back buffer being revealed.
    const RedrawProc saved = RedrawHandler;
    RedrawHandler = NoRedraw;
    struct PutBack {
        RedrawProc proc;
        ~PutBack() { RedrawHandler = proc; }
    } putBack{saved};

    // Paced so a reveal takes the same time on any machine; the program itself set no pace.
    const uint64_t start = TransitionStepMicros ? platform::Microseconds() : 0;
    int k = 0;
    // Only while every surface write since the last show was this loop's own do the revealed
    // rows tell what changed; a restore or anything drawn meanwhile shows the whole picture.
    bool rows[kCell] = {};
    bool onlyOwn = PrimarySurface && PrimarySurface->changes.Empty();
    uint64_t ownWrites = 0, writesAtShow = platform::SurfaceWrites();
    std::vector<platform::Rect> revealed;
    while (DisplayUsable()) {
        if (!PrimarySurface || !BackBuffer) break;  // nothing to reveal on
        BlitRect = {0, 0, 640, 480};
        uint16_t* primary = nullptr;
        uint16_t* back = nullptr;
        int32_t primaryPitch = 0, backPitch = 0;
        const uint64_t writesBefore = platform::SurfaceWrites();
        CheckDisplayResult(platform::Lock(*PrimarySurface, BlitRect, &primary, &primaryPitch));
        CheckDisplayResult(platform::Lock(*BackBuffer, BlitRect, &back, &backPitch));
        if (primary && back) {
            const RevealPoint point = order[k];
            if (point.x < kCell && point.y < kCell) {
                RevealPosition(primary, primaryPitch / 2, back, backPitch / 2, point.x, point.y);
                rows[point.y] = true;
            }
            ++k;
        }
        if (primary) CheckDisplayResult(platform::Unlock(*PrimarySurface));
        if (back) CheckDisplayResult(platform::Unlock(*BackBuffer));
        ownWrites += platform::SurfaceWrites() - writesBefore;
        if (primary && back && (k % kStepsPerShow == 0 || k == 256)) {
            if (onlyOwn && platform::SurfaceWrites() - writesAtShow == ownWrites) {
                RevealedRows(rows, revealed);
                ShowPrimaryNow(revealed);
            } else {
                ShowPrimaryNow();
            }
            for (bool& r : rows) r = false;
            onlyOwn = true;
            ownWrites = 0;
            writesAtShow = platform::SurfaceWrites();
            if (TransitionStepMicros)
                platform::WaitUntil(start + static_cast<uint64_t>(k) * TransitionStepMicros);
        }
        if (primary && back && TransitionProgress) TransitionProgress(k);
        if (k >= 256) break;
    }
    shell::LastCommand = 0;
}

void RedrawWithTransition() {
    SuppressFlip = 1;
    RedrawHandler(1);
    SuppressFlip = 0;
    ScreenTransition(static_cast<uint8_t>(shell::Rand(5)));
}

}  // namespace routs
