// Pixel helpers shared by the drawing tests: pictures made from a function, and a surface's
// pixel by its coordinates (rows are padded, so never index by width).
#pragma once

#include <cstdint>
#include <functional>

#include "platform/picture.h"
#include "platform/surface.h"

namespace testsupport {

// A picture whose pixel (x, y) is f(x, y).
inline platform::Picture MakePicture(int w, int h, const std::function<uint16_t(int, int)>& f) {
    platform::Picture p;
    p.width = w;
    p.height = h;
    p.pixels.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.pixels[static_cast<size_t>(y) * w + x] = f(x, y);
    return p;
}

inline uint16_t& At(platform::Surface* s, int x, int y) {
    return s->pixels[static_cast<size_t>(y) * s->pitch + x];
}

}  // namespace testsupport
