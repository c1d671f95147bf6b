// Cost of the per-frame rules without drawing: UpdateGame alone at level 10 (five emitters with
// their hazards under way, all three item slots filled), the whole rules part of a frame (every
// pad's life cycle too), the worst frame of an item search that finds nothing, and a frame with
// the autoplayer deciding.
#include <benchmark/benchmark.h>

#include "core/input.h"
#include "core/rand.h"
#include "game/update.h"
#include "game/world.h"
#include "soundfx/sound.h"
#include "support/autoplayer.h"

namespace {

using namespace game;

void NoLevelChange() {}

// Level 10 in play: the figure rests on the start cell, which no hazard path ever crosses, so
// the state stays the same kind of state however long the benchmark runs.
void StartLevel10() {
    shell::SeedRandom(2024);
    ShowNewLevel = NoLevelChange;
    NewGame();
    level = 10;
    SetUpLevel();
    shell::HeldKeys = shell::HeldRight;
    UpdateGame();  // leaves Ready
    shell::HeldKeys = 0;
    for (int i = 0; i < 20; ++i) UpdateGame();  // the entry hop, the hazards launch
}

// Fills the three item slots on free pads, which stay put while only UpdateGame runs.
void FillItems() {
    int k = 0;
    for (int16_t c = 2; c <= lastColumn && k < kItemSlots; c += 3) {
        for (int16_t r = 1; r <= lastRow && k < kItemSlots; r += 2) {
            if (cells[c][r].occupant != 0 || IsGoalCell(c, r)) continue;
            cells[c][r].stage = fullStage;
            items[k] = {c, r, static_cast<int16_t>(k), 30000};
            ++k;
            break;
        }
    }
    energy = kFullEnergy;
}

int ActiveHazards() {
    int n = 0;
    for (const Hazard& h : hazards) n += h.direction != -1;
    return n;
}

int FilledSlots() {
    int n = 0;
    for (const Item& it : items) n += it.column >= 0;
    return n;
}

void BM_UpdateGameLevel10(benchmark::State& state) {
    StartLevel10();
    FillItems();
    int64_t frames = 0;
    for (auto _ : state) {
        UpdateGame();
        if ((++frames & 16383) == 0) {
            state.PauseTiming();
            FillItems();
            state.ResumeTiming();
        }
    }
    if (phase != Playing || emitterCount != 5 || FilledSlots() != 3)
        state.SkipWithError("the level did not stay in play with five emitters and three items");
    state.counters["hazards"] = ActiveHazards();
    state.counters["items"] = FilledSlots();
}
BENCHMARK(BM_UpdateGameLevel10);

// The rules part of a session frame: every pad's life cycle, the hazard frames, UpdateGame.
void BM_RulesFrameLevel10(benchmark::State& state) {
    StartLevel10();
    for (auto _ : state) {
        for (int16_t r = 0; r <= lastRow; ++r)
            for (int16_t c = 0; c <= lastColumn; ++c) AnimatePad(c, r);
        for (int16_t k = 0; k < kHazardSlots; ++k)
            if (hazards[k].direction != -1) AnimateHazardFrame(k);
        UpdateGame();
    }
    if (phase != Playing) state.SkipWithError("the level did not stay in play");
    state.counters["hazards"] = ActiveHazards();
}
BENCHMARK(BM_RulesFrameLevel10);

// An item slot due while no cell may take an item: all 5000 random cells are tried.
void BM_UpdateGameItemSearchFails(benchmark::State& state) {
    StartLevel10();
    for (int c = 0; c <= lastColumn; ++c)
        for (int r = 0; r <= lastRow; ++r)
            if (!IsStartCell(c, r) && !IsGoalCell(c, r)) cells[c][r] = {kSunkStage, 1, 30000, 0, 0, 0};
    for (auto _ : state) {
        items[0] = {-1, 0, 0, 0};
        UpdateGame();
    }
    if (items[0].column != -1) state.SkipWithError("an item found a cell");
}
BENCHMARK(BM_UpdateGameItemSearchFails);

// One driver frame with the autoplayer choosing keys; a finished game starts again.
void BM_AutoplayedFrame(benchmark::State& state) {
    shell::SeedRandom(77);
    shell::LastCommand = 0;
    ShowNewLevel = NoLevelChange;
    NewGame();
    SetUpLevel();
    for (auto _ : state) {
        if (testsupport::RunFrames(1) == 1 && shell::LastCommand == shell::CmdBack) {
            shell::LastCommand = 0;
            NewGame();
            SetUpLevel();
        }
    }
    state.counters["level"] = level;
}
BENCHMARK(BM_AutoplayedFrame);

}  // namespace

BENCHMARK_MAIN();
