// The phases: starting play, reaching the goal and its sounds, leaving the field for the next
// level, dying, a repeated level, game over.
#include <set>

#include "routs/display.h"
#include "routs/effects.h"
#include "rules_fixture.h"
#include "soundfx/soundfx_fixture.h"

namespace rulestest {
namespace {

using namespace game;

class PhaseTest : public RulesTest {
protected:
    void SetUp() override {
        RulesTest::SetUp();
        StartAt(0);
        CalmField();
    }
    // Runs UpdateGame until the phase differs from `p`; the frames run (at most `limit`).
    static int RunWhile(int16_t p, int limit = 500) {
        int n = 0;
        while (phase == p && n < limit) {
            UpdateGame();
            ++n;
        }
        return n;
    }
};

TEST_F(PhaseTest, ReadyWaitsForAKeyThenStartsPlay) {
    startHint = true;
    energyTick = 0;
    for (int i = 0; i < 10; ++i) UpdateGame();
    EXPECT_EQ(phase, Ready);
    EXPECT_EQ(energy, kFullEnergy);
    EXPECT_EQ(jumpStep, 1);
    EXPECT_TRUE(sounds.empty());
    shell::HeldKeys = shell::HeldDown;
    UpdateGame();
    EXPECT_EQ(phase, Playing);
    EXPECT_EQ(shell::HeldKeys, 0);
    EXPECT_FALSE(startHint);
    EXPECT_EQ(sounds, std::vector<int16_t>{12});
}

TEST_F(PhaseTest, GameOverLeavesOnAKey) {
    phase = GameOver;
    UpdateGame();
    EXPECT_EQ(shell::PendingCommand, 0);
    shell::HeldKeys = shell::HeldLeft;
    UpdateGame();
    EXPECT_EQ(shell::PendingCommand, shell::CmdBack);
    EXPECT_EQ(shell::HeldKeys, 0);
}

TEST_F(PhaseTest, TheGoalEndsTheLevelAndTheFigureHopsOffToTheNextOne) {
    score = 100;
    livesLostThisLevel = 1;
    RestAt(lastColumn - 1, 0);
    shell::HeldKeys = shell::HeldRight;
    UpdateGame();
    FinishHop();
    EXPECT_EQ(score, 100);  // no points for the hop onto the top-right cell
    UpdateGame();
    EXPECT_EQ(phase, LevelDone);
    EXPECT_EQ(phaseTimer, 20);
    EXPECT_EQ(score, 600);
    sounds.clear();
    // 20 frames of waiting, one to start the exit hop, 13 of hopping, one for the change.
    EXPECT_EQ(RunWhile(LevelDone), 35);
    EXPECT_EQ(level, 1);
    EXPECT_FALSE(retryLevel);
    EXPECT_EQ(livesLostThisLevel, 0);
    EXPECT_EQ(levelChanges, 1);
    EXPECT_EQ(phase, Ready);
    EXPECT_EQ(score, 600);
    EXPECT_EQ(sounds, (std::vector<int16_t>{12, 5}));
}

TEST_F(PhaseTest, FromAMovedGoalTheFigureHopsCellByCellOffTheField) {
    goalColumn = 3;
    goalRow = 1;
    RestAt(3, 1);
    UpdateGame();
    ASSERT_EQ(phase, LevelDone);
    sounds.clear();
    int hops = 0;
    int16_t lastX = figureX;
    while (phase == LevelDone) {
        UpdateGame();
        if (phase != LevelDone) break;
        EXPECT_GE(figureX, lastX);
        lastX = figureX;
        if (jumpStep == 1) ++hops;
        EXPECT_LE(playerColumn, lastColumn + 1);
    }
    EXPECT_EQ(hops, lastColumn + 1 - 3);
    EXPECT_EQ(lastX, (lastColumn + 1) * cellWidth + cellWidth / 2);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), int16_t{12}), hops);
    EXPECT_EQ(level, 1);
}

TEST_F(PhaseTest, GoalSoundsNeverRepeatAndTheFirstOfARunIsNotEight) {
    const std::set<int16_t> goalSounds = {8, 14, 15, 16, 17, 18, 19, 20};
    std::set<int16_t> heard;
    for (uint32_t seed = 1; seed <= 50; ++seed) {
        game::SeedRules(seed);
        lastGoalSound = 0;  // as at program start
        int16_t previous = -1;
        for (int n = 0; n < 12; ++n) {
            CalmField();
            RestAt(lastColumn, 0);
            livesLostThisLevel = static_cast<uint8_t>(n % 4 == 3 ? 1 : 0);
            sounds.clear();
            UpdateGame();
            ASSERT_EQ(sounds.size(), 1u);
            const int16_t s = sounds[0];
            ASSERT_TRUE(goalSounds.count(s)) << s;
            if (n == 0) {
                EXPECT_NE(s, 8) << "seed " << seed;
            }
            EXPECT_NE(s, previous);
            previous = s;
            heard.insert(s);
        }
    }
    EXPECT_EQ(heard, goalSounds);

    // After two lives lost in the level the goal sound is always 28, and the pick is kept.
    lastGoalSound = 3;
    livesLostThisLevel = 2;
    RestAt(lastColumn, 0);
    sounds.clear();
    UpdateGame();
    EXPECT_EQ(sounds, std::vector<int16_t>{28});
    EXPECT_EQ(lastGoalSound, 3);
}

