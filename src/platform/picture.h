// Decoded pictures: BMP file images read from memory, held as RGB565 pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/surface.h"

namespace platform {

// A picture holder; empty until a BMP was decoded into it.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint16_t> pixels;  // width * height, rows top to bottom
    bool Empty() const { return pixels.empty(); }
};

// Decodes a BMP file image; on success replaces `picture`, on failure leaves it unchanged.
// RGB (255, 0, 255) becomes exactly the RGB565 colour key 0xF81F.
bool DecodeBmp(const uint8_t* data, size_t size, Picture& picture);

// Copies the w x h rectangle at (sx, sy) of the picture to (x, y) of the surface, clipped to
// both. False (nothing copied) when the surface gives no drawing context (it is lost).
bool CopyPictureToSurface(Surface& dst, int x, int y, int w, int h, const Picture& src, int sx,
                          int sy);

}  // namespace platform
