// Costs of the graphics layer's hot paths: full-screen and sprite copies, a line of text, the
// present's copy-back and an unpaced transition.
#include <benchmark/benchmark.h>

#include "core/input.h"
#include "core/shell.h"
#include "platform/surface.h"
#include "routs/display.h"
#include "routs/effects.h"
#include "routs/font.h"

namespace {

platform::Picture Sheet(int w, int h) {
    platform::Picture p;
    p.width = w;
    p.height = h;
    p.pixels.resize(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < p.pixels.size(); ++i)
        p.pixels[i] = i % 7 == 0 ? 0xF81F : static_cast<uint16_t>(i * 2654435761u >> 16);
    return p;
}

// The display set, headless, built once for all benchmarks.
void EnsureDisplay() {
    if (routs::DisplayObjectExists) return;
    shell::maingame.gfx = Sheet(560, 184);
    shell::maingame.water = Sheet(640, 424);
    shell::maingame.fonts = Sheet(560, 96);
    shell::maingame.frogs = Sheet(174, 131);
    routs::DisplayHeadless = true;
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
    for (auto _ : state) routs::PresentFrame();
}
BENCHMARK(BM_PresentFrameHeadless);

void BM_TransitionUnpaced(benchmark::State& state) {
    EnsureDisplay();
    const auto variant = static_cast<uint8_t>(state.range(0));
    for (auto _ : state) routs::ScreenTransition(variant);
}
BENCHMARK(BM_TransitionUnpaced)->Arg(0)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
