// The real program, started from a folder of its own on SDL's headless drivers: its messages,
// its way out and the settings file it leaves behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/settings.h"
#include "core/shell.h"
#include "tempfolder.h"

namespace {

const std::string kBuildDir = VM_BUILD_DIR;

bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Copy(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    if (!in || !out) return false;
    out << in.rdbuf();
    out.close();
    return ::chmod(to.c_str(), 0755) == 0;
}

struct Outcome {
    bool exited = false;  // ended by itself (not killed at the time limit)
    int code = -1;        // the shell's view: the exit status, or 128 + the signal
    int signal = 0;       // the signal that ended it, 0 for an exit
    bool core = false;    // it left a core file
    std::string errors;   // what it wrote to standard error
    std::string output;   // what it wrote to standard output
};

// Runs `folder`/marivo with HOME inside the test folder; sends `signals` one right after the
// other (SIGTERM: what a desktop's close does) after `quitAfterMs` when that is not negative.
// `env` holds NAME=value pairs set last, over the headless defaults.
Outcome RunProgram(const test::TempFolder& temp, const std::string& exe,
                   const std::vector<std::string>& args, int quitAfterMs,
                   const std::vector<std::string>& env = {},
                   const std::vector<int>& signals = {SIGTERM}) {
    const std::string errFile = temp.Path("stderr.txt");
    const std::string outFile = temp.Path("stdout.txt");
    const std::string home = temp.Sub("home");
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::setenv("HOME", home.c_str(), 1);
        ::unsetenv("XDG_DATA_HOME");
        // Without a display a message box returns at once instead of waiting for a click.
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        for (const std::string& e : env) {
            const size_t eq = e.find('=');
            ::setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
        }
        std::vector<char*> argv{const_cast<char*>(exe.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(exe.c_str(), argv.data());
        ::_exit(127);
    }
    Outcome outcome;
    if (pid < 0) return outcome;
    const auto start = std::chrono::steady_clock::now();
    bool quitSent = false;
    for (;;) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            outcome.exited = true;
            outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
            outcome.core = WIFSIGNALED(status) && WCOREDUMP(status);
            break;
        }
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count();
        const bool quitDue = quitAfterMs >= 0 && !quitSent;
        if (quitDue && ms >= quitAfterMs) {
            for (const int sig : signals) ::kill(pid, sig);
            quitSent = true;
        }
        if (ms > 30000) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(quitDue ? 1 : 10));
    }
    outcome.errors = ReadText(errFile);
    outcome.output = ReadText(outFile);
    return outcome;
}

Outcome RunMarivo(const test::TempFolder& temp, const std::string& folder, int quitAfterMs) {
    return RunProgram(temp, folder + "/marivo", {"WINDOW"}, quitAfterMs);
}

class Program : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Exists(kBuildDir + "/marivo")) << "build the marivo target first";
        folder = temp.Sub("game");
        ASSERT_TRUE(Copy(kBuildDir + "/marivo", folder + "/marivo"));
    }
    void CopyPacks() {
        for (const char* name : {"marivo.gfx", "marivo.snd"}) {
            ASSERT_TRUE(Copy(kBuildDir + "/" + name, folder + "/" + name)) << name;
        }
    }
    std::string UserFolder() const { return temp.Path("home") + "/.local/share/vantrel-marivolant"; }

    test::TempFolder temp;
    std::string folder;
};

TEST_F(Program, WithoutPacksItReportsBothAndWritesNoSettings) {
    const Outcome run = RunMarivo(temp, folder, -1);
    ASSERT_TRUE(run.exited) << run.errors;
    EXPECT_NE(run.code, 0);
    const size_t sound = run.errors.find("Fehler!: Etwas stimmt mit dem Soundfile nicht !\n");
    const size_t pictures = run.errors.find("Fehler!: Ich kann die Grafiken nicht laden !\n");
    ASSERT_NE(sound, std::string::npos) << run.errors;
    ASSERT_NE(pictures, std::string::npos) << run.errors;
    EXPECT_LT(sound, pictures);
    EXPECT_FALSE(Exists(folder + "/marivo.ini"));
    EXPECT_FALSE(Exists(UserFolder() + "/marivo.ini"));
}

