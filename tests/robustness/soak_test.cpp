// A long headless run: the autoplayer through many games and level set-ups, the world's
// invariants after every frame, and the process's memory as steady at the end as after warm-up.
#include <gtest/gtest.h>
#include <malloc.h>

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
#include "support/invariants.h"
#include "support/memory.h"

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
    if (!testsupport::ValidSoundNumber(number)) ++badSounds;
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


TEST(Soak, AutoplayedGamesKeepTheWorldAndTheMemorySteady) {
    game::ResetGameState();
    soundfx::ResetSoundState();
    shell::ResetInputState();
    ShowNewLevel = CountSetUp;  // headless: the level change is counted instead of shown
    soundfx::OnEffectRequested = CheckSound;
    game::SeedRules(918273);

    const auto started = std::chrono::steady_clock::now();
    int frames = 0, games = 0, failures = 0, highestLevel = 0;
    long rssWarm = 0, heapWarm = 0;
    while (frames < kFrames) {
        NewGame();
        retryLevel = false;
        SetUpLevel();
        ++setUps;
        ++games;
        testsupport::WorldChecker checker;
        checker.Start();
        frames += testsupport::RunFrames(kFrames - frames, [&](int frame) {
            const std::string broken = checker.Check();
            if (!broken.empty() && ++failures <= 5)
                ADD_FAILURE() << "game " << games << " frame " << frame << ": " << broken;
            highestLevel = std::max<int>(highestLevel, level);
            if (frames + frame + 1 == kWarmUpFrames) {
                rssWarm = testsupport::ResidentBytes();
                heapWarm = HeapBytes();
            }
            return true;
        });
        // RunFrames returns early only when the game-over key asked to leave the session.
        if (frames < kFrames) {
            EXPECT_EQ(phase, GameOver);
        }
    }
    const long rssEnd = testsupport::ResidentBytes(), heapEnd = HeapBytes();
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

    game::ResetGameState();
    soundfx::ResetSoundState();
    shell::ResetInputState();
}

}  // namespace
