// BMP encoding and the picture pack layout shared with the game's reader.
#include "packwriter.h"

#include <cstdio>

#include "formats/packformat.h"

namespace gfx {

namespace {

// Serialises images to BMP bytes, joins them into a pack and writes byte buffers to disk.
// Multi-byte numbers go through Put16 and Put32, low byte first, so the output does not depend on
// the host's byte order.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

}  // namespace

std::vector<uint8_t> EncodeBmp(const Image& img) {
    // Rounds up to a multiple of 4: a width of 31 needs 93 bytes and gets 96.
    const uint32_t rowBytes = (static_cast<uint32_t>(img.w) * 3 + 3) & ~3u;
    const uint32_t pixelBytes = rowBytes * static_cast<uint32_t>(img.h);
    const uint32_t headerBytes = 14 + 40;
    std::vector<uint8_t> out;
    out.reserve(headerBytes + pixelBytes);
    out.push_back('B');
    out.push_back('M');
    Put32(out, headerBytes + pixelBytes);
    Put32(out, 0);
    Put32(out, headerBytes);
    Put32(out, 40);  // BITMAPINFOHEADER
    Put32(out, static_cast<uint32_t>(img.w));
    Put32(out, static_cast<uint32_t>(img.h));  // positive: rows stored bottom-up
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0);  // BI_RGB
    Put32(out, pixelBytes);
    Put32(out, 2835);  // 72 dpi
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    for (int y = img.h - 1; y >= 0; --y) {
        for (int x = 0; x < img.w; ++x) {
            // BMP stores each pixel as blue, green, red.
            const Rgb& c = img.at(x, y);
            out.push_back(c.b);
            out.push_back(c.g);
            out.push_back(c.r);
        }
        for (uint32_t pad = static_cast<uint32_t>(img.w) * 3; pad < rowBytes; ++pad) out.push_back(0);
    }
    return out;
}

std::vector<uint8_t> BuildPicturePack(const std::vector<std::vector<uint8_t>>& bmps) {
    std::vector<uint8_t> out(formats::kPicturePackMagic, formats::kPicturePackMagic + 8);
    const uint32_t count = static_cast<uint32_t>(bmps.size());
    Put32(out, count);
    Put32(out, count);
    // The header is 8 magic bytes plus two 4-byte counts, and each directory entry takes 12 bytes.
    // With seven pictures the first image therefore starts at 16 + 84 = 100.
    uint32_t position = 16 + 12 * count;
    for (const auto& bmp : bmps) {
        Put32(out, position);
        Put32(out, static_cast<uint32_t>(bmp.size()));
        Put32(out, 0);
        position += static_cast<uint32_t>(bmp.size());
    }
    for (const auto& bmp : bmps) {
        // The key restarts for each picture and wraps from 255 to 0, so any picture can be decoded
        // alone by subtracting the same sequence.
        uint8_t key = formats::kPictureScrambleStart;
        for (uint8_t b : bmp) out.push_back(static_cast<uint8_t>(b + key++));
    }
    return out;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const size_t written = std::fwrite(bytes.data(), 1, bytes.size(), f);
    // Closing flushes buffered data, so a full disk may only show up here; the file is closed even
    // after a short write.
    const bool closed = std::fclose(f) == 0;
    return written == bytes.size() && closed;
}

}  // namespace gfx
