// Screenshots of the X screen the game runs on, read as 8-bit RGB, and the colour tests the
// end-to-end tools share. The screen is 640 x 480 and the window sits at (0, 0), so screen
// pixels are game pixels.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

struct Rgb {
    int r, g, b;
};

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> data;  // RGB, row by row

    bool Valid() const { return width > 0 && height > 0; }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    Rgb At(int x, int y) const {
        if (!Inside(x, y)) return {-1, -1, -1};
        const uint8_t* p = &data[(static_cast<size_t>(y) * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
    // Whether the rectangle holds the same pixels in both pictures.
    bool SameRect(const Image& other, int x0, int y0, int w, int h) const {
        if (width != other.width || height != other.height) return false;
        for (int y = y0; y < y0 + h; ++y) {
            if (y < 0 || y >= height) continue;
            for (int x = x0; x < x0 + w; ++x) {
                if (!Inside(x, y)) continue;
                const size_t i = (static_cast<size_t>(y) * width + x) * 3;
                if (std::memcmp(&data[i], &other.data[i], 3) != 0) return false;
            }
        }
        return true;
    }
};

// Reads a binary PPM (P6, maxval 255) from a stream.
inline bool ReadPpm(std::FILE* in, Image& img) {
    char magic[3] = {};
    if (std::fscanf(in, "%2s", magic) != 1 || std::strcmp(magic, "P6") != 0) return false;
    int w = 0, h = 0, maxval = 0;
    // Comments are not written by ImageMagick for screenshots; plain numbers follow.
    if (std::fscanf(in, "%d %d %d", &w, &h, &maxval) != 3 || maxval != 255) return false;
    std::fgetc(in);  // the single white-space byte after the header
    img.width = w;
    img.height = h;
    img.data.assign(static_cast<size_t>(w) * h * 3, 0);
    return std::fread(img.data.data(), 1, img.data.size(), in) == img.data.size();
}

inline bool LoadPpm(const std::string& path, Image& img) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    const bool ok = ReadPpm(f, img);
    std::fclose(f);
    return ok;
}

// One screenshot of the whole X screen (ImageMagick's import, 8 bits per channel).
inline bool Capture(const std::string& display, Image& img) {
    const std::string cmd = "import -display '" + display + "' -window root -depth 8 ppm:- 2>/dev/null";
    std::FILE* p = popen(cmd.c_str(), "r");
    if (!p) return false;
    const bool ok = ReadPpm(p, img);
    const int status = pclose(p);
    return ok && status == 0;
}

// Captures, retrying a few times (the X server may be busy for a moment).
inline Image CaptureOrDie(const std::string& display) {
    Image img;
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (Capture(display, img)) return img;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::fprintf(stderr, "cannot take a screenshot of display %s\n", display.c_str());
    std::exit(2);
}

inline void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

inline int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A pad's green: green well above red and blue, blue not far below red (the figure's greens
// are yellowish, with blue well below red).
inline bool IsPadGreen(Rgb c) { return c.g > c.r + 40 && c.g > c.b + 35 && c.b + 12 >= c.r; }

// The figure's yellow-green skin and its light belly.
inline bool IsFigureGreen(Rgb c) { return c.g > c.r + 15 && c.r > c.b + 30 && c.g > 110; }

// The light lines of a panel's frame (and the white of menu text).
inline bool IsNearWhite(Rgb c) { return c.r >= 0xC0 && c.g >= 0xC0 && c.b >= 0xC0; }

// The colour key's magenta: never on screen in the game, so another window painted in it
// shows where the game left that window's pixels standing.
inline bool IsKeyMagenta(Rgb c) { return c.r >= 0xE0 && c.g < 0x40 && c.b >= 0xE0; }

// The warm glyphs of a highlighted menu entry.
inline bool IsHighlight(Rgb c) { return c.r >= 0xD0 && c.b < 0xB0 && c.r - c.b > 70; }

}  // namespace e2e