TEST_F(Program, WithPacksItRunsQuitsOnCloseAndReadsItsSettingsBack) {
    CopyPacks();
    const Outcome first = RunMarivo(temp, folder, 1500);
    ASSERT_TRUE(first.exited) << first.errors;
    EXPECT_EQ(first.signal, SIGTERM) << first.errors;  // after its normal way out
    EXPECT_EQ(first.errors.find("Fehler"), std::string::npos) << first.errors;
    const std::string ini = folder + "/marivo.ini";
    ASSERT_TRUE(Exists(ini));
    EXPECT_EQ(ReadText(ini).size(), shell::kSettingsSize);

    // Change the file as a finished game would have, and check the next run carries it.
    shell::ProgramFolder = folder + "/";
    shell::WindowsFolder = shell::ProgramFolder;
    shell::LoadSettings();
    ASSERT_EQ(shell::SettingsMissing, 0);
    shell::SettingsRecord.HighscoreScore[0] = 4711;
    shell::SettingsRecord.HighscoreName[0].Set("Probelauf");
    shell::SettingsRecord.KeyLeft = 65;
    shell::SaveSettings();

    const Outcome second = RunMarivo(temp, folder, 1500);
    ASSERT_TRUE(second.exited) << second.errors;
    EXPECT_EQ(second.signal, SIGTERM) << second.errors;
    shell::ResetSettingsState();
    shell::LoadSettings();
    ASSERT_EQ(shell::SettingsMissing, 0);
    EXPECT_EQ(int32_t{shell::SettingsRecord.HighscoreScore[0]}, 4711);  // a copy: the field is unaligned
    EXPECT_EQ(shell::SettingsRecord.HighscoreName[0].Get(), "Probelauf");
    EXPECT_EQ(shell::SettingsRecord.KeyLeft, 65);
    EXPECT_FALSE(Exists(UserFolder() + "/marivo.ini"));
}

