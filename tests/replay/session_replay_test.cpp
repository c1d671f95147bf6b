// A game session's own recording: it verifies, and watching it draws the game's pictures again,
// frame by frame, through pauses and a lost focus (whose return rebuilds the screen).
#include <utility>
#include <vector>

#include "core/settings.h"
#include "game/record.h"
#include "game/screen.h"
#include "game/screen_fixture.h"
#include "game/session.h"
#include "main/window.h"
#include "replay/played.h"
#include "replay/verify.h"
#include "replay/watch.h"
#include "support/autoplayer.h"

namespace {

using Frames = std::vector<std::pair<uint32_t, uint32_t>>;  // frame number, picture hash
Frames drawn;
int frameNumber = 0;

// The screen as shown, without the replay's banner.
uint32_t ScreenHash() {
    const platform::Surface& s = *routs::PrimarySurface;
    uint32_t h = 2166136261u;
    for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) {
            if (y >= game::kWatchBannerY && y < game::kWatchBannerY + game::kWatchBannerHeight &&
                x >= game::kWatchBannerX && x < game::kWatchBannerX + game::kWatchBannerWidth)
                continue;
            h = (h ^ s.pixels[static_cast<size_t>(y) * s.pitch + x]) * 16777619u;
        }
    }
    return h;
}

void NoteFrame(uint32_t frame) {
    drawn.push_back({frame, ScreenHash()});
}

void Key(uint16_t key) {
    shell::GameWindowProc(shell::WM_KEYDOWN, key, 0);
}

// The player: the autoplayer's keys, a pause, a lost focus and its return, then Escape.
void Play() {
    ++frameNumber;
    if (frameNumber == 3) Key(39);
    if (frameNumber == 400 || frameNumber == 460) Key(80);
    if (frameNumber == 700) {
        platform::MarkAllSurfacesLost();  // as the shell does when the focus goes
        shell::GameWindowProc(shell::WM_ACTIVATEAPP, 0, 0);
    }
    if (frameNumber == 740) shell::GameWindowProc(shell::WM_ACTIVATEAPP, 1, 0);
    if (frameNumber == 780) Key(80);  // the return leaves the game paused
    if (frameNumber > 3 && shell::Paused == 0) shell::HeldKeys |= testsupport::ChooseKeys();
    if (frameNumber == 2600) Key(27);
}

class SessionReplay : public screentest::ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        game::sessionFrameMicros = 0;
        game::OnSessionFrame = Play;
        game::OnGameFrameDrawn = NoteFrame;
        shell::DeactivationWaitMs = 0;
        shell::StartupComplete = 1;
        shell::SettingsRecord.KeyRight = 39;
        shell::SettingsRecord.KeyLeft = 37;
        shell::SettingsRecord.KeyUp = 38;
        shell::SettingsRecord.KeyDown = 40;
        drawn.clear();
        frameNumber = 0;
    }
    void TearDown() override {
        shell::DeactivationWaitMs = 1000;
        ScreenTest::TearDown();
    }
};

TEST_F(SessionReplay, ThePlayedGameVerifiesAndItsReplayShowsTheSamePictures) {
    ASSERT_EQ(game::RunGameSession(), 0);
    const game::GameRecord& played = game::playedGame;
    ASSERT_GT(played.frames.size(), 2500u);
    int paused = 0, undrawn = 0;
    for (uint8_t f : played.frames) {
        paused += (f & game::kFramePaused) != 0;
        undrawn += (f & game::kFrameNotDrawn) != 0;
    }
    EXPECT_GT(paused, 40);
    EXPECT_GT(undrawn, 10);

    const std::vector<uint8_t> bytes = replay::PlayedRecordingBytes();
    const replay::Verification v = replay::VerifyRecording(bytes.data(), bytes.size(), 1u << 20);
    EXPECT_EQ(v.verdict, replay::Verdict::Verified) << v.message;
    EXPECT_EQ(v.frames, played.frames.size());
    EXPECT_EQ(v.score, static_cast<uint32_t>(played.score));

    const Frames inGame = drawn;
    drawn.clear();
    game::OnSessionFrame = nullptr;
    EXPECT_EQ(replay::WatchRecording(replay::PlayedRecording(), "Test"), 0);
    ASSERT_EQ(drawn.size(), inGame.size());
    for (size_t i = 0; i < drawn.size(); ++i) {
        ASSERT_EQ(drawn[i].first, inGame[i].first) << i;
        ASSERT_EQ(drawn[i].second, inGame[i].second) << "the picture of frame " << drawn[i].first;
    }
}

}  // namespace
