// Checking a recorded game by running its rules again, with every seam to the program cut.
#include "replay/verify.h"

#include "core/input.h"
#include "game/record.h"
#include "game/rules.h"
#include "game/update.h"
#include "game/world.h"
#include "replay/format.h"

namespace replay {

namespace {

int32_t recordedHighscore = 0;  // the best highscore of the recording being checked
int32_t RecordedHighscore() {
    return recordedHighscore;
}

// The rules' seams, the goal sound of the program run and the shared input, as the caller had
// them; put back when the check is over.
struct SavedSeams {
    game::SoundRequestProc sound = game::RequestSound;
    game::SoundQueryProc query = game::SoundStillPlaying;
    game::LevelChangeProc level = game::ShowNewLevel;
    game::ScreenProc newGame = game::OnNewGame;
    game::ScreenProc levelSetUp = game::OnLevelSetUp;
    game::HighscoreProc best = game::BestHighscore;
    uint8_t goalSound = game::lastGoalSound;
    uint16_t held = shell::HeldKeys;
    uint8_t pending = shell::PendingCommand;

    ~SavedSeams() {
        game::RequestSound = sound;
        game::SoundStillPlaying = query;
        game::ShowNewLevel = level;
        game::OnNewGame = newGame;
        game::OnLevelSetUp = levelSetUp;
        game::BestHighscore = best;
        game::lastGoalSound = goalSound;
        shell::HeldKeys = held;
        shell::PendingCommand = pending;
    }
};

Verification Mismatch(Verification v, uint32_t frame) {
    v.verdict = Verdict::Mismatch;
    v.mismatchFrame = frame;
    v.message =
        "Die Aufzeichnung weicht ab Bild " + std::to_string(frame) +
        " vom Spiel ab: sie stammt nicht aus diesen Spielregeln oder wurde ver\xC3\xA4ndert.";
    return v;
}

// Runs the recorded game; `v` carries what the recording claims.
Verification RunAgain(const Recording& r, Verification v) {
    const game::GameRecord& g = r.game;
    SavedSeams saved;
    game::RequestSound = nullptr;
    game::SoundStillPlaying = game::RecordedSoundAnswer;
    game::ShowNewLevel = nullptr;
    game::OnNewGame = nullptr;
    game::OnLevelSetUp = nullptr;
    recordedHighscore = g.highscore;
    game::BestHighscore = RecordedHighscore;

    game::StartRecordedGame(g);
    const uint32_t frames = static_cast<uint32_t>(g.frames.size());
    for (uint32_t f = 0; f < frames; ++f) {
        shell::PendingCommand = 0;
        const uint8_t input = g.frames[f];
        game::RunRulesFrame(input);
        // A paused or undrawn frame in which the rules did not run leaves the world as it was.
        const bool moved = (input & game::kFrameRulesRan) != 0 ||
                           (input & (game::kFrameNotDrawn | game::kFramePaused)) == 0;
        if (moved && v.openingFrames < kOpeningFrames && ++v.openingFrames == kOpeningFrames)
            v.openingDigest = game::WorldDigest();
        const uint32_t done = f + 1;
        if (done % game::kDigestSpacing == 0 &&
            game::FoldDigest(game::WorldDigest()) != g.digests[done / game::kDigestSpacing - 1])
            return Mismatch(v, done);
        // The rules end the game after Game Over; a recording that goes on was not played.
        if (shell::PendingCommand == shell::CmdBack && done < frames) return Mismatch(v, done);
    }
    if (game::WorldDigest() != g.finalDigest || game::score != g.score || game::level != g.level)
        return Mismatch(v, frames);
    if (v.openingFrames < kOpeningFrames) v.openingDigest = game::WorldDigest();
    v.verdict = Verdict::Verified;
    return v;
}

}  // namespace

Verification VerifyRecording(const uint8_t* data, size_t size, uint32_t maxFrames) {
    Verification v;
    Recording r;
    const ReadOutcome read = DecodeRecording(data, size, maxFrames, r);
    if (read.result != ReadResult::Ok) {
        v.verdict = Verdict::Damaged;
        v.message = read.message;
        return v;
    }
    v.score = static_cast<uint32_t>(r.game.score);
    v.level = static_cast<uint16_t>(r.game.level + 1);
    v.frames = static_cast<uint32_t>(r.game.frames.size());
    v.gameVersion = r.gameVersion;
    return RunAgain(r, v);
}

std::string VerdictLine(const Verification& v) {
    if (v.verdict == Verdict::Damaged) return v.message;
    std::string line = "score " + std::to_string(v.score) + " level " + std::to_string(v.level) +
                       " frames " + std::to_string(v.frames);
    if (v.verdict == Verdict::Verified) return line + " verified";
    return line + " mismatch at frame " + std::to_string(v.mismatchFrame);
}

}  // namespace replay
