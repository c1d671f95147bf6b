// A bot game recorded as the session records it.
#include "support/botgame.h"

#include "core/input.h"
#include "game/rules.h"
#include "game/update.h"
#include "game/world.h"
#include "support/autoplayer.h"

namespace testsupport {

// Plays a whole game without drawing and returns the record of its frames. PlayBotGame resets the
// world and the input, puts its own sound hooks in place, starts the game from the record, then
// loops: animate, choose keys, update, note the frame. The hooks share one countdown, which
// StartSound sets and the loop runs down. Bytes turns a finished record into file contents.
std::function<void(int16_t)> effectWatcher;

namespace {

int soundFramesLeft = 0;  // the stand-in device: frames the last effect still plays

void StartSound(int16_t number) {
    soundFramesLeft = 25;
    if (effectWatcher) effectWatcher(number);
}
bool SoundPlays() {
    return soundFramesLeft > 0;
}

}  // namespace

game::GameRecord PlayBotGame(const BotGame& how) {
    game::ResetGameState();
    shell::ResetInputState();
    game::RequestSound = StartSound;
    game::SoundStillPlaying = SoundPlays;
    game::ShowNewLevel = nullptr;
    soundFramesLeft = 0;

    game::GameRecord record;
    game::BeginRecord(record, how.seed, how.seed ^ 0x5A5A5A5Au, how.highscore, how.startLevel);
    // BestHighscore is read by NewGame; here it gives the recorded value.
    static int32_t highscore = 0;
    highscore = how.highscore;
    game::BestHighscore = [] { return highscore; };
    game::StartRecordedGame(record);

    uint8_t input = game::kFrameRulesRan;
    for (int f = 0; f < how.maxFrames; ++f) {
        game::frameReads = {};
        // With pauseEvery at 200, frames 160 to 199 of each 200 are paused; at 40 or less, every
        // frame is.
        const bool paused = how.pauseEvery > 0 && f % how.pauseEvery >= how.pauseEvery - 40;
        const bool drawn =
            !(how.focusLossAt >= 0 && f >= how.focusLossAt && f < how.focusLossAt + 30);
        shell::Paused = paused ? 1 : 0;
        if (drawn && !paused) game::AnimateField();
        const bool ran = drawn && !paused;
        if (ran) {
            shell::HeldKeys = how.keys ? how.keys() : testsupport::ChooseKeys();
            game::UpdateGame();
        }
        // Runs down in paused and undrawn frames too. An effect started in frame f still plays in
        // the update of f + 24 and is over by f + 25.
        if (soundFramesLeft > 0) --soundFramesLeft;
        input = game::FrameInput(drawn, paused, ran, input);
        game::NoteFrame(record, input);
        // Comes after NoteFrame, so the frame that ends the game is in the record too.
        if (shell::PendingCommand == shell::CmdBack) break;
        shell::PendingCommand = 0;
        if (how.stopAfter && how.stopAfter(f)) break;
    }
    shell::Paused = 0;
    game::CloseRecord(record);
    return record;
}

std::vector<uint8_t> Bytes(const game::GameRecord& record) {
    replay::Recording r;
    r.gameVersion = "1.0.0";
    r.game = record;
    return replay::EncodeRecording(r);
}

}  // namespace testsupport
