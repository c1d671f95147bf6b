// The change map, the picture's layout on an output, and the converting, scaling copy that
// every presentation backend uses for the parts of a frame that changed.
#include "platform/dirty.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// Tracks which tiles of a picture changed, places the 640x480 picture on an output, and scales the
// changed parts. A ChangeMap keeps one bit per tile: Mark and Add set bits, DropEqualTiles clears
// those whose pixels match after all, and Rects turns the rest into rectangles. ComputeLayout
// picks size and position, and OutputToPicture maps output points back through it.
// AxisSampling::Build must fill a table for each axis before ScaleArea blends converted XRGB rows
// through them.
constexpr int kPictureWidth = 640, kPictureHeight = 480;

// A weighted mix of two XRGB8888 pixels, `w` of 256 parts b; red and blue share one multiply.
inline uint32_t Mix(uint32_t a, uint32_t b, uint32_t w) {
    // The weights sum to 256, so w = 0 gives exactly a and w = 256 exactly b, and the largest
    // red-blue sum, 0xFF00FF * 256, still fits 32 bits. The top byte comes out as 0.
    const uint32_t v = 256 - w;
    const uint32_t rb = (((a & 0xFF00FFu) * v + (b & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
    const uint32_t g = (((a & 0xFF00u) * v + (b & 0xFF00u) * w) >> 8) & 0xFF00u;
    return rb | g;
}

}  // namespace

// ---- ChangeMap ----

void ChangeMap::Reset(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    // Rounded up, so a partial tile at the right or bottom edge has its own bit.
    tilesX_ = (width_ + kTile - 1) / kTile;
    tilesY_ = (height_ + kTile - 1) / kTile;
    // Each tile row starts on a fresh 64-bit word: 65 tiles take two words, and the spare bits
    // stay 0.
    words_ = (tilesX_ + 63) / 64;
    bits_.assign(static_cast<size_t>(words_) * static_cast<size_t>(tilesY_), 0);
    any_ = false;
}

// Marks every tile the rectangle touches; right and bottom are exclusive. Parts outside the
// picture are clipped away, and an empty rectangle marks nothing.
void ChangeMap::Mark(int left, int top, int right, int bottom) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, width_);
    bottom = std::min(bottom, height_);
    if (left >= right || top >= bottom) return;
    const int tx0 = left / kTile, tx1 = (right - 1) / kTile;
    const int ty0 = top / kTile, ty1 = (bottom - 1) / kTile;
    for (int ty = ty0; ty <= ty1; ++ty) {
        uint64_t* row = bits_.data() + static_cast<size_t>(ty) * words_;
        for (int w = tx0 / 64; w <= tx1 / 64; ++w) {
            const int from = std::max(tx0 - w * 64, 0), to = std::min(tx1 - w * 64, 63);
            // Sets bits from..to of this word: from = 2, to = 4 gives 11111 without 11, so 11100
            // in binary. Bit 63 is a case of its own because shifting a 64-bit value by 64 is
            // undefined.
            const uint64_t upTo = to == 63 ? ~uint64_t{0} : (uint64_t{1} << (to + 1)) - 1;
            row[w] |= upTo & ~((uint64_t{1} << from) - 1);
        }
    }
    any_ = true;
}

void ChangeMap::MarkAll() { Mark(0, 0, width_, height_); }

void ChangeMap::Add(const ChangeMap& other) {
    if (!other.any_) return;
    if (other.bits_.size() != bits_.size()) {
        MarkAll();  // not the same picture: assume everything changed
        return;
    }
    for (size_t i = 0; i < bits_.size(); ++i) bits_[i] |= other.bits_[i];
    any_ = true;
}

void ChangeMap::Clear() {
    if (!any_) return;
    std::fill(bits_.begin(), bits_.end(), 0);
    any_ = false;
}

