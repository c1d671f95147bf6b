// A picture's copy into a surface (what a device-context copy did on the original platform).
#include <algorithm>
#include <cstring>

#include "platform/picture.h"

namespace platform {

bool CopyPictureToSurface(Surface& dst, int x, int y, int w, int h, const Picture& src, int sx,
                          int sy) {
    if (dst.lost) return false;  // a lost surface gives no drawing context
    // Clip the rectangle against the picture and the surface together, moving both corners.
    int64_t left = 0, top = 0, right = w, bottom = h;  // offsets within the requested rectangle
    left = std::max<int64_t>({left, -static_cast<int64_t>(sx), -static_cast<int64_t>(x)});
    top = std::max<int64_t>({top, -static_cast<int64_t>(sy), -static_cast<int64_t>(y)});
    right = std::min<int64_t>({right, static_cast<int64_t>(src.width) - sx,
                               static_cast<int64_t>(dst.width) - x});
    bottom = std::min<int64_t>({bottom, static_cast<int64_t>(src.height) - sy,
                                static_cast<int64_t>(dst.height) - y});
    const bool consistent = src.width > 0 && src.height > 0 &&
                            src.pixels.size() >= static_cast<size_t>(src.width) *
                                                     static_cast<size_t>(src.height);
    if (right <= left || bottom <= top || !consistent) return true;
    const size_t count = static_cast<size_t>(right - left);
    NoteSurfaceWrite();
    if (dst.trackChanges)
        dst.changes.Mark(static_cast<int>(x + left), static_cast<int>(y + top),
                         static_cast<int>(x + right), static_cast<int>(y + bottom));
    for (int64_t row = top; row < bottom; ++row) {
        const uint16_t* from = src.pixels.data() +
                               static_cast<size_t>(sy + row) * static_cast<size_t>(src.width) +
                               static_cast<size_t>(sx + left);
        uint16_t* to = dst.pixels.data() +
                       static_cast<size_t>(y + row) * static_cast<size_t>(dst.pitch) +
                       static_cast<size_t>(x + left);
        std::memcpy(to, from, count * sizeof(uint16_t));
    }
    return true;
}

}  // namespace platform