// --help, --version and a wrong option answer at once: no display (there is none here, not
// even the dummy driver's), no sound, no settings file.
TEST_F(Program, OptionsAnswerWithoutDisplayOrSettings) {
    CopyPacks();
    struct Case {
        const char* option;
        int code;
        const char* out;  // start of standard output
        const char* err;  // part of standard error
    };
    const Case cases[] = {
        {"--help", 0, "Aufruf: marivo [WINDOW] [NOMOUSE] [DODEBUG] [INTEGER]\n", ""},
        {"--version", 0, "Vantrel Marivolant " VM_FULL_VERSION "\n", ""},
        {"--fullscren", 2, "", "marivo: unbekannte Option \"--fullscren\"\n"},
        {"-h", 2, "", "Aufruf: marivo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        const Outcome run = RunProgram(temp, folder + "/marivo", {"WINDOW", c.option}, -1);
        ASSERT_TRUE(run.exited);
        EXPECT_EQ(run.code, c.code);
        EXPECT_EQ(run.output.rfind(c.out, 0), 0u) << run.output;
        if (*c.out == '\0') {
            EXPECT_EQ(run.output, "");
        }
        EXPECT_NE(run.errors.find(c.err), std::string::npos) << run.errors;
        if (*c.err == '\0') {
            EXPECT_EQ(run.errors, "");
        }
        EXPECT_FALSE(Exists(folder + "/marivo.ini"));
        EXPECT_FALSE(Exists(temp.Path("home") + "/.local"));
    }
}

// The installed layout, in a prefix this test (maybe root) can write everywhere: the settings
// still go to the player's data folder only, and come back from there.
TEST_F(Program, AnInstalledGameWritesSettingsOnlyToThePlayersFolder) {
    const std::string program = temp.Path("usr/lib/games/vantrel-marivolant");
    const std::string data = temp.Path("usr/share/games/vantrel-marivolant");
    std::filesystem::create_directories(program);
    std::filesystem::create_directories(data);
    ASSERT_TRUE(Copy(kBuildDir + "/marivo", program + "/marivo"));
    for (const char* name : {"marivo.gfx", "marivo.snd"}) {
        ASSERT_TRUE(Copy(kBuildDir + "/" + name, data + "/" + name)) << name;
    }
    const Outcome first = RunMarivo(temp, program, 1500);
    ASSERT_TRUE(first.exited) << first.errors;
    EXPECT_EQ(first.signal, SIGTERM) << first.errors;
    EXPECT_EQ(first.errors.find("Fehler"), std::string::npos) << first.errors;
    EXPECT_FALSE(Exists(program + "/marivo.ini"));
    EXPECT_FALSE(Exists(data + "/marivo.ini"));
    const std::string ini = UserFolder() + "/marivo.ini";
    ASSERT_TRUE(Exists(ini));

    // A highscore put into the player's file is what the next run reads and keeps.
    shell::ProgramFolder = UserFolder() + "/";
    shell::WindowsFolder = shell::ProgramFolder;
    shell::LoadSettings();
    ASSERT_EQ(shell::SettingsMissing, 0);
    EXPECT_EQ(shell::SettingsRecord.FolderText.Get(), UserFolder() + "/");
    shell::SettingsRecord.HighscoreScore[0] = 815;
    shell::SaveSettings();
    const Outcome second = RunMarivo(temp, program, 1500);
    ASSERT_TRUE(second.exited) << second.errors;
    EXPECT_EQ(second.signal, SIGTERM) << second.errors;
    std::memset(&shell::SettingsRecord, 0, sizeof shell::SettingsRecord);
    shell::LoadSettings();
    ASSERT_EQ(shell::SettingsMissing, 0);
    EXPECT_EQ(int32_t{shell::SettingsRecord.HighscoreScore[0]}, 815);
    EXPECT_FALSE(Exists(program + "/marivo.ini"));
    EXPECT_FALSE(Exists(data + "/marivo.ini"));
}

// Where SDL's box cannot show (here: a display that does not answer, and no zenity), the
// message still reaches the desktop through a helper dialog; a stand-in xmessage records it.
TEST_F(Program, AMessageSDLCannotShowGoesToAHelperDialog) {
    const std::string bin = temp.Sub("bin");
    const std::string record = temp.Path("dialog.txt");
    {
        std::ofstream script(bin + "/xmessage");
        script << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done >>" << record << "\n";
    }
    ASSERT_EQ(::chmod((bin + "/xmessage").c_str(), 0755), 0);
    const Outcome run = RunProgram(temp, folder + "/marivo", {"WINDOW"}, -1,
                                   {"DISPLAY=:4711", "PATH=" + bin});
    ASSERT_TRUE(run.exited) << run.errors;
    EXPECT_NE(run.code, 0);
    const std::string shown = ReadText(record);
    const size_t sound = shown.find("Fehler!\nEtwas stimmt mit dem Soundfile nicht !\n");
    const size_t pictures = shown.find("Fehler!\nIch kann die Grafiken nicht laden !\n");
    ASSERT_NE(sound, std::string::npos) << shown;
    ASSERT_NE(pictures, std::string::npos) << shown;
    EXPECT_LT(sound, pictures);
    EXPECT_NE(run.errors.find("Fehler!: Ich kann die Grafiken nicht laden !\n"), std::string::npos);
}

// A quit asked by a signal takes the normal way out (the settings are saved) and then ends by
// that signal, so that the starting shell or script sees it. A logout sends SIGTERM and right
// after it SIGHUP: one request, not an impatient second one.
TEST_F(Program, AQuitBySignalSavesAndEndsByThatSignal) {
    CopyPacks();
    struct Case {
        const char* what;
        std::vector<int> sent;
        std::vector<int> endedBy;  // a signal of these, or none with `code`
        int code;
    };
    const Case cases[] = {
        {"logout: SIGTERM, then SIGHUP", {SIGTERM, SIGHUP}, {SIGTERM, SIGHUP}, 0},
        {"the terminal closed: SIGHUP", {SIGHUP}, {SIGHUP}, 0},
        {"Ctrl+C: SIGINT", {SIGINT}, {SIGINT}, 0},
        {"Ctrl+\\: SIGQUIT, no core file", {SIGQUIT}, {}, 131},
    };
    const std::string ini = folder + "/marivo.ini";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::unlink(ini.c_str());
        const Outcome run = RunProgram(temp, folder + "/marivo", {"WINDOW"}, 1500, {}, c.sent);
        ASSERT_TRUE(run.exited) << run.errors;
        if (c.endedBy.empty()) {
            EXPECT_EQ(run.signal, 0);
            EXPECT_EQ(run.code, c.code);
        } else {
            EXPECT_NE(std::find(c.endedBy.begin(), c.endedBy.end(), run.signal), c.endedBy.end())
                << "status " << run.code;
        }
        EXPECT_FALSE(run.core);
        EXPECT_EQ(ReadText(ini).size(), shell::kSettingsSize) << "not saved: " << run.errors;
    }
    EXPECT_FALSE(Exists(folder + "/core"));
}

