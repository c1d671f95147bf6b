// The pond surface shared by the playing field and the title picture.
#pragma once

#include <cstdint>

#include "raster.h"

namespace gfx {

// Deep teal water with soft caustic ripples and a few glints; `calm` 0..1 lowers the
// ripples (the field is calmer than the title so pads and sprites stand out).
Image WaterSurface(int w, int h, uint32_t seed, float calm);
// A tuft of reeds rooted at (x, y) growing up to `height`, leaning by `lean` (-1..1).
void DrawReedTuft(Layer& l, float x, float y, float height, float lean, uint32_t seed);

}  // namespace gfx
