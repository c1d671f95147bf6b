// A long headless run: the autoplayer through many games and level set-ups, the world's
// invariants after every frame, and the process's memory as steady at the end as after warm-up.
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>

#include "core/input.h"
#include "core/rand.h"
#include "game/update.h"
#include "game/world.h"
#include "soundfx/sound.h"
#include "support/autoplayer.h"

#if defined(__SANITIZE_ADDRESS__)
#define VM_SOAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VM_SOAK_ASAN 1
#endif
#endif
#ifdef VM_SOAK_ASAN
// The sanitizer runtime's count of live heap bytes (not every compiler ships its header).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

using namespace game;

// The sanitizers make a frame about six times slower; their run is shorter, still past warm-up
// and well over the set-ups wanted.
#ifdef VM_SOAK_ASAN
constexpr int kFrames = 60000;
#else
constexpr int kFrames = 200000;
#endif
constexpr int kWarmUpFrames = 20000;  // the planner's buffers have reached their working size
constexpr int kMinSetUps = 50;
constexpr long kMaxGrowthBytes = 1 << 20;

int setUps = 0;     // SetUpLevel calls: new games here, next levels and retries in the rules
int badSounds = 0;  // effect requests outside 0..33
void CountSetUp() {
    ++setUps;
}
void CheckSound(int16_t number) {
    if (number < 0 || number > 33) ++badSounds;
}

long ResidentBytes() {
    long size = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &size, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * ::sysconf(_SC_PAGESIZE);
}

// Bytes the program holds on its heap now; under the address sanitizer its allocator's count
// (freed blocks wait in its quarantine, which would look like growth otherwise).
long HeapBytes() {
#ifdef VM_SOAK_ASAN
    return static_cast<long>(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 m = ::mallinfo2();
    return static_cast<long>(m.uordblks + m.hblkhd);
#endif
}

// The first broken invariant of the world as it stands, or an empty text.
std::string BrokenInvariant(int32_t lastScore, int16_t lastLevel) {
    if (phase != Playing && phase != LevelDone && phase != Dying && phase != GameOver &&
        phase != Ready)
        return "unknown phase " + std::to_string(phase);
    if (score < lastScore) return "score fell within a game";
    if (level < lastLevel || level < 0) return "level fell within a game";
    if (lives < 0 || lives > 5) return "lives " + std::to_string(lives);
    if ((lives == 0) != (phase == GameOver)) return "lives and game over disagree";
    if (energy < 0 || energy > kFullEnergy) return "energy " + std::to_string(energy);
    const GeometryBand& band = GeometryForLevel(level);
    if (lastColumn != band.columns - 1 || lastRow != band.rows - 1 || cellWidth != band.cellWidth)
        return "geometry is not the level's";
    if (lastColumn >= kMaxColumns || lastRow >= kMaxRows) return "grid larger than its arrays";
    int markers = 0;
    for (int c = 0; c <= lastColumn; ++c) {
        for (int r = 0; r <= lastRow; ++r) {
            const Cell& cell = cells[c][r];
            if (cell.stage < 0 || cell.stage > kSunkStage) return "pad stage out of range";
            if (cell.marker < 0 || cell.marker > 6 || cell.occupant < 0 || cell.occupant > 2)
                return "cell contents out of range";
            markers += cell.marker != 0;
        }
    }
    if (markers != markerCount || markerCount > markerLimit) return "marker count";
    if (goalColumn < 0 || goalColumn > lastColumn || goalRow < 0 || goalRow > lastRow)
        return "goal off the grid";
    if (emitterCount < 0 || emitterCount > kMaxEmitters) return "emitter count";
    for (int k = 0; k < kHazardSlots; ++k) {
        const Hazard& h = hazards[k];
        if (h.direction < -1 || h.direction > 3 || h.frame < 0 || h.frame > 3)
            return "hazard state";
        if (h.direction != -1 && (h.x < -100 || h.x > 740 || h.y < -100 || h.y > 580))
            return "hazard far off the screen";
    }
    for (const Item& it : items) {
        if (it.column == -1) continue;
        if (it.column < 0 || it.column > lastColumn || it.row < 0 || it.row > lastRow)
            return "item off the grid";
        if (it.kind < Points100 || it.kind > Surprise) return "item kind";
    }
    const int maxColumn = phase == LevelDone ? lastColumn + 1 : lastColumn;
    if ((phase == Playing || phase == LevelDone) &&
        (playerColumn < 0 || playerColumn > maxColumn || playerRow < 0 || playerRow > lastRow))
        return "figure off the grid";
    if (jumpStep < 0 || jumpStep > 23) return "jump step";
    return {};
}

TEST(Soak, AutoplayedGamesKeepTheWorldAndTheMemorySteady) {
    const game::LevelChangeProc savedShow = ShowNewLevel;
    const soundfx::EffectObserver savedObserver = soundfx::OnEffectRequested;
    ShowNewLevel = CountSetUp;  // headless: the level change is counted instead of shown
    soundfx::OnEffectRequested = CheckSound;
    shell::SeedRandom(918273);
    shell::ResetInputState();

    const auto started = std::chrono::steady_clock::now();
    int frames = 0, games = 0, failures = 0, highestLevel = 0;
    long rssWarm = 0, heapWarm = 0;
    while (frames < kFrames) {
        NewGame();
        retryLevel = false;
        SetUpLevel();
        ++setUps;
        ++games;
        int32_t lastScore = score;
        int16_t lastLevel = level;
        frames += testsupport::RunFrames(kFrames - frames, [&](int frame) {
            const std::string broken = BrokenInvariant(lastScore, lastLevel);
            if (!broken.empty() && ++failures <= 5)
                ADD_FAILURE() << "game " << games << " frame " << frame << ": " << broken;
            lastScore = score;
            lastLevel = level;
            highestLevel = std::max<int>(highestLevel, level);
            if (frames + frame + 1 == kWarmUpFrames) {
                rssWarm = ResidentBytes();
                heapWarm = HeapBytes();
            }
            return true;
        });
        // RunFrames returns early only when the game-over key asked to leave the session.
        if (frames < kFrames) {
            EXPECT_EQ(phase, GameOver);
        }
    }
    const long rssEnd = ResidentBytes(), heapEnd = HeapBytes();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf(
        "soak: %d frames, %d level set-ups, %d games, highest level index %d, resident %ld KB "
        "after warm-up and %ld KB at the end, heap %ld KB and %ld KB, %.2f s\n",
        frames, setUps, games, highestLevel, rssWarm / 1024, rssEnd / 1024, heapWarm / 1024,
        heapEnd / 1024, seconds);

    EXPECT_EQ(frames, kFrames);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(badSounds, 0);
    EXPECT_GE(setUps, kMinSetUps);
    EXPECT_GE(games, 2) << "no game ended, so no new game after a game over was set up";
    ASSERT_GT(rssWarm, 0) << "no resident size after warm-up";
    EXPECT_LT(rssEnd - rssWarm, kMaxGrowthBytes) << "resident memory grew";
    EXPECT_LT(heapEnd - heapWarm, kMaxGrowthBytes) << "heap grew";

    ShowNewLevel = savedShow;
    soundfx::OnEffectRequested = savedObserver;
    shell::ResetInputState();
}

}  // namespace
