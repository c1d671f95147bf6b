// A minimal PNG encoder: zlib stream of stored blocks, so no compressor is needed.
#include "pngwriter.h"

#include <algorithm>
#include <array>

namespace gfx {

namespace {

// Turns an Image into the bytes of a PNG file held in memory. EncodePng lays the pixels out as
// rows, wraps them in zlib stored blocks closed by an Adler-32 sum, then passes header, data and
// end mark to Chunk in the order the format requires. Chunk frames a body with its big-endian
// length and a CRC from this table-driven routine, which returns the running value uninverted, so
// the caller applies the final XOR.
uint32_t Crc(const uint8_t* data, size_t n, uint32_t crc = 0xFFFFFFFFu) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    for (size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

void PutBE32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>((v >> s) & 0xFF));
}

// The length counts the body alone, while the CRC covers type and body together, which is why the
// two are first joined in typed.
void Chunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& body) {
    PutBE32(out, static_cast<uint32_t>(body.size()));
    std::vector<uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    out.insert(out.end(), typed.begin(), typed.end());
    PutBE32(out, Crc(typed.data(), typed.size()) ^ 0xFFFFFFFFu);
}

}  // namespace

std::vector<uint8_t> EncodePng(const Image& img, bool keyAsAlpha) {
    const int channels = keyAsAlpha ? 4 : 3;
    std::vector<uint8_t> raw;
    raw.reserve(static_cast<size_t>(img.h) * (img.w * channels + 1));
    for (int y = 0; y < img.h; ++y) {
        raw.push_back(0);  // filter: none
        for (int x = 0; x < img.w; ++x) {
            const Rgb c = img.at(x, y);
            const bool clear = keyAsAlpha && c == kKey;
            raw.push_back(clear ? 0 : c.r);
            raw.push_back(clear ? 0 : c.g);
            raw.push_back(clear ? 0 : c.b);
            if (keyAsAlpha) raw.push_back(clear ? 0 : 255);
        }
    }
    std::vector<uint8_t> z = {0x78, 0x01};
    size_t pos = 0;
    // A stored block holds at most 65535 bytes, so 70000 bytes become blocks of 65535 and 4465.
    // Testing at the end still writes one final block when raw is empty.
    do {
        const size_t n = std::min<size_t>(65535, raw.size() - pos);
        const bool last = pos + n == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<uint8_t>(n & 0xFF));
        z.push_back(static_cast<uint8_t>(n >> 8));
        // Deflate repeats the length as its one's complement, low byte first, so a reader can
        // check it.
        z.push_back(static_cast<uint8_t>(~n & 0xFF));
        z.push_back(static_cast<uint8_t>((~n >> 8) & 0xFF));
        z.insert(z.end(), raw.begin() + static_cast<long>(pos), raw.begin() + static_cast<long>(pos + n));
        pos += n;
    } while (pos < raw.size());
    uint32_t a = 1, b = 0;
    for (uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    PutBE32(z, (b << 16) | a);

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    PutBE32(ihdr, static_cast<uint32_t>(img.w));
    PutBE32(ihdr, static_cast<uint32_t>(img.h));
    ihdr.push_back(8);
    // Colour type 6 is RGBA and 2 is RGB; it must agree with the bytes pushed per pixel above.
    ihdr.push_back(keyAsAlpha ? 6 : 2);
    ihdr.push_back(0);
    ihdr.push_back(0);
    ihdr.push_back(0);
    Chunk(out, "IHDR", ihdr);
    Chunk(out, "IDAT", z);
    Chunk(out, "IEND", {});
    return out;
}

}  // namespace gfx
