// A game as its rules saw it: how it began, one input byte per frame and the world's digest
// every 64 frames. The session keeps one while a game runs; a recording file holds one; the
// rules run one again, frame by frame, to show or to check it.
#pragma once

#include <cstdint>
#include <vector>

namespace game {

// The bits of a frame's input byte.
constexpr uint8_t kFrameKeys = 0x0F;          // the held direction bits the rules read
constexpr uint8_t kFramePaused = 0x10;        // the drawing pass found the game paused
constexpr uint8_t kFrameRulesRan = 0x20;      // UpdateGame ran
constexpr uint8_t kFrameSoundPlaying = 0x40;  // the answer to "does an effect still play?"
constexpr uint8_t kFrameNotDrawn = 0x80;      // no drawing pass: the display was not usable

constexpr uint32_t kDigestSpacing = 64;  // a digest after every 64th frame

struct GameRecord {
    // How the game began.
    uint32_t rulesSeed = 0;     // the rules' stream
    uint32_t screenSeed = 0;    // the program's stream at the start (its transitions)
    int32_t highscore = 0;      // the best highscore shown at the start
    int16_t startLevel = 0;     // level index of the first level
    uint8_t lastGoalSound = 0;  // the goal sound picked last before this game (0..7)
    // Frame by frame.
    std::vector<uint8_t> frames;    // one input byte per frame
    std::vector<uint16_t> digests;  // after frames 64, 128, ...: WorldDigest folded to 16 bits
    // How it ended.
    int32_t score = 0;
    int16_t level = 0;         // level index at the end
    uint32_t finalDigest = 0;  // WorldDigest after the last frame
};

// A 32-bit hash of everything the rules keep (the world, the rules' stream, the goal sound
// picked last), in a fixed order and byte order, so that every build computes the same; the
// drawing's own marks (painted stages, cells to repaint, the highscore the bar shows) are left
// out.
uint32_t WorldDigest();
// The 16 bits of a digest that a recording keeps every 64 frames.
inline uint16_t FoldDigest(uint32_t d) {
    return static_cast<uint16_t>(d ^ (d >> 16));
}

// Begins `record` for the game about to start (its start values; no frames).
void BeginRecord(GameRecord& record, uint32_t rulesSeed, uint32_t screenSeed, int32_t highscore,
                 int16_t startLevel);
// Seeds the rules, resets the world and starts the game of `record` (the session's start).
void StartRecordedGame(const GameRecord& record);
// Builds a frame's input byte from what happened and what the rules read in it (frameReads):
// a value the rules did not read repeats the previous frame's, so runs stay long.
uint8_t FrameInput(bool drawn, bool pausedWhenDrawn, bool rulesRan, uint8_t previous);
// Appends a frame's input and, after every 64th frame, the digest.
void NoteFrame(GameRecord& record, uint8_t input);
// Closes `record` with the score, the level and the digest of the game as it stands.
void CloseRecord(GameRecord& record);

// Runs one recorded frame's rules, as the session ran them: the field's step when the frame was
// drawn and not paused, then UpdateGame with the recorded keys when it ran. The seams decide what
// else happens (nothing when they are empty).
void RunRulesFrame(uint8_t input);
// The sound answer of the frame RunRulesFrame runs (SoundStillPlaying of a replay or a check).
extern bool recordedSoundAnswer;
bool RecordedSoundAnswer();

}  // namespace game
