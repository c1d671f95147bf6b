// BMP file images decoded from memory with SDL's reader and held as RGB565 pixels.
#include "platform/picture.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

namespace platform {

namespace {

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

uint32_t ReadU32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Most pixels a picture may have: far above the game's 640 x 480 pictures, far below what a
// damaged size field can claim.
constexpr int64_t kMaxPicturePixels = 16 << 20;

// Refuses a BMP whose header claims a picture the data cannot hold, before the reader
// allocates for it (a few damaged bytes used to make it ask for gigabytes).
bool PlausibleBmp(const uint8_t* data, size_t size) {
    if (size < 26 || data[0] != 'B' || data[1] != 'M') return false;
    const uint32_t pixelOffset = ReadU32(data + 10);
    const uint32_t infoSize = ReadU32(data + 14);
    int64_t width = 0, height = 0;
    uint32_t bits = 0, compression = 0;
    if (infoSize == 12) {  // the old core header
        width = ReadU16(data + 18);
        height = ReadU16(data + 20);
        bits = ReadU16(data + 24);
    } else {
        if (infoSize < 40 || size < 34) return false;
        width = static_cast<int32_t>(ReadU32(data + 18));
        height = static_cast<int32_t>(ReadU32(data + 22));
        bits = ReadU16(data + 28);
        compression = ReadU32(data + 30);
    }
    if (height < 0) height = -height;  // top-down rows
    if (width <= 0 || height <= 0 || width * height > kMaxPicturePixels) return false;
    const bool runLength = compression == 1 || compression == 2;
    if (runLength) return true;  // packed rows: only the pixel cap applies
    const int64_t rowBytes = (width * bits + 31) / 32 * 4;
    return static_cast<int64_t>(pixelOffset) + rowBytes * height <= static_cast<int64_t>(size);
}

}  // namespace

bool DecodeBmp(const uint8_t* data, size_t size, Picture& picture) {
    if (!data || size == 0 || size > static_cast<size_t>(std::numeric_limits<int>::max()))
        return false;
    if (!PlausibleBmp(data, size)) return false;
    SDL_RWops* stream = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (!stream) return false;
    SurfacePtr decoded(SDL_LoadBMP_RW(stream, 1));  // 1: the reader closes the stream
    if (!decoded) return false;
    // 565 conversion maps (255, 0, 255) to exactly 0xF81F, the colour key of the sheets.
    SurfacePtr converted(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_RGB565, 0));
    if (!converted || converted->w <= 0 || converted->h <= 0) return false;
    if (SDL_LockSurface(converted.get()) != 0) return false;

    Picture result;
    result.width = converted->w;
    result.height = converted->h;
    result.pixels.resize(static_cast<size_t>(result.width) * static_cast<size_t>(result.height));
    const auto* base = static_cast<const uint8_t*>(converted->pixels);
    for (int row = 0; row < result.height; ++row) {
        // SDL pads rows: step by its pitch, never by width * 2.
        std::memcpy(result.pixels.data() + static_cast<size_t>(row) * result.width,
                    base + static_cast<size_t>(row) * static_cast<size_t>(converted->pitch),
                    static_cast<size_t>(result.width) * sizeof(uint16_t));
    }
    SDL_UnlockSurface(converted.get());
    picture = std::move(result);
    return true;
}

}  // namespace platform
