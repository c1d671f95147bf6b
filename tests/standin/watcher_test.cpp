// The volume watcher against the stand-in mixer (preloaded): a "game" child process opens the
// system volume, changes it and ends in one of the ways a program ends; the value the child
// found must come back within a second, unless someone else changed it after us.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "main/tempfolder.h"
#include "platform/clock.h"
#include "platform/mixer.h"
#include "soundfx/volume.h"

namespace {

struct Level {
    long left = -1, right = -1;
};

Level ReadLevel(const std::string& path) {
    Level l;
    if (std::FILE* f = std::fopen(path.c_str(), "r")) {
        if (std::fscanf(f, "%ld %ld", &l.left, &l.right) != 2) l = Level{};
        std::fclose(f);
    }
    return l;
}

void WriteLevel(const std::string& path, long left, long right) {
    std::FILE* f = std::fopen((path + ".new").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "%ld %ld\n", left, right);
    std::fclose(f);
    ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
}

// Waits up to `ms` for the level to become `want`; the level last seen.
Level AwaitLevel(const std::string& path, long want, int ms) {
    const uint64_t end = platform::Microseconds() + static_cast<uint64_t>(ms) * 1000;
    Level l = ReadLevel(path);
    while ((l.left != want || l.right != want) && platform::Microseconds() < end) {
        usleep(5000);
        l = ReadLevel(path);
    }
    return l;
}

enum class End { Kill, Abort, Crash, ExitWithoutClosing, NormalClose, PlayerChangedFirst };

// The child: what the program does at start-up, then its end. `ready` tells the parent when
// the child has set the volume (the player's change happens then).
[[noreturn]] void Game(End end, int ready, int go) {
    platform::StartVolumeWatcher();
    soundfx::OpenMasterVolume();
    const uint16_t step5 = soundfx::VolumeStepToMixer(5);
    soundfx::SetMasterVolume(step5, step5);
    char c = 'r';
    if (write(ready, &c, 1) != 1) _exit(3);
    if (read(go, &c, 1) != 1) _exit(4);
    switch (end) {
        case End::Kill:
            raise(SIGKILL);
            break;
        case End::Abort:
            std::abort();
        case End::Crash:
            raise(SIGSEGV);
            break;
        case End::ExitWithoutClosing:
        case End::PlayerChangedFirst:
            _exit(0);
        case End::NormalClose:
            soundfx::CloseMasterVolume();
            _exit(0);
    }
    _exit(5);
}

class Watcher : public ::testing::Test {
  protected:
    void SetUp() override {
        path_ = folder_.Path("master");
        WriteLevel(path_, 60000, 60000);
        setenv("VM_STANDIN_MIXER", path_.c_str(), 1);
    }
    void TearDown() override { unsetenv("VM_STANDIN_MIXER"); }

    // Runs the child to its end; the level the child had set before it ended.
    Level Run(End end) {
        int ready[2], go[2];
        EXPECT_EQ(pipe(ready), 0);
        EXPECT_EQ(pipe(go), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            close(ready[0]);
            close(go[1]);
            Game(end, ready[1], go[0]);
        }
        close(ready[1]);
        close(go[0]);
        char c = 0;
        EXPECT_EQ(read(ready[0], &c, 1), 1);
        const Level during = ReadLevel(path_);
        if (end == End::PlayerChangedFirst) WriteLevel(path_, 12345, 12345);
        EXPECT_EQ(write(go[1], &c, 1), 1);
        close(ready[0]);
        close(go[1]);
        int status = 0;
        EXPECT_EQ(waitpid(pid, &status, 0), pid);
        return during;
    }

    test::TempFolder folder_;
    std::string path_;
};

TEST_F(Watcher, PutsTheVolumeBackAfterEveryEnd) {
    const struct {
        End end;
        const char* name;
    } cases[] = {{End::Kill, "SIGKILL"},
                 {End::Abort, "abort"},
                 {End::Crash, "SIGSEGV"},
                 {End::ExitWithoutClosing, "_exit without closing"},
                 {End::NormalClose, "normal close"}};
    for (const auto& c : cases) {
        WriteLevel(path_, 60000, 60000);
        const Level during = Run(c.end);
        EXPECT_EQ(during.left, 32770) << c.name;
        EXPECT_EQ(during.right, 32770) << c.name;
        const Level after = AwaitLevel(path_, 60000, 1000);
        EXPECT_EQ(after.left, 60000) << c.name;
        EXPECT_EQ(after.right, 60000) << c.name;
    }
}

TEST_F(Watcher, LeavesAValueThePlayerSetAlone) {
    Run(End::PlayerChangedFirst);
    // Give a wrong watcher time to do harm.
    usleep(300000);
    const Level after = ReadLevel(path_);
    EXPECT_EQ(after.left, 12345);
    EXPECT_EQ(after.right, 12345);
}

TEST_F(Watcher, EndsWithTheGame) {
    // As the subreaper, the test inherits the game's watcher when the game dies, and can see
    // whether it ends.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    for (const End end : {End::Kill, End::NormalClose}) {
        Run(end);
        const uint64_t deadline = platform::Microseconds() + 1000000;
        bool allGone = false;
        while (!allGone && platform::Microseconds() < deadline) {
            int status = 0;
            const pid_t reaped = waitpid(-1, &status, WNOHANG);
            allGone = reaped < 0 && errno == ECHILD;
            if (reaped == 0) usleep(5000);
        }
        EXPECT_TRUE(allGone) << "a watcher still runs a second after the game";
    }
    prctl(PR_SET_CHILD_SUBREAPER, 0);
}

TEST(VolumeSteps, AFirstStartStepIsNeverAboveTheSystemLevel) {
    const struct {
        uint16_t level;
        uint8_t step;
    } cases[] = {{0, 0},     {6557, 0},  {6558, 1},  {26214, 3}, {26217, 4},
                 {32770, 5}, {60000, 9}, {65534, 9}, {65535, 10}};
    for (const auto& c : cases) {
        const uint8_t step = soundfx::VolumeStepAtOrBelow(c.level);
        EXPECT_EQ(step, c.step) << c.level;
        EXPECT_LE(soundfx::VolumeStepToMixer(step), c.level) << c.level;
    }
}

}  // namespace
