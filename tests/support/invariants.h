// The world's invariants after a frame, shared by the soak runs.
#pragma once

#include <cstdint>
#include <string>

namespace testsupport {

// Follows one game frame by frame: score and level never fall within it, and an item may share
// the goal's cell only in the frame the goal moved onto it.
class WorldChecker {
public:
    // Takes the world as it stands after a set-up as the first state.
    void Start();
    // The first broken invariant of the world as it stands, or an empty text; either way the
    // world becomes the state the next frame is compared with.
    std::string Check();

private:
    int32_t lastScore_ = 0;
    int16_t lastLevel_ = 0;
    int16_t lastGoalColumn_ = 0, lastGoalRow_ = 0;
};

// An effect number the sound pack holds (0..33).
bool ValidSoundNumber(int16_t number);

}  // namespace testsupport
