// Verifying a recorded game, the work a highscore server does for every game: the rules run
// again from the recording with no window and no sound. Measured on a long bot game (the first
// of a few seeds that lasts 46 000 frames, ten minutes of play, or the longest of them), as the
// whole check and as the reading alone; the counters give the frames a second, the multiple of
// real time (a frame is 13 ms of play) and the time a ten-minute game takes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "game/record.h"
#include "game/rules.h"
#include "replay/format.h"
#include "replay/verify.h"
#include "support/botgame.h"

namespace {

constexpr int kTenMinutes = 46000;  // frames of 13 ms

const std::vector<uint8_t>& LongGame() {
    static const std::vector<uint8_t> bytes = [] {
        game::GameRecord longest;
        for (uint32_t seed = 1; seed <= 60; ++seed) {
            testsupport::BotGame how;
            how.seed = seed;
            how.maxFrames = kTenMinutes;
            game::GameRecord r = testsupport::PlayBotGame(how);
            if (r.frames.size() > longest.frames.size()) longest = r;
            if (longest.frames.size() >= kTenMinutes) break;
        }
        std::vector<uint8_t> b = testsupport::Bytes(longest);
        std::fprintf(stderr, "recording: %zu frames (%.1f minutes of play), level %d, %zu bytes\n",
                     longest.frames.size(), longest.frames.size() * 0.013 / 60, longest.level + 1,
                     b.size());
        return b;
    }();
    return bytes;
}

void Counters(benchmark::State& state, double frames) {
    state.counters["frames/s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    // Seconds of play checked per second: frames/s x 13 ms.
    state.counters["x_real_time"] = benchmark::Counter(frames * 0.013, benchmark::Counter::kIsRate);
    // Seconds one ten-minute game takes ("52.6m" is 52.6 ms).
    state.counters["s_per_10min"] = benchmark::Counter(
        frames / kTenMinutes, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_VerifyRecording(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = LongGame();
    uint32_t frames = 0;
    for (auto _ : state) {
        const replay::Verification v =
            replay::VerifyRecording(bytes.data(), bytes.size(), 1u << 24);
        if (v.verdict != replay::Verdict::Verified)
            state.SkipWithError("the recording does not verify");
        frames = v.frames;
        benchmark::DoNotOptimize(v.score);
    }
    Counters(state, static_cast<double>(frames) * state.iterations());
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_VerifyRecording)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadRecording(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = LongGame();
    size_t frames = 0;
    for (auto _ : state) {
        replay::Recording r;
        replay::DecodeRecording(bytes.data(), bytes.size(), 1u << 24, r);
        frames = r.game.frames.size();
        benchmark::DoNotOptimize(r.game.score);
    }
    Counters(state, static_cast<double>(frames) * state.iterations());
}
BENCHMARK(BM_ReadRecording)->Unit(benchmark::kMillisecond)->UseRealTime();

// What recording adds to a game frame: the input byte, kept, and a digest every 64th frame,
// on the world of a level-10 field in play.
void BM_RecordFrame(benchmark::State& state) {
    testsupport::BotGame how;
    how.seed = 4;
    how.startLevel = 10;
    how.maxFrames = 200;
    testsupport::PlayBotGame(how);  // leaves a level-10 world in play
    game::GameRecord record;
    uint8_t input = game::kFrameRulesRan;
    for (auto _ : state) {
        input = game::FrameInput(true, false, true, input);
        game::NoteFrame(record, input);
        if (record.frames.size() >= 1u << 20) {
            state.PauseTiming();
            record = game::GameRecord{};
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_RecordFrame);

}  // namespace

BENCHMARK_MAIN();