// Unmarks the marked tiles whose pixels are the same in a and b; unmarked tiles are not compared.
// Both pitches count pixels, not bytes, and both pictures must cover the map's whole size.
void ChangeMap::DropEqualTiles(const uint16_t* a, int pitchA, const uint16_t* b, int pitchB) {
    if (!any_) return;
    bool left = false;
    for (int ty = 0; ty < tilesY_; ++ty) {
        uint64_t* row = bits_.data() + static_cast<size_t>(ty) * words_;
        const int top = ty * kTile, bottom = std::min(top + kTile, height_);
        for (int w = 0; w < words_; ++w) {
            uint64_t bits = row[w];
            while (bits != 0) {
                const int bit = __builtin_ctzll(bits);
                // Removes the lowest set bit from the local copy, so clearing bits in row[w] below
                // does not disturb the walk.
                bits &= bits - 1;
                const int x = (w * 64 + bit) * kTile;
                // The last column may be narrower than a tile; comparing its full width would run
                // past the picture's edge.
                const size_t bytes = static_cast<size_t>(std::min(kTile, width_ - x)) * sizeof(uint16_t);
                bool same = true;
                for (int y = top; y < bottom && same; ++y)
                    same = std::memcmp(a + static_cast<size_t>(y) * pitchA + x,
                                       b + static_cast<size_t>(y) * pitchB + x, bytes) == 0;
                if (same) row[w] &= ~(uint64_t{1} << bit);
            }
            left = left || row[w] != 0;
        }
    }
    // Recomputed from what is left, so a map whose tiles all proved equal counts as empty again.
    any_ = left;
}

// Joins marked tiles into runs across, then extends a run downwards while the next tile row has
// one with the same left and right. Tiles 3-5 marked in two successive rows give one rectangle;
// 3-5 above 3-6 gives two. The rectangles never overlap.
void ChangeMap::Rects(std::vector<Rect>& out) const {
    out.clear();
    if (!any_) return;
    // Indices into out, not pointers, since push_back may move its elements.
    std::vector<size_t> open, next;  // rectangles reaching the previous / this tile row
    for (int ty = 0; ty < tilesY_; ++ty) {
        const uint64_t* row = bits_.data() + static_cast<size_t>(ty) * words_;
        next.clear();
        int tx = 0;
        while (tx < tilesX_) {
            if (row[tx / 64] == 0) {
                // Skips to the next word; tx may pass tilesX_ here, which ends the loop.
                tx = (tx / 64 + 1) * 64;
                continue;
            }
            if (!(row[tx / 64] >> (tx % 64) & 1)) {
                ++tx;
                continue;
            }
            int end = tx;
            while (end < tilesX_ && (row[end / 64] >> (end % 64) & 1)) ++end;
            const Rect run{tx * kTile, ty * kTile, std::min(end * kTile, width_),
                           std::min((ty + 1) * kTile, height_)};
            bool joined = false;
            for (const size_t i : open) {
                if (out[i].left == run.left && out[i].right == run.right) {
                    out[i].bottom = run.bottom;
                    next.push_back(i);
                    joined = true;
                    break;
                }
            }
            if (!joined) {
                next.push_back(out.size());
                out.push_back(run);
            }
            tx = end;
        }
        open.swap(next);
    }
}

// ---- Layout ----

Layout ComputeLayout(int outputWidth, int outputHeight, bool wholeOnly) {
    Layout layout;
    const int width = std::max(outputWidth, 1), height = std::max(outputHeight, 1);
    // The largest 4:3 rectangle that fits (in 64 bits: the page passes huge viewports).
    int64_t fitW = width, fitH = int64_t{width} * 3 / 4;
    if (fitH > height) {
        fitH = height;
        fitW = int64_t{height} * 4 / 3;
    }
    fitW = std::max<int64_t>(fitW, 1);
    fitH = std::max<int64_t>(fitH, 1);
    const int whole = std::min(width / kPictureWidth, height / kPictureHeight);
    // A whole multiple gives evenly sized pixels, and is taken when it reaches at least 4/5 of the
    // fitted height. 1920x1080 fits 1440x1080, and 2x has 960 * 5 >= 1080 * 4, so the picture is
    // 1280x960 at (320, 60). 1366x768 allows only 1x, 480 * 5 < 768 * 4, so it fills 1024x768
    // unless wholeOnly is set.
    if (whole >= 1 && (wholeOnly || int64_t{whole} * kPictureHeight * 5 >= fitH * 4)) {
        layout.w = whole * kPictureWidth;
        layout.h = whole * kPictureHeight;
        layout.prescale = whole;
        layout.whole = true;
    } else {
        layout.w = static_cast<int>(fitW);
        layout.h = static_cast<int>(fitH);
        // Stays at 1 even when the output is smaller than the picture.
        layout.prescale = std::max(whole, 1);
        layout.whole = false;
    }
    layout.x = (width - layout.w) / 2;
    layout.y = (height - layout.h) / 2;
    return layout;
}

