// The system volume against the stand-in mixer (linked in): "game" child processes open the
// system volume, set their level and end in one of the ways a program ends; afterwards the
// player's level must be back within a second in each channel that still held a game's
// level, whoever ended first and however, and a channel the player changed keeps the change.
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
bool operator==(Level a, Level b) { return a.left == b.left && a.right == b.right; }
std::ostream& operator<<(std::ostream& out, Level l) {
    return out << l.left << "/" << l.right;
}

Level ReadLevel(const std::string& path) {
    Level l;
    if (std::FILE* f = std::fopen(path.c_str(), "r")) {
        if (std::fscanf(f, "%ld %ld", &l.left, &l.right) != 2) l = Level{};
        std::fclose(f);
    }
    return l;
}

void WriteLevel(const std::string& path, Level l) {
    std::FILE* f = std::fopen((path + ".new").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "%ld %ld\n", l.left, l.right);
    std::fclose(f);
    ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
}

// Waits up to `ms` for the level to become `want`; the level last seen.
Level AwaitLevel(const std::string& path, Level want, int ms) {
    const uint64_t end = platform::Microseconds() + static_cast<uint64_t>(ms) * 1000;
    Level l = ReadLevel(path);
    while (!(l == want) && platform::Microseconds() < end) {
        usleep(5000);
        l = ReadLevel(path);
    }
    return l;
}

enum class End { Kill, KillGroup, Abort, Crash, ExitWithoutClosing, NormalClose };

const char* Name(End end) {
    switch (end) {
        case End::Kill: return "SIGKILL";
        case End::KillGroup: return "SIGKILL of the process group";
        case End::Abort: return "abort";
        case End::Crash: return "SIGSEGV";
        case End::ExitWithoutClosing: return "_exit without closing";
        case End::NormalClose: return "normal close";
    }
    return "?";
}

constexpr Level kPlayer{60000, 40000};  // the player's level before any start
const Level kStep3{19664, 19664}, kStep5{32770, 32770};

// One copy of the game in a child process: what the program does at start-up (the watcher,
// the note folder, the mixer opened and set to "Gesamt"), then, told to, its end.
class Copy {
  public:
    struct Options {
        int step = 5;
        bool watcher = true;  // without it, as if the watcher had been killed too
        std::string noteFolder;
    };

    void Start(const Options& options) {
        int ready[2], go[2];
        ASSERT_EQ(pipe(ready), 0);
        ASSERT_EQ(pipe(go), 0);
        pid_ = fork();
        ASSERT_GE(pid_, 0);
        if (pid_ == 0) {
            close(ready[0]);
            close(go[1]);
            Run(options, ready[1], go[0]);
        }
        close(ready[1]);
        close(go[0]);
        ready_ = ready[0];
        go_ = go[1];
    }

    // True once the copy has set its level; false when it died on the way.
    bool AwaitReady() {
        char c = 0;
        return read(ready_, &c, 1) == 1;
    }

    void End(enum End end) {
        const char c = static_cast<char>(end);
        if (write(go_, &c, 1) != 1) {
            // Already gone; waiting below still collects it.
        }
        Collect();
    }

    void Collect() {
        if (pid_ <= 0) return;
        int status = 0;
        EXPECT_EQ(waitpid(pid_, &status, 0), pid_);
        close(ready_);
        close(go_);
        pid_ = -1;
    }

    ~Copy() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            Collect();
        }
    }

  private:
    [[noreturn]] static void Run(const Options& o, int ready, int go) {
        setpgid(0, 0);  // a process group of its own, as a shell starts a job
        platform::SetVolumeNoteFolder(o.noteFolder);
        if (o.watcher) platform::StartVolumeWatcher();
        soundfx::OpenMasterVolume();
        const uint16_t m = soundfx::VolumeStepToMixer(o.step);
        soundfx::SetMasterVolume(m, m);
        char c = 'r';
        if (write(ready, &c, 1) != 1) _exit(3);
        if (read(go, &c, 1) != 1) _exit(4);
        switch (static_cast<enum End>(c)) {
            case End::Kill: raise(SIGKILL); break;
            case End::KillGroup: kill(0, SIGKILL); break;
            case End::Abort: std::abort();
            case End::Crash: raise(SIGSEGV); break;
            case End::ExitWithoutClosing: _exit(0);
            case End::NormalClose:
                soundfx::CloseMasterVolume();
                platform::StopVolumeWatcher();
                _exit(0);
        }
        _exit(5);
    }

    pid_t pid_ = -1;
    int ready_ = -1, go_ = -1;
};

