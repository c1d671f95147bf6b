// The save-under invariant: after every frame pass the back buffer equals a full redraw of the
// same state, over long seeded games in every phase, paused and not.
#include <random>
#include <sstream>
#include <string>

#include "screen_fixture.h"

namespace screentest {
namespace {

using routs::BackBuffer;

// A pilot that plays like a cautious player: it waits a little in Ready, hops towards the goal
// over pads that are not about to sink, stands still now and then so items turn up.
uint16_t PilotKeys(std::mt19937& rng) {
    using namespace game;
    if (phase == Ready) return rng() % 25 == 0 ? shell::HeldRight : 0;
    if (phase != Playing || jumpStep != 0 || pendingMove >= 0) return 0;
    if (rng() % 6 != 0) return 0;
    struct Move {
        uint16_t key;
        int dc, dr;
    };
    const Move moves[] = {{shell::HeldRight, 1, 0}, {shell::HeldUp, 0, -1},
                          {shell::HeldLeft, -1, 0}, {shell::HeldDown, 0, 1}};
    int best = -1000;
    uint16_t key = 0;
    for (const Move& m : moves) {
        const int c = playerColumn + m.dc, r = playerRow + m.dr;
        if (c < 0 || c > lastColumn || r < 0 || r > lastRow) continue;
        const Cell& cell = cells[c][r];
        if (cell.occupant != 0) continue;
        const bool safe = cell.stage <= 11 || (cell.growing != 0 && cell.stage <= 14);
        const int closer = (std::abs(goalColumn - playerColumn) - std::abs(goalColumn - c)) +
                           (std::abs(goalRow - playerRow) - std::abs(goalRow - r));
        const int value = (safe ? 20 : -20) + 4 * closer + static_cast<int>(rng() % 7);
        if (value > best) {
            best = value;
            key = m.key;
        }
    }
    const Cell& here = cells[playerColumn][playerRow];
    const bool hereSafe = here.stage <= 11 || here.growing != 0;
    if (best < 0 && hereSafe) return 0;
    return key;
}

struct Coverage {
    int frames = 0, paused = 0, ready = 0, playing = 0, levelDone = 0, dying = 0, gameOver = 0;
    int markers = 0, items = 0, hazards = 0, boost = 0, dyingPicture = 0, sinkingMasked = 0,
        barSliding = 0, levelsWon = 0;
};

class SaveUnderTest : public ScreenTest {
protected:
    // Draws one frame both ways from the same state and compares; the frame pass's outcome
    // (state and pixels) is what the game goes on with.
    void CheckFrame(uint32_t seed) {
        const GameState before = Capture();
        game::SeedRules(seed);
        game::RenderGameFrame();
        const GameState drawn = Capture();
        const Pixels framePixels = Grab();

        Restore(before);
        game::SeedRules(seed);
        routs::SuppressFlip = 1;
        game::RedrawGameScreen(1);
        routs::SuppressFlip = 0;
        const GameState redrawn = Capture();

        // Both passes must have seen the same world, or the comparison says nothing.
        ASSERT_EQ(std::memcmp(drawn.cells, redrawn.cells, sizeof drawn.cells), 0);
        ASSERT_EQ(std::memcmp(drawn.hazards, redrawn.hazards, sizeof drawn.hazards), 0);
        ASSERT_EQ(drawn.bannerBlink, redrawn.bannerBlink);
        ASSERT_EQ(drawn.hintBlink, redrawn.hintBlink);

        struct Box {
            int x, y, w, h;
        };
        std::vector<Box> allowed;
        // A full redraw leaves pads in sinking frames 16..20 out until their next change.
        for (int r = 0; r <= game::lastRow; ++r)
            for (int c = 0; c <= game::lastColumn; ++c) {
                const int s = drawn.cells[c][r].stage;
                if (s >= 16 && s <= 20 && s == before.cells[c][r].stage) {
                    allowed.push_back({game::CentredX(c, 45), game::CentredY(r, 45), 45, 45});
                    ++coverage.sinkingMasked;
                }
            }
        // A full redraw shows the energy itself where the frame pass slides towards it.
        if (drawn.energyShown != drawn.energy) {
            allowed.push_back({routs::kEnergyX, routs::kEnergyY, 78, 14});
            ++coverage.barSliding;
        }
        auto isAllowed = [&](int x, int y) {
            for (const Box& b : allowed)
                if (x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h) return true;
            return false;
        };

        int faults = 0, firstX = -1, firstY = -1;
        const int pitch = BackBuffer->pitch;
        for (int y = 0; y < 480; ++y) {
            const uint16_t* want = framePixels.back.data() + y * pitch;
            const uint16_t* got = BackBuffer->pixels.data() + y * pitch;
            if (std::memcmp(want, got, 640 * sizeof(uint16_t)) == 0) continue;
            for (int x = 0; x < 640; ++x) {
                if (want[x] == got[x] || isAllowed(x, y)) continue;
                if (faults++ == 0) {
                    firstX = x;
                    firstY = y;
                }
            }
        }
        if (faults > 0) {
            std::ostringstream why;
            why << "frame " << coverage.frames << ": " << faults << " pixels differ, first at ("
                << firstX << ", " << firstY << "); level " << drawn.level << " phase "
                << drawn.phase << " paused " << int(drawn.paused) << " figure (" << drawn.figureX
                << ", " << drawn.figureY << ") jumpStep " << drawn.jumpStep;
            ADD_FAILURE() << why.str();
            ++faultFrames;
        }

        Restore(drawn);
        Put(framePixels);
        Count(drawn);
    }

