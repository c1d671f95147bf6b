// The real program, started from a folder of its own on SDL's headless drivers: its messages,
// its way out and the settings file it leaves behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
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
    int code = -1;
    std::string errors;   // what it wrote to standard error
    std::string output;   // what it wrote to standard output
};

// Runs `folder`/marivo with HOME inside the test folder; sends SIGTERM (what a desktop's
// close does to SDL: a quit event) after `quitAfterMs` when that is not negative.
// `env` holds NAME=value pairs set last, over the headless defaults.
Outcome RunProgram(const test::TempFolder& temp, const std::string& exe,
                   const std::vector<std::string>& args, int quitAfterMs,
                   const std::vector<std::string>& env = {}) {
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
            break;
        }
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count();
        if (quitAfterMs >= 0 && !quitSent && ms >= quitAfterMs) {
            ::kill(pid, SIGTERM);
            quitSent = true;
        }
        if (ms > 30000) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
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
    EXPECT_EQ(first.code, 0) << first.errors;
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
    EXPECT_EQ(second.code, 0) << second.errors;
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
    EXPECT_EQ(first.code, 0) << first.errors;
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
    EXPECT_EQ(second.code, 0) << second.errors;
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

}  // namespace
