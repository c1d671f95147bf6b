// A game's record: its digest, its frames' input bytes, and one recorded frame run again.
#include "game/record.h"

#include "core/input.h"
#include "game/rules.h"
#include "game/update.h"
#include "game/world.h"

namespace game {

// Holds the sound bit of the last input byte given to RunRulesFrame; RecordedSoundAnswer hands it
// out until the next frame replaces it.
bool recordedSoundAnswer = false;  // what the frame being run again heard about its sounds

namespace {

// FNV-1a over the values, each as its two or four bytes, low byte first.
class Hash {
  public:
    // Bits above the low 16 are dropped, so a wider value needs Add32; -1 goes in as FF FF.
    void Add16(int32_t v) {
        Byte(static_cast<uint8_t>(v));
        Byte(static_cast<uint8_t>(v >> 8));
    }
    // The low half goes first, so 0x01020304 is hashed as 04, 03, 02, 01.
    void Add32(uint32_t v) {
        Add16(static_cast<int32_t>(v & 0xFFFFu));
        Add16(static_cast<int32_t>(v >> 16));
    }
    uint32_t value() const { return h_; }

  private:
    void Byte(uint8_t b) {
        h_ ^= b;
        h_ *= 16777619u;
    }
    uint32_t h_ = 2166136261u;
};

}  // namespace

// The order and width of the values are part of the result: adding, dropping or moving one changes
// the digests, and those stored in existing records no longer match.
uint32_t WorldDigest() {
    Hash h;
    h.Add32(static_cast<uint32_t>(score));
    h.Add16(level);
    h.Add16(lives);
    h.Add16(energy);
    h.Add16(energyPeriod);
    h.Add16(energyTick);
    h.Add16(livesLostThisLevel);
    h.Add16(retryLevel ? 1 : 0);
    h.Add16(phase);
    h.Add16(phaseTimer);
    h.Add16(extraLifeSpacing);
    h.Add16(markerCount);
    h.Add16(markerLimit);
    h.Add16(hazardSpeed);
    h.Add16(lastColumn);
    h.Add16(lastRow);
    h.Add16(cellWidth);
    h.Add16(cellHeight);
    h.Add16(fieldOriginX);
    h.Add16(fieldOriginY);
    h.Add16(fullStage);
    h.Add16(goalColumn);
    h.Add16(goalRow);
    // Only the cells in use: those outside the field are whatever a bigger field left there.
    for (int c = 0; c <= lastColumn && c < kMaxColumns; ++c) {
        for (int r = 0; r <= lastRow && r < kMaxRows; ++r) {
            const Cell& cell = cells[c][r];
            h.Add16(cell.stage);
            h.Add16(cell.growing);
            h.Add16(cell.timer);
            h.Add16(cell.marker);
            h.Add16(cell.occupant);
        }
    }
    h.Add16(playerColumn);
    h.Add16(playerRow);
    h.Add16(figureX);
    h.Add16(figureY);
    h.Add16(jumpDirection);
    h.Add16(jumpStep);
    h.Add16(doubleStep);
    h.Add16(pendingMove);
    h.Add16(moveDelay);
    h.Add16(moveDelayLength);
    h.Add16(speedBoostTimer);
    // Both steps share one 16-bit value, x in the low byte: x 3 and y 2 give 0x0203. Entry 0 is
    // left out.
    for (int i = 1; i < 16; ++i) h.Add16(stepX[i] | stepY[i] << 8);
    h.Add16(emitterCount);
    for (const Emitter& e : emitters) {
        h.Add16(e.column);
        h.Add16(e.row);
    }
    for (const Hazard& z : hazards) {
        h.Add16(z.direction);
        h.Add16(z.x);
        h.Add16(z.y);
        h.Add16(z.frame);
        h.Add16(z.frameTimer);
    }
    for (const Item& it : items) {
        h.Add16(it.column);
        h.Add16(it.row);
        h.Add16(it.kind);
        h.Add16(it.timer);
    }
    h.Add16(lastGoalSound);
    // With the generator's state included, two worlds that look alike but would draw different
    // numbers next get different digests.
    h.Add32(rulesRandom.state);
    return h.value();
}

void BeginRecord(GameRecord& record, uint32_t rulesSeed, uint32_t screenSeed, int32_t highscore,
                 int16_t startLevel) {
    // Starting from a fresh record drops the frames and digests of an earlier game.
    record = GameRecord{};
    record.rulesSeed = rulesSeed;
    record.screenSeed = screenSeed;
    record.highscore = highscore;
    record.startLevel = startLevel;
    record.lastGoalSound = lastGoalSound;
}

void StartRecordedGame(const GameRecord& record) {
    ResetWorld();
    // Set after ResetWorld so that the reset cannot overwrite it; the seeding likewise comes
    // before StartGame, so that draws made there follow the recorded seed.
    lastGoalSound = record.lastGoalSound;
    SeedRules(record.rulesSeed);
    StartGame(record.startLevel);
}

// What this frame did not ask for is carried over from the previous byte: without a key read, the
// earlier key bits stay. The rules-ran and not-drawn bits always describe this frame alone.
uint8_t FrameInput(bool drawn, bool pausedWhenDrawn, bool rulesRan, uint8_t previous) {
    uint8_t in = 0;
    in |= frameReads.keys ? static_cast<uint8_t>(frameReads.keysValue & kFrameKeys)
                          : static_cast<uint8_t>(previous & kFrameKeys);
    if (drawn ? pausedWhenDrawn : (previous & kFramePaused) != 0) in |= kFramePaused;
    if (rulesRan) in |= kFrameRulesRan;
    if (frameReads.soundAsked ? frameReads.soundAnswer : (previous & kFrameSoundPlaying) != 0)
        in |= kFrameSoundPlaying;
    if (!drawn) in |= kFrameNotDrawn;
    return in;
}

void NoteFrame(GameRecord& record, uint8_t input) {
    record.frames.push_back(input);
    // The first digest is taken when the frame count reaches kDigestSpacing, the second at twice
    // that, each from the world as it stands at this call.
    if (record.frames.size() % kDigestSpacing == 0)
        record.digests.push_back(FoldDigest(WorldDigest()));
}

void CloseRecord(GameRecord& record) {
    record.score = score;
    record.level = level;
    // Stored without FoldDigest, and covers the frames since the last spaced digest.
    record.finalDigest = WorldDigest();
}

bool RecordedSoundAnswer() {
    return recordedSoundAnswer;
}

void RunRulesFrame(uint8_t input) {
    frameReads = {};
    recordedSoundAnswer = (input & kFrameSoundPlaying) != 0;
    // The field is animated before the rules, and even when they did not run; a paused or undrawn
    // frame skips only this step.
    if ((input & (kFrameNotDrawn | kFramePaused)) == 0) AnimateField();
    if ((input & kFrameRulesRan) == 0) return;
    // Only the key bits pass, and they must be in place before UpdateGame; a frame without rules
    // leaves HeldKeys as it was.
    shell::HeldKeys = input & kFrameKeys;
    UpdateGame();
}

}  // namespace game
