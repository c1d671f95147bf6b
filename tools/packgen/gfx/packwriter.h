// BMP file images and the picture pack that holds them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "raster.h"

namespace gfx {

// The bytes of a 24-bit uncompressed BMP file (bottom-up rows padded to 4 bytes).
std::vector<uint8_t> EncodeBmp(const Image& img);
// The whole pack: magic, N = P = pictures, directory, each image scrambled with the running key.
std::vector<uint8_t> BuildPicturePack(const std::vector<std::vector<uint8_t>>& bmps);
// Writes bytes to a file; false when it cannot be written completely.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace gfx
