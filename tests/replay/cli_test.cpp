// marivo --verify and --replay from the command line: the line and the exit status of each
// verdict, a clear German message for every file that is no recording, and nothing else
// started (no window, no sound, no settings).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "main/tempfolder.h"
#include "replay/format.h"
#include "support/botgame.h"

namespace {

// What one run of the program left behind. A status of -1 means the child did not exit by itself,
// for instance because a signal ended it, and no expected status equals it.
struct Outcome {
    int status = -1;
    std::string out, err;
};

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The build's program with HOME in `temp`, no display and no sound device.
Outcome Marivo(const test::TempFolder& temp, const std::vector<std::string>& args) {
    // Files rather than pipes take the output, so the child can write any amount while the parent
    // only waits. Every run truncates the same two files, so their text must be read before the
    // next run starts.
    const std::string out = temp.Path("out.txt"), err = temp.Path("err.txt");
    const std::string home = temp.Sub("home");
    const pid_t pid = ::fork();
    // The child sets up its own descriptors and environment, so the test process keeps its own.
    // XDG_DATA_HOME goes because a set value could lead the data folder away from the HOME the
    // tests look in. If execv fails, _exit ends the copy without running the test program's exit
    // handlers, and 127 matches no expected status.
    if (pid == 0) {
        ::dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
        ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
        ::setenv("HOME", home.c_str(), 1);
        ::unsetenv("XDG_DATA_HOME");
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        const std::string exe = std::string(VM_BUILD_DIR) + "/marivo";
        // The pointers lead into exe and args, which both live until execv replaces the process.
        // The casts are there only for execv's parameter type.
        std::vector<char*> argv{const_cast<char*>(exe.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(exe.c_str(), argv.data());
        ::_exit(127);
    }
    // Waiting for the child's end comes first, so both files are complete when they are read.
    int status = 0;
    ::waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadAll(out), ReadAll(err)};
}

// A file that cannot be opened gives an empty vector and no error, so the caller has to check for
// that.
std::vector<uint8_t> Fixture(const std::string& name) {
    std::ifstream in(std::string(VM_SOURCE_DIR) + "/tests/recordings/" + name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

std::string Write(const test::TempFolder& temp, const std::string& name,
                  const std::vector<uint8_t>& bytes) {
    const std::string path = temp.Path(name);
    // The stream is a temporary: it is flushed and closed at the end of this statement, before a
    // child can be given the path.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
}

TEST(VerifyCommand, EachVerdictHasItsLineAndStatusAndStartsNothingElse) {
    test::TempFolder temp;
    const std::vector<uint8_t> good = Fixture("game-over.vmrec");
    ASSERT_FALSE(good.empty());
    replay::Recording r;
    ASSERT_EQ(replay::DecodeRecording(good.data(), good.size(), 1u << 20, r).result,
              replay::ReadResult::Ok);
    // Digest i is taken after (i + 1) * 64 frames, so index 2 belongs to frame 192. Encoding again
    // writes a matching CRC, and the file therefore counts as readable but different (status 1),
    // not as damaged (status 2).
    r.game.digests[2] ^= 1;
    const std::vector<uint8_t> changed = replay::EncodeRecording(r);
    // 70 bytes hold the whole 48-byte header, so the file is still known as a recording, but one
    // shorter than its header says.
    const std::vector<uint8_t> cut(good.begin(), good.begin() + 70);

    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string out;   // the whole of standard output
        const char* says;  // in standard error
    };
    const Case cases[] = {
        {"verified",
         {"--verify", Write(temp, "good.vmrec", good)},
         0,
         "score 30 level 1 frames 929 verified\n",
         ""},
        {"changed",
         {"--verify", Write(temp, "changed.vmrec", changed)},
         1,
         "score 30 level 1 frames 929 mismatch at frame 192\n",
         "weicht ab Bild 192"},
        {"cut", {"--verify", Write(temp, "cut.vmrec", cut)}, 2, "", "abgeschnitten"},
        {"foreign",
         {"--verify", Write(temp, "x.ini", {'[', 'x', ']', '\n'})},
         2,
         "",
         "keine Aufzeichnung"},
        {"missing",
         {"--verify", temp.Path("nowhere.vmrec")},
         2,
         "",
         "nicht \xC3\xB6"
         "ffnen"},
        {"a folder", {"--verify", temp.Root()}, 2, "", "keine gew\xC3\xB6hnliche Datei"},
        {"no file named", {"--verify"}, 2, "", "braucht den Namen einer Datei"},
        {"a damaged replay", {"--replay", Write(temp, "cut2.vmrec", cut)}, 2, "", "abgeschnitten"},
    };
    for (const Case& c : cases) {
        const Outcome run = Marivo(temp, c.args);
        EXPECT_EQ(run.status, c.status) << c.what << ": " << run.err;
        EXPECT_EQ(run.out, c.out) << c.what;
        // Searching for an empty string succeeds at position 0, so the verified case asks nothing
        // of standard error.
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.what << ": " << run.err;
    }
    // No settings and no data folder came into being: nothing but the check ran.
    struct stat st {};
    EXPECT_NE(::stat((temp.Root() + "/home/.local/share/vantrel-marivolant").c_str(), &st), 0);
}

TEST(ReplayCommand, PlaysTheRecordingAndEndsAfterItLeavingTheSettingsAlone) {
    test::TempFolder temp;
    testsupport::BotGame how;
    how.seed = 9;
    how.maxFrames = 80;  // about a second of play
    const std::string file =
        Write(temp, "short.vmrec", testsupport::Bytes(testsupport::PlayBotGame(how)));
    const Outcome run = Marivo(temp, {"--replay", file, "WINDOW"});
    EXPECT_EQ(run.status, 0) << run.err;
    // Only the settings file is looked for here; a data folder without it would pass.
    struct stat st {};
    EXPECT_NE(
        ::stat((temp.Root() + "/home/.local/share/vantrel-marivolant/marivo.ini").c_str(), &st), 0);
}

}  // namespace