class Watcher : public ::testing::Test {
  protected:
    void SetUp() override {
        path_ = folder_.Path("master");
        notes_ = folder_.Sub("data");
        WriteLevel(path_, kPlayer);
        setenv("VM_STANDIN_MIXER", path_.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("VM_STANDIN_MIXER");
        unsetenv("VM_STANDIN_DIE_AFTER_WRITE");
    }

    Copy::Options At(int step, bool notes = true) const {
        Copy::Options o;
        o.step = step;
        o.noteFolder = notes ? notes_ : std::string();
        return o;
    }

    test::TempFolder folder_;
    std::string path_, notes_;
};

TEST_F(Watcher, PutsEachChannelBackAfterEveryEnd) {
    for (const End end : {End::Kill, End::KillGroup, End::Abort, End::Crash,
                          End::ExitWithoutClosing, End::NormalClose}) {
        for (const bool notes : {true, false}) {
            SCOPED_TRACE(testing::Message() << Name(end) << (notes ? "" : ", no note folder"));
            WriteLevel(path_, kPlayer);
            Copy game;
            game.Start(At(5, notes));
            ASSERT_TRUE(game.AwaitReady());
            EXPECT_EQ(ReadLevel(path_), kStep5);
            game.End(end);
            EXPECT_EQ(AwaitLevel(path_, kPlayer, 1000), kPlayer);
        }
    }
}

TEST_F(Watcher, KeepsWhatThePlayerChangedInEachChannel) {
    // One rule for every end: a channel goes back only where it still holds the game's level.
    const struct {
        Level changed, after;
    } cases[] = {{{50000, 50000}, {50000, 50000}},  // both turned: both kept
                 {{50000, 32770}, {50000, 40000}},  // only the left one: the right comes back
                 {{32770, 9000}, {60000, 9000}}};
    for (const End end : {End::NormalClose, End::Kill}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << Name(end) << ", changed to " << c.changed);
            WriteLevel(path_, kPlayer);
            Copy game;
            game.Start(At(5));
            ASSERT_TRUE(game.AwaitReady());
            WriteLevel(path_, c.changed);
            game.End(end);
            // Give a wrong watcher time to do harm.
            usleep(300000);
            EXPECT_EQ(ReadLevel(path_), c.after);
        }
    }
}

TEST_F(Watcher, KnowsTheGamesValueBeforeTheMixerHoldsIt) {
    // The copy dies right after its write reached the mixer, before anything else it does.
    const std::string trigger = folder_.Path("die");
    WriteLevel(trigger, Level{0, 0});
    setenv("VM_STANDIN_DIE_AFTER_WRITE", trigger.c_str(), 1);
    Copy game;
    game.Start(At(5, false));
    EXPECT_FALSE(game.AwaitReady());
    game.Collect();
    EXPECT_NE(access(trigger.c_str(), F_OK), 0) << "the stand-in never wrote";
    EXPECT_EQ(AwaitLevel(path_, kPlayer, 1000), kPlayer);
}

TEST_F(Watcher, TwoCopiesLeaveThePlayersLevelWhicheverEndsFirst) {
    for (const End end : {End::NormalClose, End::Kill}) {
        for (const bool firstEndsFirst : {true, false}) {
            for (const int secondStep : {3, 5}) {
                SCOPED_TRACE(testing::Message() << Name(end) << ", second at step " << secondStep
                                                << (firstEndsFirst ? ", first" : ", second")
                                                << " ends first");
                WriteLevel(path_, kPlayer);
                Copy first, second;
                first.Start(At(5));
                ASSERT_TRUE(first.AwaitReady());
                second.Start(At(secondStep));
                ASSERT_TRUE(second.AwaitReady());
                const Level both = secondStep == 3 ? kStep3 : kStep5;
                EXPECT_EQ(ReadLevel(path_), both);
                (firstEndsFirst ? first : second).End(end);
                usleep(200000);  // the first one's watcher, if any, has done its job
                // The copy still running keeps a game's level, not the desktop's.
                EXPECT_EQ(ReadLevel(path_), both);
                (firstEndsFirst ? second : first).End(end);
                EXPECT_EQ(AwaitLevel(path_, kPlayer, 1000), kPlayer);
            }
        }
    }
}

