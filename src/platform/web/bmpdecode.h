// BMP file images read from memory without any library: the pictures of the picture pack as
// RGB565 pixels on a platform that has no SDL. No browser needed: the native tests compare it
// with the desktop's reader.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/picture.h"

namespace platform::web {

// Decodes an uncompressed BMP (1, 4 or 8 bits with a palette; 16 or 32 bits with or without
// bit fields; 24 bits), rows bottom-up or top-down, old or new headers. On success replaces
// `picture`; on failure (truncated, oversized, compressed, a pixel outside the palette) leaves
// it unchanged. Channels are cut to 5, 6 and 5 bits, so RGB (255, 0, 255) is exactly 0xF81F.
bool DecodeBmpImage(const uint8_t* data, size_t size, Picture& picture);

}  // namespace platform::web