TEST_F(PhaseTest, DyingShowsItsStepsThenRepeatsTheLevel) {
    level = 3;
    SetUpLevel();
    CalmField();
    RestAt(2, 2);
    lives = 3;
    score = 250;
    livesLostThisLevel = 0;
    items[0] = {2, 2, Deadly, 1000};
    UpdateGame();
    ASSERT_EQ(phase, Dying);
    sounds.clear();
    std::vector<int16_t> steps;
    int frames = 0;
    while (phase == Dying && frames < 100) {
        UpdateGame();
        ++frames;
        if (phase == Dying) steps.push_back(jumpStep);
    }
    // One frame for the timer (the figure still rests), then the dying count runs 14..23, one
    // step every second frame.
    std::vector<int16_t> expected = {0};
    for (int16_t s = 14; s <= 23; ++s) {
        expected.push_back(s);
        expected.push_back(s);
    }
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(lives, 2);
    EXPECT_EQ(livesLostThisLevel, 1);
    EXPECT_TRUE(retryLevel);
    EXPECT_EQ(level, 3);
    EXPECT_EQ(score, 250);
    EXPECT_EQ(phase, Ready);
    EXPECT_EQ(levelChanges, 1);
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_TRUE(sounds[0] == 5 || sounds[0] == 26 || sounds[0] == 27);
    EXPECT_EQ(jumpStep, 1);  // the new entry hop is prepared
}

// The goal and a death wait for their sounds: the exit hops start, and the life is taken, only
// once every effect has ended. Every sound of this pack lasts 300 ms on a real device.
TEST_F(PhaseTest, TheGoalAndADeathWaitUntilTheirSoundsHaveEnded) {
    struct Device {
        uint8_t master = shell::SettingsRecord.MasterVolume;
        uint8_t effects = shell::SettingsRecord.EffectsVolume;
        soundtest::TempFile pack{"phases"};
        ~Device() {
            soundfx::ResetSoundState();
            shell::SettingsRecord.MasterVolume = master;
            shell::SettingsRecord.EffectsVolume = effects;
        }
    } device;
    std::vector<soundtest::PackSound> all(35, soundtest::Constant(1000, 300));
    device.pack.Write(soundtest::BuildPack(all, 34));
    soundfx::LoadSoundPack(device.pack.path(), false);
    soundfx::InitSoundDevice();
    ASSERT_EQ(soundfx::SoundDeviceReady, 1);
    for (int16_t n = 0; n < 35; ++n) soundfx::LoadStaticSound(n);
    shell::SettingsRecord.MasterVolume = 10;
    shell::SettingsRecord.EffectsVolume = 10;
    const auto silent = [] { return !soundfx::AnySoundPlaying(); };

    RestAt(lastColumn, 0);
    UpdateGame();
    ASSERT_EQ(phase, LevelDone);
    ASSERT_TRUE(soundfx::AnySoundPlaying());
    for (int i = 0; i < 5; ++i) UpdateGame();
    EXPECT_EQ(phaseTimer, 20) << "the 20 frames counted while the goal sound played";
    ASSERT_TRUE(soundtest::WaitFor(silent));
    for (int i = 0; i < 20; ++i) UpdateGame();
    EXPECT_EQ(phaseTimer, 0);
    EXPECT_EQ(jumpStep, 0);

    StartAt(0);
    CalmField();
    RestAt(2, 2);
    lives = 3;
    items[0] = {2, 2, Deadly, 1000};
    ASSERT_TRUE(soundtest::WaitFor(silent));
    UpdateGame();
    ASSERT_EQ(phase, Dying);
    for (int i = 0; i < 21; ++i) UpdateGame();  // the timer, then the dying steps up to 23
    ASSERT_EQ(jumpStep, 23);
    ASSERT_TRUE(soundfx::AnySoundPlaying());
    for (int i = 0; i < 5; ++i) UpdateGame();
    EXPECT_EQ(lives, 3) << "a life taken while the death sound played";
    EXPECT_EQ(phase, Dying);
    ASSERT_TRUE(soundtest::WaitFor(silent));
    UpdateGame();
    EXPECT_EQ(lives, 2);
    EXPECT_EQ(phase, Ready);
}

TEST_F(PhaseTest, TheLastLifeEndsTheGameWithAGameOverSound) {
    const std::set<int16_t> allowed = {6, 21, 22, 23, 24, 25, 26, 27};
    std::set<int16_t> heard;
    for (uint32_t seed = 1; seed <= 80; ++seed) {
        game::SeedRules(seed);
        CalmField();
        RestAt(2, 2);
        lives = 1;
        phase = Dying;
        phaseTimer = 0;
        jumpStep = 23;
        sounds.clear();
        UpdateGame();
        ASSERT_EQ(phase, GameOver);
        EXPECT_EQ(lives, 0);
        ASSERT_EQ(sounds.size(), 1u);
        ASSERT_TRUE(allowed.count(sounds[0])) << sounds[0];
        heard.insert(sounds[0]);
    }
    EXPECT_EQ(heard, allowed);
    EXPECT_EQ(levelChanges, 0);
}

std::vector<int> redrawCalls;  // RedrawHandler arguments, negative while SuppressFlip was clear

void RecordRedraw(uint8_t full) { redrawCalls.push_back(routs::SuppressFlip ? full : -1 - full); }

// Without a display the default seam still redraws through RedrawHandler, flip suppressed,
// and the transition returns at once.
TEST_F(PhaseTest, ALevelChangeRedrawsThroughTheDefaultSeam) {
    ShowNewLevel = routs::RedrawWithTransition;
    const routs::RedrawProc saved = routs::RedrawHandler;
    routs::RedrawHandler = RecordRedraw;
    redrawCalls.clear();
    lives = 3;
    phase = Dying;
    phaseTimer = 0;
    jumpStep = 23;
    UpdateGame();
    routs::RedrawHandler = saved;
    EXPECT_EQ(phase, Ready);
    EXPECT_EQ(redrawCalls, std::vector<int>{1});
    EXPECT_EQ(routs::SuppressFlip, 0);
}

}  // namespace
}  // namespace rulestest
