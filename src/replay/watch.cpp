// Watching a recorded game: the session's frame loop with the input taken from the recording.
#include "replay/watch.h"

#include "core/input.h"
#include "core/rand.h"
#include "core/shell.h"
#include "game/record.h"
#include "game/rules.h"
#include "game/screen.h"
#include "game/session.h"
#include "game/update.h"
#include "game/world.h"
#include "platform/clock.h"
#include "routs/display.h"
#include "routs/effects.h"
#include "soundfx/sound.h"

namespace replay {

namespace {

constexpr int kSpeedCount = 4;
constexpr uint32_t kEndHoldFrames = 77;  // the last picture stays about a second

int32_t watchedHighscore = 0;  // the best highscore the watched game began with
int32_t WatchedHighscore() {
    return watchedHighscore;
}

// What watching changes of the program and puts back at the end: the rules' answers, the goal
// sound of this program run, and the program's stream (reseeded for the game's transitions).
struct WatchScope {
    uint8_t goalSound = game::lastGoalSound;
    shell::RandomStream program = shell::ProgramRandom;
    ~WatchScope() {
        game::ConnectRules();
        game::lastGoalSound = goalSound;
        shell::ProgramRandom = program;
        game::watchBanner.clear();
        shell::WatchingReplay = 0;
        shell::InGame = 0;
        shell::Paused = 0;
        shell::HeldKeys = 0;
        routs::SuppressFlip = 0;
        routs::RedrawHandler = routs::NoRedraw;
    }
};

bool redrawDue = false;  // frames went undrawn: the game rebuilt its screen on the return

// One recorded frame: drawn as it was drawn (with its pause), then its rules. False when the
// display cannot be drawn on now: nothing ran, and the frame waits.
bool PlayFrame(uint8_t input) {
    game::frameReads = {};
    game::recordedSoundAnswer = (input & game::kFrameSoundPlaying) != 0;
    if (input & game::kFrameNotDrawn) {
        redrawDue = true;
    } else {
        // The game lost its picture with the focus, and the return drew it anew from the state
        // (sinking pads left out until they change), before this frame was drawn.
        if (redrawDue && routs::DisplayUsable()) {
            game::RedrawGameScreen(0);
            redrawDue = false;
        }
        const uint8_t watcherPause = shell::Paused;
        shell::Paused = (input & game::kFramePaused) ? 1 : 0;
        const bool drawn = game::RenderGameFrame();
        shell::Paused = watcherPause;
        if (!drawn) return false;
    }
    if (input & game::kFrameRulesRan) {
        shell::HeldKeys = input & game::kFrameKeys;
        game::UpdateGame();
    }
    return true;
}

}  // namespace

std::string WatchBannerText(const std::string& name, int speedIndex) {
    std::string text = "Wiederholung: " + name;
    if (speedIndex > 0) text += "  " + std::to_string(kWatchSpeeds[speedIndex]) + "x";
    return text;
}

int16_t WatchRecording(const Recording& recording, const std::string& name) {
    const game::GameRecord& g = recording.game;
    WatchScope scope;
    shell::Paused = 0;
    shell::InGame = 1;
    shell::WatchingReplay = 1;
    routs::RedrawHandler = game::RedrawGameScreen;
    game::hintBlink = 25;
    game::ConnectRules();
    // The rules hear what they heard in the game, not the sounds of this replay.
    game::SoundStillPlaying = game::RecordedSoundAnswer;
    watchedHighscore = g.highscore;
    game::BestHighscore = WatchedHighscore;
    int speed = 0;
    game::watchBanner = WatchBannerText(name, speed);

    soundfx::StartSeaLoop();
    game::StartRecordedGame(g);
    game::startHint = true;
    shell::SeedRandom(g.screenSeed);
    routs::RedrawWithTransition();
    shell::AppActive = 1;

    const uint32_t frames = static_cast<uint32_t>(g.frames.size());
    uint32_t next = 0, held = 0;
    redrawDue = false;
    int16_t result = -1;
    while (result < 0) {
        const uint64_t start = platform::Microseconds();
        if (next >= frames) {
            // The end: the last picture stays a moment, then back.
            if (++held >= kEndHoldFrames) result = 0;
        } else if (shell::Paused != 0) {
            // The watcher's pause: the picture with the pause text, the rules wait.
            game::RenderGameFrame();
        } else {
            // Several recorded frames per shown frame at the higher speeds; only the last
            // is presented.
            const int steps = kWatchSpeeds[speed];
            for (int s = 0; s < steps && next < frames; ++s) {
                const bool shown = s == steps - 1 || next + 1 == frames;
                routs::SuppressFlip = shown ? 0 : 1;
                const uint8_t input = g.frames[next];
                if (!PlayFrame(input)) break;
                ++next;
                if (shown && (input & game::kFrameNotDrawn) == 0 && game::OnGameFrameDrawn)
                    game::OnGameFrameDrawn(next);
                // The game's own end: Game Over left with a key.
                if (shell::PendingCommand == shell::CmdBack) {
                    shell::PendingCommand = 0;
                    next = frames;
                }
            }
            routs::SuppressFlip = 0;
        }
        shell::ProcessMessages();
        // The watcher's direction keys change the speed; the replay's keys come from the file.
        const uint16_t pressed = shell::HeldKeysUnread;
        shell::HeldKeysUnread = 0;
        shell::HeldKeysLetGo = 0;
        if ((pressed & shell::HeldRight) && !(pressed & shell::HeldLeft) && speed < kSpeedCount - 1)
            ++speed;
        if ((pressed & shell::HeldLeft) && !(pressed & shell::HeldRight) && speed > 0) --speed;
        game::watchBanner = WatchBannerText(name, speed);
        platform::WaitUntil(start + game::sessionFrameMicros);

        if (shell::PendingCommand == 0) continue;
        shell::LastCommand = shell::PendingCommand;
        shell::PendingCommand = 0;
        switch (shell::LastCommand) {
            case shell::CmdBack:
                result = 0;
                break;
            case shell::CmdHelp:
                shell::ShowHelpContents();
                break;
            case shell::CmdQuit:
                result = 1;
                break;
            default:
                break;
        }
    }
    soundfx::StopSeaLoop();
    return result;
}

}  // namespace replay