TEST_F(Watcher, ARelativeNoteFolderIsTheSameFolderForTheWatcher) {
    // A relative XDG_DATA_HOME gives a relative data folder; the watcher works from "/",
    // and there it must still find the note that tells it another copy holds the mixer.
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(folder_.Root().c_str()), 0);
    Copy::Options o = At(5);
    o.noteFolder = "data/";
    Copy first, second;
    first.Start(o);
    ASSERT_TRUE(first.AwaitReady());
    second.Start(o);  // the same step: the mixer holds the first copy's own value too
    ASSERT_TRUE(second.AwaitReady());
    EXPECT_EQ(chdir(here), 0);
    first.End(End::Kill);
    usleep(200000);
    EXPECT_EQ(ReadLevel(path_), kStep5) << "the first copy's watcher took the mixer from the second";
    second.End(End::Kill);
    EXPECT_EQ(AwaitLevel(path_, kPlayer, 1000), kPlayer);
}

TEST_F(Watcher, TheNextStartPutsBackWhatACopyLeftWithItsWatcherGone) {
    Copy::Options o = At(3);
    o.watcher = false;
    Copy game;
    game.Start(o);
    ASSERT_TRUE(game.AwaitReady());
    game.End(End::Kill);
    usleep(100000);
    ASSERT_EQ(ReadLevel(path_), kStep3) << "nothing was left to put back";
    // The next start opens the control with the note still there: the level comes back
    // before anything is set.
    platform::SetVolumeNoteFolder(notes_);
    int channels = 0;
    ASSERT_TRUE(platform::OpenSystemVolume(channels));
    EXPECT_EQ(ReadLevel(path_), kPlayer);
    uint16_t l = 0, r = 0;
    EXPECT_TRUE(platform::PlayerSystemVolume(l, r));
    EXPECT_EQ((Level{l, r}), kPlayer);
    platform::CloseSystemVolume();
    platform::SetVolumeNoteFolder("");
    EXPECT_EQ(ReadLevel(path_), kPlayer);

    // A note whose level the player has changed since is only history.
    game.Start(o);
    ASSERT_TRUE(game.AwaitReady());
    game.End(End::Kill);
    WriteLevel(path_, Level{5000, 5000});
    platform::SetVolumeNoteFolder(notes_);
    ASSERT_TRUE(platform::OpenSystemVolume(channels));
    platform::CloseSystemVolume();
    platform::SetVolumeNoteFolder("");
    EXPECT_EQ(ReadLevel(path_), (Level{5000, 5000}));
}

TEST_F(Watcher, EndsWithTheGameInASessionOfItsOwn) {
    // As the subreaper, the test inherits the game's watcher when the game dies, and can see
    // whether it ends.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    for (const End end : {End::Kill, End::KillGroup, End::NormalClose}) {
        SCOPED_TRACE(Name(end));
        Copy game;
        game.Start(At(5));
        ASSERT_TRUE(game.AwaitReady());
        game.End(end);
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

TEST(VolumeSteps, AFirstStartTakesTheNearestStepAndNeverMutes) {
    const struct {
        uint16_t level;
        uint8_t step;
    } cases[] = {{0, 0},      {1, 1},     {3277, 1},   {6554, 1},   {9834, 1},
                 {9835, 2},   {13107, 2}, {26214, 4},  {32768, 5},  {41288, 6},
                 {62258, 9},  {62259, 10}, {65535, 10}};
    for (const auto& c : cases) {
        EXPECT_EQ(soundfx::VolumeStepNearest(c.level), c.step) << c.level;
    }
}

}  // namespace
