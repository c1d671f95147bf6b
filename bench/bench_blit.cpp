// Costs of the graphics layer's hot paths: full-screen and sprite copies, a line of text, the
// present's copy-back and an unpaced transition.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/input.h"
#include "core/shell.h"
#include "platform/dirty.h"
#include "platform/surface.h"
#include "routs/display.h"
#include "routs/effects.h"
#include "routs/font.h"

namespace {

// The fill depends only on the index, so every run copies identical pixels; indices 0, 7, 14 and
// so on get 0xF81F, the rest scattered 16-bit values.
platform::Picture Sheet(int w, int h) {
    platform::Picture p;
    p.width = w;
    p.height = h;
    // Widening w first makes the product a size_t, not an int.
    p.pixels.resize(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < p.pixels.size(); ++i)
        p.pixels[i] = i % 7 == 0 ? 0xF81F : static_cast<uint16_t>(i * 2654435761u >> 16);
    return p;
}

// The display set, headless, built once for all benchmarks.
void EnsureDisplay() {
    // The library may call a benchmark function several times while settling its iteration count;
    // once the display object exists, those calls skip the set-up.
    if (routs::DisplayObjectExists) return;
    shell::maingame.gfx = Sheet(560, 184);
    shell::maingame.water = Sheet(640, 424);
    shell::maingame.fonts = Sheet(560, 96);
    shell::maingame.frogs = Sheet(174, 131);
    routs::DisplayHeadless = true;
    // A zero step keeps pacing waits out of the transition timings.
    routs::TransitionStepMicros = 0;
    routs::DisplayReady = 1;
    routs::InitDisplay();
    shell::AppActive = 1;
}

void BM_OpaqueFullScreen(benchmark::State& state) {
    EnsureDisplay();
    for (auto _ : state) {
        routs::SetBlitRect(0, 0, 640, 424);
        routs::Blit(routs::BackBuffer, 0, 0, routs::WaterSheet, routs::kOpaque);
    }
    // Items are pixels, 271,360 per iteration, so the reported rate is pixels per second.
    state.SetItemsProcessed(state.iterations() * 640 * 424);
}
BENCHMARK(BM_OpaqueFullScreen);

void BM_KeyedSprite66x100(benchmark::State& state) {
    EnsureDisplay();
    for (auto _ : state) {
        routs::SetBlitRect(0, 0, 66, 100);
        routs::Blit(routs::BackBuffer, 287, 190, routs::FrogsSheet, routs::kKeyed);
    }
    state.SetItemsProcessed(state.iterations() * 66 * 100);
}
BENCHMARK(BM_KeyedSprite66x100);

void BM_TextLine(benchmark::State& state) {
    EnsureDisplay();
    for (auto _ : state)
        routs::DrawText(routs::BackBuffer, 20, 100, "Spiel starten mit den Steuertasten !", 0, 1);
}
BENCHMARK(BM_TextLine);

void BM_PresentFrameHeadless(benchmark::State& state) {
    EnsureDisplay();
    // Nothing is drawn between calls, so the time is that of PresentFrame alone.
    for (auto _ : state) routs::PresentFrame();
}
BENCHMARK(BM_PresentFrameHeadless);

void BM_TransitionUnpaced(benchmark::State& state) {
    EnsureDisplay();
    // The variant comes from the Arg values at registration: 0, 1 and 4.
    const auto variant = static_cast<uint8_t>(state.range(0));
    for (auto _ : state) routs::ScreenTransition(variant);
}
BENCHMARK(BM_TransitionUnpaced)->Arg(0)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace

// The presenter's work for a whole picture: RGB565 to XRGB8888, then scaled onto an output of
// 640 x 480, 1280 x 960 (2x) or 1024 x 768 (between whole multiples, crisp smoothing).
void BM_ConvertAndScaleWholePicture(benchmark::State& state) {
    // Multiplying before dividing keeps the 4:3 height exact: 1024 * 3 / 4 = 768.
    const int w = static_cast<int>(state.range(0)), h = w * 3 / 4;
    const platform::Picture picture = Sheet(640, 480);
    std::vector<uint32_t> shadow(640 * 480), output(static_cast<size_t>(w) * h);
    platform::AxisSampling x, y;
    // Sampling depends only on the two sizes, so both axes are built once, outside the timed loop.
    x.Build(640, w);
    y.Build(480, h);
    for (auto _ : state) {
        // All 480 rows must be converted first, because ScaleArea reads its source from shadow.
        for (int row = 0; row < 480; ++row)
            platform::ConvertRgb565Row(picture.pixels.data() + row * 640, shadow.data() + row * 640, 640);
        platform::ScaleArea(shadow.data(), x, y, 0, w, 0, h, output.data(), w);
        benchmark::DoNotOptimize(output.data());
    }
}
BENCHMARK(BM_ConvertAndScaleWholePicture)->Arg(640)->Arg(1280)->Arg(1024)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