// A stand-in for the helper dialog in `bin`: it notes its own open descriptors (their
// targets, one a line) in `record`, and with `hang` it then waits for a minute, as a dialog
// nobody answers; its process id goes to `record`.pid.
void StandInDialog(const std::string& bin, const std::string& record, bool hang) {
    std::ofstream script(bin + "/xmessage");
    script << "#!/bin/sh\n"
           << "echo $$ >" << record << ".pid\n"
           << "for f in /proc/$$/fd/*; do /bin/readlink \"$f\"; done >>" << record << "\n"
           << (hang ? "exec /bin/sleep 60\n" : "");
    script.close();
    ::chmod((bin + "/xmessage").c_str(), 0755);
}

// Ends the stand-in dialog; false when it had already ended (a zombie counts as ended).
bool EndStandIn(const std::string& record) {
    const std::string pid = ReadText(record + ".pid");
    if (pid.empty()) return false;
    const std::string stat = ReadText("/proc/" + std::to_string(std::stoi(pid)) + "/stat");
    const size_t paren = stat.rfind(')');
    const bool running =
        paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] != 'Z';
    ::kill(std::stoi(pid), SIGKILL);
    return running;
}

// Before the main loop nothing looks at a quit request, and start-up can wait on a dialog
// for as long as nobody answers it: a signal there ends the program at once, and its dialog
// with it.
TEST_F(Program, ASignalDuringStartUpEndsItAtOnce) {
    const std::string bin = temp.Sub("bin");
    const std::string record = temp.Path("dialog.txt");
    StandInDialog(bin, record, true);
    const Outcome run = RunProgram(temp, folder + "/marivo", {"WINDOW"}, 1000,
                                   {"DISPLAY=:4711", "PATH=" + bin});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(EndStandIn(record)) << "the dialog outlived the program";
    ASSERT_TRUE(run.exited) << "still waiting for the dialog 30 s later";
    EXPECT_EQ(run.signal, SIGTERM);
    EXPECT_NE(ReadText(record), "") << "the dialog never showed";
    EXPECT_FALSE(Exists(folder + "/marivo.ini"));
    EXPECT_FALSE(Exists(UserFolder() + "/marivo.ini"));
}

// The helpers the game starts (a dialog here; the browser for the help) get none of its
// files: the packs are open while the picture message shows.
TEST_F(Program, HelperProgramsInheritNoFileOfTheGame) {
    ASSERT_TRUE(Copy(kBuildDir + "/marivo.snd", folder + "/marivo.snd"));
    std::ofstream(folder + "/marivo.gfx") << "no picture pack at all";
    const std::string bin = temp.Sub("bin");
    const std::string record = temp.Path("dialog.txt");
    StandInDialog(bin, record, false);
    const Outcome run = RunProgram(temp, folder + "/marivo", {"WINDOW"}, -1,
                                   {"DISPLAY=:4711", "PATH=" + bin});
    ASSERT_TRUE(run.exited) << run.errors;
    EXPECT_NE(run.errors.find("Ich kann die Grafiken nicht laden !"), std::string::npos)
        << run.errors;
    const std::string open = ReadText(record);
    EXPECT_NE(open.find("/dev/null"), std::string::npos) << "no descriptors listed: " << open;
    EXPECT_EQ(open.find("marivo."), std::string::npos) << open;
    EXPECT_EQ(open.find(folder), std::string::npos) << open;
}

// A named pipe in a file's place must not stop the start in an open: a pipe as marivo.ini is
// a damaged file (the game starts with the defaults and saves to the user folder), pipes as
// packs are missing packs.
TEST_F(Program, NamedPipesInPlaceOfItsFilesDoNotStopIt) {
    CopyPacks();
    ASSERT_EQ(::mkfifo((folder + "/marivo.ini").c_str(), 0644), 0);
    const Outcome started = RunMarivo(temp, folder, 1500);
    ASSERT_TRUE(started.exited) << "it hangs";
    EXPECT_EQ(started.signal, SIGTERM) << started.errors;
    const std::string said = "nicht gelesen: " + folder + "/marivo.ini (keine gew\u00f6hnliche Datei)";
    EXPECT_NE(started.errors.find(said), std::string::npos) << started.errors;
    EXPECT_EQ(ReadText(UserFolder() + "/marivo.ini").size(), shell::kSettingsSize);

    for (const char* pack : {"marivo.gfx", "marivo.snd"}) {
        ::unlink((folder + "/" + pack).c_str());
        ASSERT_EQ(::mkfifo((folder + "/" + pack).c_str(), 0644), 0);
    }
    const Outcome packs = RunMarivo(temp, folder, -1);
    ASSERT_TRUE(packs.exited) << "it hangs";
    EXPECT_EQ(packs.code, 1);
    const size_t sound = packs.errors.find("Etwas stimmt mit dem Soundfile nicht !");
    const size_t pictures = packs.errors.find("Ich kann die Grafiken nicht laden !");
    EXPECT_NE(sound, std::string::npos) << packs.errors;
    EXPECT_NE(pictures, std::string::npos) << packs.errors;
}