int WindowedScale(int usableWidth, int usableHeight, int frameWidth, int frameHeight) {
    const int64_t w = int64_t{usableWidth} - std::max(frameWidth, 0);
    const int64_t h = int64_t{usableHeight} - std::max(frameHeight, 0);
    // Never below 1, even when a 640x480 window does not fit. A usable 1920x1040 with a frame 30
    // high gives min(3, 1010 / 480) = 2.
    return static_cast<int>(std::max<int64_t>(std::min(w / kPictureWidth, h / kPictureHeight), 1));
}

void OutputToPicture(const Layout& layout, int ox, int oy, int& x, int& y) {
    const int64_t w = std::max(layout.w, 1), h = std::max(layout.h, 1);
    const int64_t dx = static_cast<int64_t>(ox) - layout.x, dy = static_cast<int64_t>(oy) - layout.y;
    // Points in the borders clamp to the nearest picture edge. With layout.x = 320 and w = 1280,
    // ox = 1000 gives 680 * 640 / 1280 = 340.
    const int64_t px = dx < 0 ? 0 : dx * kPictureWidth / w;
    const int64_t py = dy < 0 ? 0 : dy * kPictureHeight / h;
    x = static_cast<int>(std::min<int64_t>(px, kPictureWidth - 1));
    y = static_cast<int>(std::min<int64_t>(py, kPictureHeight - 1));
}

// ---- Sampling, conversion, scaling ----

void AxisSampling::Build(int source, int target) {
    source = std::max(source, 1);
    target = std::max(target, 1);
    first.assign(static_cast<size_t>(target), 0);
    second.assign(static_cast<size_t>(target), 0);
    weight.assign(static_cast<size_t>(target), 0);
    // Start as an empty range, lowest above highest, which remains for a picture pixel that no
    // output pixel samples.
    lowest.assign(static_cast<size_t>(source), target);
    highest.assign(static_cast<size_t>(source), -1);
    for (int d = 0; d < target; ++d) {
        // Output pixel d covers [d, d + 1) * source / target of the picture, in units of
        // 1 / target picture pixels: [d * source, (d + 1) * source).
        const int64_t begin = static_cast<int64_t>(d) * source;
        const int64_t end = begin + source;
        const auto s0 = static_cast<int32_t>(begin / target);
        const int64_t edge = static_cast<int64_t>(s0 + 1) * target;
        int32_t s1 = s0;
        uint16_t w = 0;
        if (end > edge && s0 + 1 < source) {
            s1 = s0 + 1;
            // The share of the output pixel beyond the edge (a smaller window reaches further:
            // the rest of what it covers counts for the second pixel).
            w = static_cast<uint16_t>(std::min<int64_t>((end - edge) * 256 / source, 256));
            // A share that rounds to nothing drops the second pixel, so weight 0 means one source
            // pixel is enough.
            if (w == 0) s1 = s0;
        }
        first[static_cast<size_t>(d)] = s0;
        second[static_cast<size_t>(d)] = s1;
        weight[static_cast<size_t>(d)] = w;
        for (const int32_t s : {s0, s1}) {
            lowest[static_cast<size_t>(s)] = std::min(lowest[static_cast<size_t>(s)], d);
            highest[static_cast<size_t>(s)] = std::max(highest[static_cast<size_t>(s)], d);
        }
    }
    identity = source == target;
    // 0 means the target is no whole multiple, so the scaler has to use the tables.
    repeat = target % source == 0 ? target / source : 0;
}

void ConvertRgb565Row(const uint16_t* from, uint32_t* to, int count) {
    for (int i = 0; i < count; ++i) to[i] = XrgbFromRgb565(from[i]);
}

