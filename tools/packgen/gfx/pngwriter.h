// PNG files for reviewing the pictures and for the desktop icon (stored, uncompressed deflate).
#pragma once

#include <cstdint>
#include <vector>

#include "raster.h"

namespace gfx {

// The bytes of an 8-bit RGB PNG; with keyAsAlpha the colour key becomes fully transparent
// (RGBA output), which suits icons.
std::vector<uint8_t> EncodePng(const Image& img, bool keyAsAlpha = false);

}  // namespace gfx
