// What changed in a picture and where the picture goes in a window: a coarse map of changed
// tiles, the scaled picture's place on an output, and window-to-picture pointer mapping.
// No SDL here: every presentation backend shares it.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

struct Rect {
    int32_t left, top, right, bottom;  // right and bottom exclusive
};

// The changed parts of a width x height picture, kept as 16 x 16 tiles. Marking is a few
// bit operations, so every blit and lock can afford it.
class ChangeMap {
public:
    static constexpr int kTile = 16;

    // Sizes the map for a picture (everything unchanged).
    void Reset(int width, int height);
    // Marks the rectangle changed, clipped to the picture; empty rectangles mark nothing.
    void Mark(int left, int top, int right, int bottom);
    void MarkAll();
    // Adds everything `other` marks (same picture size).
    void Add(const ChangeMap& other);
    void Clear();
    bool Empty() const { return !any_; }
    // Unmarks every tile in which the two pictures (this map's size, pitches in pixels) hold
    // the same pixels: a screen that redraws what it showed already changed nothing.
    void DropEqualTiles(const uint16_t* a, int pitchA, const uint16_t* b, int pitchB);
    // The marked area as rectangles in picture pixels, clipped to the picture: runs of tiles
    // in a tile row, joined with the rows below while they have the same run.
    void Rects(std::vector<Rect>& out) const;

private:
    int width_ = 0, height_ = 0, tilesX_ = 0, tilesY_ = 0, words_ = 0;
    std::vector<uint64_t> bits_;  // tilesY_ rows of words_ words
    bool any_ = false;
};

// Where a 640 x 480 picture goes on an output of width x height pixels.
struct Layout {
    int x = 0, y = 0, w = 0, h = 0;  // the picture's rectangle on the output
    int prescale = 1;                // the whole multiple within the scale (at least 1)
    bool whole = true;               // w and h are whole multiples: pixels copied as blocks
};

// The largest whole multiple that fits when it covers at least 4/5 of the largest 4:3 size
// (or `wholeOnly`); otherwise the largest 4:3 size, centred. Outputs smaller than one picture
// get the largest 4:3 size as well.
Layout ComputeLayout(int outputWidth, int outputHeight, bool wholeOnly);

// The whole multiple of the picture for the window mode: the largest whose picture and the
// window manager's frame around it (frameWidth, frameHeight: both sides together) fit the
// display's usable area whole; 1 at least.
int WindowedScale(int usableWidth, int usableHeight, int frameWidth, int frameHeight);

// A window position to picture coordinates, clamped to the picture.
void OutputToPicture(const Layout& layout, int ox, int oy, int& x, int& y);

// Per-axis sampling of a picture side of `source` pixels onto `target` output pixels by the
// area each output pixel covers: as if enlarged by a large whole multiple and then smoothly
// scaled down. Every picture pixel stays a solid block, only the one output pixel where two
// meet blends them (crisp, no shimmer); whole multiples copy pixels exactly.
struct AxisSampling {
    std::vector<int32_t> first, second;  // per output pixel: the two picture pixels it blends
    std::vector<uint16_t> weight;        // per output pixel: share of `second`, 0..256
    std::vector<int32_t> lowest, highest;  // per picture pixel: output pixels it reaches
    bool identity = false;               // one output pixel per picture pixel
    int repeat = 0;                      // a whole multiple: output pixels per picture pixel
    void Build(int source, int target);
};

// One RGB565 pixel as XRGB8888 (X zero), 5 and 6 bit channels widened as usual
// (v << 3 | v >> 2, v << 2 | v >> 4).
constexpr uint32_t XrgbFromRgb565(uint32_t p) {
    const uint32_t r = p >> 11 & 31, g = (p >> 5) & 63, b = p & 31;
    return (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
}

// A row of RGB565 pixels to XRGB8888, in a loop the compiler vectorises.
void ConvertRgb565Row(const uint16_t* from, uint32_t* to, int count);

// Writes output rows [y0, y1) and columns [x0, x1) (relative to the layout's rectangle) of the
// scaled picture `source` (640 x 480 XRGB8888, pitch 640) into `target` (pitch in pixels).
void ScaleArea(const uint32_t* source, const AxisSampling& horizontal,
               const AxisSampling& vertical, int x0, int x1, int y0, int y1, uint32_t* target,
               int targetPitch);

}  // namespace platform