namespace {

// Shared between calls, so two ScaleArea calls must not run at the same time.
std::vector<uint32_t> scaledRows[2];  // picture rows scaled across, for rows that blend two
int scaledRowOf[2] = {-1, -1};        // the picture row each holds (-1: none)

// Output columns [x0, x1) of picture row `row` scaled across into out.
void ScaleRow(const uint32_t* row, const AxisSampling& horizontal, int x0, int x1, uint32_t* out) {
    if (horizontal.identity) {
        std::memcpy(out + x0, row + x0, static_cast<size_t>(x1 - x0) * sizeof(uint32_t));
        return;
    }
    // Whole multiples repeat each pixel: no table to look up per output pixel (at 2x full
    // screen the look-ups had been a fifth of a game's cost).
    if (horizontal.repeat == 2) {
        int dx = x0;
        // An odd x0 starts on the second half of a pair: x0 = 3 writes row[1] alone, and pairs go
        // on from 4.
        if (dx & 1) out[dx] = row[dx >> 1], ++dx;
        for (; dx + 1 < x1; dx += 2) out[dx] = out[dx + 1] = row[dx >> 1];
        if (dx < x1) out[dx] = row[dx >> 1];
        return;
    }
    if (horizontal.repeat > 2) {
        const int n = horizontal.repeat;
        for (int dx = x0; dx < x1;) {
            const uint32_t p = row[dx / n];
            // The first and last groups may be cut by x0 and x1: with n = 3 and x0 = 4, row[1]
            // fills only columns 4 and 5.
            const int end = std::min(x1, (dx / n + 1) * n);
            while (dx < end) out[dx++] = p;
        }
        return;
    }
    const int32_t* firstX = horizontal.first.data();
    const int32_t* secondX = horizontal.second.data();
    const uint16_t* weightX = horizontal.weight.data();
    for (int dx = x0; dx < x1; ++dx) {
        const uint32_t a = row[firstX[dx]];
        out[dx] = weightX[dx] == 0 ? a : Mix(a, row[secondX[dx]], weightX[dx]);
    }
}

// Picture row `row` scaled across, from the two rows kept or made now.
const uint32_t* ScaledRow(const uint32_t* source, int row, const AxisSampling& horizontal, int x0,
                          int x1, int keep) {
    for (int i = 0; i < 2; ++i)
        if (scaledRowOf[i] == row) return scaledRows[i].data();
    // `keep` names the slot that must survive because the caller still reads it; with -1, slot 0
    // is overwritten.
    const int slot = keep == 0 ? 1 : 0;
    std::vector<uint32_t>& buffer = scaledRows[slot];
    // Sized for the full output width, because columns are stored at their absolute positions.
    if (buffer.size() < horizontal.first.size()) buffer.resize(horizontal.first.size());
    ScaleRow(source + static_cast<size_t>(row) * kPictureWidth, horizontal, x0, x1, buffer.data());
    scaledRowOf[slot] = row;
    return buffer.data();
}

}  // namespace

// Fills output columns [x0, x1) of rows [y0, y1). `target` points at the output's top left corner,
// not the area's, and targetPitch counts pixels.
void ScaleArea(const uint32_t* source, const AxisSampling& horizontal,
               const AxisSampling& vertical, int x0, int x1, int y0, int y1, uint32_t* target,
               int targetPitch) {
    // The kept rows hold only this call's columns.
    scaledRowOf[0] = scaledRowOf[1] = -1;
    for (int dy = y0; dy < y1; ++dy) {
        const size_t v = static_cast<size_t>(dy);
        uint32_t* out = target + v * static_cast<size_t>(targetPitch);
        // Rows made from the same picture rows with the same weight are equal: copy the last.
        if (dy > y0 && vertical.first[v] == vertical.first[v - 1] &&
            vertical.second[v] == vertical.second[v - 1] && vertical.weight[v] == vertical.weight[v - 1]) {
            std::memcpy(out + x0, out - targetPitch + x0, static_cast<size_t>(x1 - x0) * sizeof(uint32_t));
            continue;
        }
        const int rowA = vertical.first[v], rowB = vertical.second[v];
        const uint32_t wy = vertical.weight[v];
        // A row taken from a single picture row is scaled straight into the target, bypassing the
        // kept rows.
        if (wy == 0) {
            ScaleRow(source + static_cast<size_t>(rowA) * kPictureWidth, horizontal, x0, x1, out);
            continue;
        }
        const uint32_t* top = ScaledRow(source, rowA, horizontal, x0, x1, -1);
        // Finds where rowA lies so that making rowB cannot overwrite it. When enlarging, the rowB
        // of one blend is often the rowA of the next, and is then not scaled again.
        const int keep = scaledRowOf[0] == rowA ? 0 : 1;
        const uint32_t* bottom = ScaledRow(source, rowB, horizontal, x0, x1, keep);
        for (int dx = x0; dx < x1; ++dx) out[dx] = Mix(top[dx], bottom[dx], wy);
    }
}

}  // namespace platform
