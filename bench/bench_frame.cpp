// Cost of one game frame (drawing pass plus rules) at level 10 with five hazards, and the
// session loop's frame pacing: how close frames keep to 13 ms and how much CPU the wait takes.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/input.h"
#include "core/rand.h"
#include "core/shell.h"
#include "game/screen.h"
#include "game/session.h"
#include "game/update.h"
#include "game/world.h"
#include "platform/clock.h"
#include "routs/display.h"
#include "routs/effects.h"
#include "routs/picpack.h"
#include "support/autoplayer.h"

namespace {

// The display set, headless, filled from the game's own picture pack.
bool EnsureDisplay() {
    if (routs::DisplayObjectExists) return true;
    routs::OpenPicturePack(std::string(VM_BUILD_DIR) + "/marivo.gfx");
    for (int16_t i = 0; i < 7; ++i) routs::LoadPackedPicture(*shell::PictureHolder(i), i);
    routs::ClosePicturePack();
    if (shell::maingame.gfx.Empty() || shell::maingame.water.Empty()) return false;
    routs::DisplayHeadless = true;
    routs::TransitionStepMicros = 0;
    routs::DisplayReady = 1;
    shell::AppActive = 1;
    routs::InitDisplay();
    return true;
}

int64_t fullRedraws = 0;  // new levels and retries drawn during a benchmark
void RedrawWithoutReveal() {
    ++fullRedraws;
    routs::SuppressFlip = 1;
    routs::RedrawHandler(1);
    routs::SuppressFlip = 0;
    routs::PresentFrame();
}

void StartLevel(int16_t level) {
    game::NewGame();
    game::level = level;
    game::retryLevel = false;
    game::SetUpLevel();
    shell::HeldKeys = 0;
    RedrawWithoutReveal();
}

// Frames of play at level 10: the autoplayer steers, lives are topped up so the level goes on
// through deaths and retries as long as the benchmark runs.
void BM_GameFrameLevel10(benchmark::State& state) {
    if (!EnsureDisplay()) {
        state.SkipWithError("marivo.gfx not found in the build folder");
        return;
    }
    shell::SeedRandom(2024);
    routs::RedrawHandler = game::RedrawGameScreen;
    game::ShowNewLevel = RedrawWithoutReveal;
    StartLevel(10);
    fullRedraws = 0;
    int64_t hazardFrames = 0;
    for (auto _ : state) {
        state.PauseTiming();  // the player's thinking is not the game's cost
        shell::HeldKeys = testsupport::ChooseKeys();
        state.ResumeTiming();
        game::RenderGameFrame();
        game::UpdateGame();
        if (game::lives < 3) game::lives = 5;
        if (game::level != 10) StartLevel(10);
        for (const game::Hazard& h : game::hazards) hazardFrames += h.direction >= 0;
    }
    state.counters["hazards"] = benchmark::Counter(static_cast<double>(hazardFrames) /
                                                   static_cast<double>(state.iterations()));
    state.counters["full_redraws"] = static_cast<double>(fullRedraws);
    state.SetItemsProcessed(state.iterations());
    routs::RedrawHandler = routs::NoRedraw;
}
BENCHMARK(BM_GameFrameLevel10)->Unit(benchmark::kMicrosecond);

// The session loop for ten seconds of play (770 frames) with the real 13 ms frame: the share
// of frames that took 13 to 14 ms, the longest, and the process's CPU time over the run.
std::vector<uint64_t> frameStarts;
void NoteFrame() {
    frameStarts.push_back(game::frameStartMicros);
    shell::HeldKeys = testsupport::ChooseKeys();
    if (game::lives < 3) game::lives = 5;
    if (frameStarts.size() >= 771) shell::PendingCommand = shell::CmdBack;
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_SessionFramePacing(benchmark::State& state) {
    if (!EnsureDisplay()) {
        state.SkipWithError("marivo.gfx not found in the build folder");
        return;
    }
    game::ShowNewLevel = RedrawWithoutReveal;
    game::OnSessionFrame = NoteFrame;
    double within = 0, longest = 0, cpuShare = 0, median = 0, p99 = 0;
    for (auto _ : state) {
        frameStarts.clear();
        const double cpu0 = CpuSeconds();
        const uint64_t wall0 = platform::Microseconds();
        game::RunGameSession();
        const double wall = static_cast<double>(platform::Microseconds() - wall0) / 1e6;
        cpuShare = (CpuSeconds() - cpu0) / wall;
        std::vector<uint64_t> lengths;
        for (size_t i = 1; i < frameStarts.size(); ++i)
            lengths.push_back(frameStarts[i] - frameStarts[i - 1]);
        const auto inRange = std::count_if(lengths.begin(), lengths.end(), [](uint64_t d) {
            return d >= 13000 && d < 14000;
        });
        within = 100.0 * static_cast<double>(inRange) / static_cast<double>(lengths.size());
        if (std::getenv("VM_PACING_TRACE"))  // the frames outside 13..14 ms, with their index
            for (size_t i = 0; i < lengths.size(); ++i)
                if (lengths[i] < 13000 || lengths[i] >= 14000)
                    std::fprintf(stderr, "frame %zu: %llu us\n", i,
                                 static_cast<unsigned long long>(lengths[i]));
        std::sort(lengths.begin(), lengths.end());
        longest = static_cast<double>(lengths.back()) / 1000.0;
        median = static_cast<double>(lengths[lengths.size() / 2]) / 1000.0;
        p99 = static_cast<double>(lengths[lengths.size() * 99 / 100]) / 1000.0;
    }
    state.counters["frames_13_14ms_pct"] = within;
    state.counters["longest_ms"] = longest;
    state.counters["median_ms"] = median;
    state.counters["p99_ms"] = p99;
    state.counters["cpu_pct"] = 100.0 * cpuShare;
    game::OnSessionFrame = nullptr;
}
BENCHMARK(BM_SessionFramePacing)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
