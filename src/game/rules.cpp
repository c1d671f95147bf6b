// The rules' random stream, their seams and the field's animation step.
#include "game/rules.h"

#include "core/input.h"
#include "game/world.h"

namespace game {

shell::RandomStream rulesRandom;          // seeded per game
SoundRequestProc RequestSound = nullptr;  // the sound module's effect player in a game
SoundQueryProc SoundStillPlaying = nullptr;
LevelChangeProc ShowNewLevel = nullptr;  // the full redraw and transition in a game
ScreenProc OnNewGame = nullptr;
ScreenProc OnLevelSetUp = nullptr;
HighscoreProc BestHighscore = nullptr;
FrameReads frameReads = {};  // what the frame in progress read

void SeedRules(uint32_t seed) {
    rulesRandom.state = seed;
}

int RulesRand(int n) {
    return shell::Draw(rulesRandom, n);
}

bool AskSoundStillPlaying() {
    const bool answer = SoundStillPlaying ? SoundStillPlaying() : false;
    frameReads.soundAsked = true;
    frameReads.soundAnswer = answer;
    return answer;
}

uint16_t ReadHeldKeys() {
    frameReads.keys = true;
    frameReads.keysValue = shell::HeldKeys;
    return shell::HeldKeys;
}

void Sound(int16_t number) {
    if (RequestSound) RequestSound(number);
}

}  // namespace game
