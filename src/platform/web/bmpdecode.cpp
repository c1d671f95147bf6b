// Our own BMP reader. Every offset and length comes from the file, so each is checked against
// the data before it is used.
#include "platform/web/bmpdecode.h"

#include <utility>
#include <vector>

namespace platform::web {

namespace {

// Most pixels a picture may have: far above the game's 640 x 480 pictures, far below what a
// damaged size field can claim.
constexpr int64_t kMaxPicturePixels = 16 << 20;

constexpr uint32_t kRgb = 0, kBitFields = 3;

// Little-endian and byte by byte, so the offset needs no alignment. The top byte is widened to
// unsigned first, since shifting it as an int could reach the sign bit.
uint32_t ReadU32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint16_t Rgb565(uint32_t r, uint32_t g, uint32_t b) {
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// One channel of a bit-field pixel.
struct Field {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
};

// Finds the lowest set bit and the run of ones above it: 0x7C00 gives shift 10 and 5 bits. An
// empty mask must return early, because the first loop would find no set bit to stop at.
Field MakeField(uint32_t mask) {
    Field f;
    f.mask = mask;
    if (mask == 0) return f;
    while (((mask >> f.shift) & 1u) == 0) ++f.shift;
    while (f.shift + f.bits < 32 && ((mask >> (f.shift + f.bits)) & 1u) != 0) ++f.bits;
    return f;
}

// The channel as 8 bits: shorter fields are scaled to 0..255 and rounded down, as the
// desktop's reader does, so a 5-bit green gives the same 6 bits on both.
uint32_t Channel(uint32_t pixel, const Field& f) {
    // A channel without a mask reads as 0; going on would divide by zero below.
    if (f.bits == 0) return 0;
    const uint32_t v = (pixel & f.mask) >> f.shift;
    if (f.bits >= 8) return v >> (f.bits - 8);
    // A 5-bit value of 16 becomes 16 * 255 / 31 = 131.
    return v * 255u / ((1u << f.bits) - 1u);
}

}  // namespace

bool DecodeBmpImage(const uint8_t* data, size_t size, Picture& picture) {
    // 26 bytes reach just past the bit count of the short header, so both header sizes can be read
    // up to the next check.
    if (!data || size < 26 || data[0] != 'B' || data[1] != 'M') return false;
    const uint32_t pixelOffset = ReadU32(data + 10);
    const uint32_t infoSize = ReadU32(data + 14);
    int64_t width = 0, height = 0;
    uint32_t bits = 0, compression = kRgb, coloursUsed = 0;
    size_t paletteEntry = 4;
    if (infoSize == 12) {  // the old core header
        width = ReadU16(data + 18);
        height = ReadU16(data + 20);
        bits = ReadU16(data + 24);
        paletteEntry = 3;
    } else {
        if (infoSize < 40 || size < 54) return false;
        width = static_cast<int32_t>(ReadU32(data + 18));
        height = static_cast<int32_t>(ReadU32(data + 22));
        bits = ReadU16(data + 28);
        compression = ReadU32(data + 30);
        coloursUsed = ReadU32(data + 46);
    }
    const bool topDown = height < 0;
    // Height is held in 64 bits, so even the lowest 32-bit value can be negated, and the product
    // below cannot overflow.
    if (topDown) height = -height;
    if (width <= 0 || height <= 0 || width * height > kMaxPicturePixels) return false;
    if (compression != kRgb && compression != kBitFields) return false;
    if (compression == kBitFields && bits != 16 && bits != 32) return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;

    // Bit fields follow a 40-byte header, or sit inside a longer one.
    Field red = MakeField(0x00FF0000u), green = MakeField(0x0000FF00u), blue = MakeField(0x000000FFu);
    // Without masks in the file, 16-bit pixels are read as 5 bits a channel with the top bit
    // ignored.
    if (bits == 16) {
        red = MakeField(0x7C00u);
        green = MakeField(0x03E0u);
        blue = MakeField(0x001Fu);
    }
    size_t afterHeader = 14 + static_cast<size_t>(infoSize);
    if (infoSize > 0x10000u) return false;
    if (compression == kBitFields) {
        const size_t at = 54;
        if (size < at + 12) return false;
        red = MakeField(ReadU32(data + at));
        green = MakeField(ReadU32(data + at + 4));
        blue = MakeField(ReadU32(data + at + 8));
        if (infoSize == 40) afterHeader += 12;
    }

    std::vector<uint16_t> palette;
    if (bits <= 8) {
        const size_t most = size_t{1} << bits;
        // A colour count of zero, or one above what the bit depth can index, means the full table:
        // 256 entries at 8 bits.
        const size_t count = coloursUsed == 0 || coloursUsed > most ? most : coloursUsed;
        // The first test must come first: the unsigned subtraction would wrap if the header ran
        // past the data.
        if (afterHeader > size || (size - afterHeader) / paletteEntry < count) return false;
        palette.resize(count);
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* e = data + afterHeader + i * paletteEntry;
            palette[i] = Rgb565(e[2], e[1], e[0]);
        }
    }

    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes and are stored
    // in 16.
    const int64_t rowBytes = (width * bits + 31) / 32 * 4;
    if (static_cast<int64_t>(pixelOffset) + rowBytes * height > static_cast<int64_t>(size))
        return false;

    // Decoded into a local, since a bad palette index can still end the loop halfway, after pixels
    // have been written.
    Picture result;
    result.width = static_cast<int>(width);
    result.height = static_cast<int>(height);
    result.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int64_t row = 0; row < height; ++row) {
        const uint8_t* src = data + pixelOffset + row * rowBytes;
        // In a bottom-up file the first stored row is the lowest one, so it goes to the last row
        // of the result.
        const int64_t y = topDown ? row : height - 1 - row;
        uint16_t* dst = result.pixels.data() + static_cast<size_t>(y * width);
        for (int64_t x = 0; x < width; ++x) {
            uint16_t colour = 0;
            if (bits <= 8) {
                const int64_t bit = x * bits;
                // The leftmost pixel sits in the highest bits of a byte. At 4 bits, x = 3 starts
                // at bit 12: byte 1, shift 0, the low half.
                const unsigned shift = static_cast<unsigned>(8 - bits - bit % 8);
                const size_t index = (src[bit / 8] >> shift) & ((1u << bits) - 1u);
                // The palette may hold fewer colours than the bit depth can index.
                if (index >= palette.size()) return false;
                colour = palette[index];
            } else if (bits == 24) {
                const uint8_t* p = src + x * 3;
                colour = Rgb565(p[2], p[1], p[0]);
            } else {
                const uint32_t pixel = bits == 16 ? ReadU16(src + x * 2) : ReadU32(src + x * 4);
                colour = Rgb565(Channel(pixel, red), Channel(pixel, green), Channel(pixel, blue));
            }
            dst[x] = colour;
        }
    }
    picture = std::move(result);
    return true;
}

}  // namespace platform::web
