// Shared helpers of the graphics-layer tests: pictures with recognisable pixels, a headless
// display, and a small BMP writer.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "core/input.h"
#include "core/shell.h"
#include "platform/picture.h"
#include "routs/display.h"
#include "routs/effects.h"
#include "support/pixels.h"

namespace routs_test {

constexpr uint16_t kKey = 0xF81F;

using testsupport::At;
using testsupport::MakePicture;

// Pixel values that tell where on a sheet they came from (never the colour key).
inline uint16_t SheetValue(int x, int y) { return static_cast<uint16_t>(1 + y * 560 + x); }


inline void Fill(platform::Surface* s, uint16_t v) {
    for (int y = 0; y < s->height; ++y)
        for (int x = 0; x < s->width; ++x) At(s, x, y) = v;
}

// Surfaces compared on their visible pixels (the row padding is not part of the picture).
inline bool SamePixels(platform::Surface* a, platform::Surface* b) {
    if (a->width != b->width || a->height != b->height) return false;
    for (int y = 0; y < a->height; ++y)
        for (int x = 0; x < a->width; ++x)
            if (At(a, x, y) != At(b, x, y)) return false;
    return true;
}

// The four sheet pictures: every pixel its SheetValue; magenta where `keyed` says so.
inline void LoadSheetPictures() {
    auto& f = shell::maingame;
    f.gfx = MakePicture(560, 184, SheetValue);
    f.water = MakePicture(640, 424, [](int x, int y) {
        return (x + y) % 5 == 0 ? kKey : SheetValue(x % 560, y % 96);
    });
    f.fonts = MakePicture(560, 96, [](int x, int y) {
        const bool keyedBand = (y / 16) % 2 == 1;
        return keyedBand && x % 3 == 0 ? kKey : SheetValue(x, y);
    });
    f.frogs = MakePicture(174, 131, [](int x, int y) {
        return x < 10 ? kKey : SheetValue(x, y);
    });
}

// A display without a window: the surface set as plain memory, ready for drawing.
class HeadlessDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        LoadSheetPictures();
        routs::ResetDisplayState();
        routs::DisplayHeadless = true;
        routs::TransitionStepMicros = 0;
        shell::SoftwarePointer = 0;
        routs::DisplayReady = 1;
        routs::InitDisplay();
        shell::AppActive = 1;
    }
    void TearDown() override {
        platform::FailNextRestores(0, 0);
        routs::ShutdownDisplay();
        routs::ResetDisplayState();
        shell::ResetInputState();
        shell::SoftwarePointer = 0;
    }
};

// A 24-bit BMP file image of a w x h picture given as RGB triples (rows padded to 4 bytes).
inline std::vector<uint8_t> MakeBmp24(int w, int h,
                                      const std::function<uint32_t(int, int)>& rgb) {
    const int rowBytes = (w * 3 + 3) & ~3;
    const uint32_t dataSize = static_cast<uint32_t>(rowBytes * h);
    std::vector<uint8_t> b(54 + dataSize, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, static_cast<uint32_t>(b.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(w));
    put32(22, static_cast<uint32_t>(h));
    b[26] = 1;
    b[28] = 24;
    put32(34, dataSize);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = b.data() + 54 + static_cast<size_t>(h - 1 - y) * rowBytes;  // bottom-up
        for (int x = 0; x < w; ++x) {
            const uint32_t c = rgb(x, y);
            row[3 * x] = static_cast<uint8_t>(c);            // blue
            row[3 * x + 1] = static_cast<uint8_t>(c >> 8);   // green
            row[3 * x + 2] = static_cast<uint8_t>(c >> 16);  // red
        }
    }
    return b;
}

}  // namespace routs_test