// The stand-in mixer's level, "-1 -1" when its file cannot be read.
std::pair<long, long> MixerLevel(const std::string& path) {
    std::pair<long, long> level{-1, -1};
    if (std::FILE* f = std::fopen(path.c_str(), "r")) {
        if (std::fscanf(f, "%ld %ld", &level.first, &level.second) != 2) level = {-1, -1};
        std::fclose(f);
    }
    return level;
}

// A signal at any moment of the start ends the program by that signal, with the system
// volume back where it was and the settings file whole: early, at once and unsaved; in the
// main loop, after the normal way out.
TEST_F(Program, ASignalAtAnyMomentOfTheStartPutsTheVolumeBack) {
    CopyPacks();
    const std::string mixer = temp.Path("mixer");
    const std::string ini = folder + "/marivo.ini";
    shell::ProgramFolder = folder + "/";
    shell::WindowsFolder = shell::ProgramFolder;
    shell::SetDefaultSettings();
    shell::SettingsRecord.MasterVolume = 5;  // the game's level differs from the system's
    shell::SaveSettings();
    // The loader splits LD_PRELOAD at spaces, which the build folder's path may hold.
    const std::string standIn = temp.Path("libvmstandinmixer.so");
    ASSERT_TRUE(Copy(VM_STANDIN_MIXER_LIB, standIn));
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::vector<std::string> env = {
        "LD_PRELOAD=" + standIn, "VM_STANDIN_MIXER=" + mixer,
        std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") +
            "verify_asan_link_order=0"};
    int early = 0, late = 0;
    for (const int ms : {0, 2, 5, 10, 15, 20, 30, 40, 60, 80, 120, 200, 1500}) {
        SCOPED_TRACE("SIGTERM after " + std::to_string(ms) + " ms");
        std::ofstream(mixer) << "60000 60000\n";
        struct stat before {};
        struct stat mixerBefore {};
        ASSERT_EQ(::stat(ini.c_str(), &before), 0);
        ASSERT_EQ(::stat(mixer.c_str(), &mixerBefore), 0);
        const Outcome run = RunProgram(temp, folder + "/marivo", {"WINDOW"}, ms, env);
        ASSERT_TRUE(run.exited) << run.errors;
        EXPECT_EQ(run.signal, SIGTERM) << "status " << run.code << ": " << run.errors;
        std::pair<long, long> level = MixerLevel(mixer);
        for (int wait = 0; wait < 100 && level != std::make_pair(60000L, 60000L); ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            level = MixerLevel(mixer);
        }
        EXPECT_EQ(level, std::make_pair(60000L, 60000L)) << "the volume was not put back";
        struct stat after {};
        struct stat mixerAfter {};
        ASSERT_EQ(::stat(ini.c_str(), &after), 0);
        ASSERT_EQ(::stat(mixer.c_str(), &mixerAfter), 0);
        const bool saved = after.st_ino != before.st_ino;  // a save replaces the file
        (saved ? late : early) += 1;
        // The stand-in writes its file anew whenever the level is set.
        const bool mixerWritten = mixerAfter.st_mtim.tv_sec != mixerBefore.st_mtim.tv_sec ||
                                  mixerAfter.st_mtim.tv_nsec != mixerBefore.st_mtim.tv_nsec;
        if (saved) {
            EXPECT_TRUE(mixerWritten) << "the stand-in mixer was not used";
        }
        shell::ResetSettingsState();
        shell::LoadSettings();
        EXPECT_EQ(shell::SettingsMissing, 0) << "the settings file is damaged";
        EXPECT_EQ(shell::SettingsRecord.MasterVolume, 5);
    }
    EXPECT_GT(early, 0) << "no run ended before the main loop";
    EXPECT_GT(late, 0) << "no run reached the main loop";
}

}  // namespace