    void Count(const GameState& s) {
        ++coverage.frames;
        coverage.paused += s.paused != 0;
        coverage.ready += s.phase == game::Ready;
        coverage.playing += s.phase == game::Playing;
        coverage.levelDone += s.phase == game::LevelDone;
        coverage.dying += s.phase == game::Dying;
        coverage.gameOver += s.phase == game::GameOver;
        for (const game::SaveRecord& r : s.markerSave) coverage.markers += r.x != -1;
        for (const game::SaveRecord& r : s.itemSave) coverage.items += r.x != -1;
        for (const game::SaveRecord& r : s.hazardSave) coverage.hazards += r.x != -1;
        coverage.boost += s.boostSave.x != -1;
        coverage.dyingPicture += s.figureSave.x != -1 && s.jumpStep > 13;
    }

    // Plays `frames` frames from a new game at level `startLevel`, checking every frame.
    void Play(int16_t startLevel, uint32_t seed, int frames) {
        std::mt19937 rng(seed);
        game::SeedRules(seed);
        StartGameAt(startLevel);
        int gameOverFrames = 0;
        int16_t lastLevel = game::level;
        for (int f = 0; f < frames && faultFrames < 5; ++f) {
            CheckFrame(seed * 7919u + static_cast<uint32_t>(f));
            if (HasFatalFailure()) return;
            if (game::level != lastLevel) {
                ++coverage.levelsWon;
                lastLevel = game::level;
            }
            if (game::phase == game::GameOver && ++gameOverFrames > 120) {
                gameOverFrames = 0;
                StartGameAt(startLevel);
                lastLevel = game::level;
                continue;
            }
            if (rng() % 300 == 0) shell::Paused ^= 1;
            if (shell::Paused && rng() % 40 == 0) shell::Paused = 0;
            // Boosts are rare in play; give one now and then so its icon blinks through.
            if (game::phase == game::Playing && rng() % 700 == 0) game::speedBoostTimer = 130;
            shell::HeldKeys |= PilotKeys(rng);
            if (!shell::Paused) game::UpdateGame();
        }
    }

    Coverage coverage;
    int faultFrames = 0;
};

TEST_F(SaveUnderTest, FramePassEqualsFullRedrawThroughWholeGames) {
    const struct {
        int16_t level;
        uint32_t seed;
        int frames;
    } runs[] = {{0, 11, 1600}, {2, 12, 1600}, {6, 13, 1600}, {10, 14, 1600}, {15, 15, 1000}};
    for (const auto& run : runs) {
        Play(run.level, run.seed, run.frames);
        if (HasFatalFailure()) return;
    }
    const Coverage& c = coverage;
    RecordProperty("frames", c.frames);
    std::printf("frames %d: paused %d, ready %d, playing %d, level done %d, dying %d, game over %d;"
                " markers %d, items %d, hazards %d, boost %d, dying picture %d; masked sinking "
                "pads %d, sliding bar %d; levels won %d\n",
                c.frames, c.paused, c.ready, c.playing, c.levelDone, c.dying, c.gameOver,
                c.markers, c.items, c.hazards, c.boost, c.dyingPicture, c.sinkingMasked,
                c.barSliding, c.levelsWon);
    // The runs must have shown every kind of frame, or they proved less than they claim.
    EXPECT_GT(c.paused, 0);
    EXPECT_GT(c.ready, 0);
    EXPECT_GT(c.playing, 0);
    EXPECT_GT(c.levelDone, 0);
    EXPECT_GT(c.dying, 0);
    EXPECT_GT(c.gameOver, 0);
    EXPECT_GT(c.markers, 0);
    EXPECT_GT(c.items, 0);
    EXPECT_GT(c.hazards, 0);
    EXPECT_GT(c.boost, 0);
    EXPECT_GT(c.dyingPicture, 0);
}

// After the display lost its surfaces, the restore redraws the game from its state: the
// screen then equals a full redraw, and the next frame pass goes on from it.
TEST_F(SaveUnderTest, LostSurfacesAreRebuiltFromTheState) {
    StartGameAt(10);
    std::mt19937 rng(3);
    for (int f = 0; f < 300; ++f) {
        shell::HeldKeys |= PilotKeys(rng);
        game::RenderGameFrame();
        game::UpdateGame();
    }
    platform::MarkAllSurfacesLost();
    game::RenderGameFrame();  // restores, redraws through the handler, then draws the frame
    for (int f = 0; f < 200; ++f) {
        CheckFrame(100 + static_cast<uint32_t>(f));
        if (HasFatalFailure()) return;
        shell::HeldKeys |= PilotKeys(rng);
        game::UpdateGame();
    }
    EXPECT_EQ(faultFrames, 0);
}

}  // namespace
}  // namespace screentest
