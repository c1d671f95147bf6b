// Command-line switches and the two folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/shell.h"
#include "tempfolder.h"

namespace {

// Pins down the shell's start-up decisions: which command-line words count as switches or options,
// which folders hold program, settings and data, and which picture belongs to each pack index.
// Most checks hand plain strings to a shell function and compare what comes back. ParseCommandLine
// instead leaves its results in globals of the shell namespace, so that test clears the four
// switches before each row and again at its end. The installation test works on real files in a
// temporary folder, and its steps build on one another.
TEST(CommandLine, OnlyWholeSwitchWordsCountInAnyCase) {
    struct Case {
        std::vector<const char*> words;
        // Only integer has a default, so the rows with three numbers expect IntegerScaling to stay
        // 0.
        uint8_t debug, pointer, windowed, integer = 0;
    };
    const Case cases[] = {
        {{}, 0, 0, 0},
        {{"DODEBUG"}, 1, 0, 0},
        {{"dodebug"}, 1, 0, 0},
        {{"NoMouse"}, 0, 1, 0},
        {{"window"}, 0, 0, 1},
        {{"Window", "nomouse", "DoDebug"}, 1, 1, 1},
        {{"/nomouse"}, 0, 0, 0},
        {{"NOMOUSE=1"}, 0, 0, 0},
        {{" WINDOW"}, 0, 0, 0},
        {{"WINDOWS"}, 0, 0, 0},
        {{"DO DEBUG", "", "-window"}, 0, 0, 0},
        {{"extra", "nomouse", "junk"}, 0, 1, 0},
        {{"integer"}, 0, 0, 0, 1},
        {{"Window", "INTEGER"}, 0, 0, 1, 1},
        {{"INTEGERS"}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv{"marivo"};
        // The words start at index 1, behind the program name, as in a real argv.
        argv.insert(argv.end(), c.words.begin(), c.words.end());
        SCOPED_TRACE(c.words.empty() ? "(none)" : c.words[0]);
        shell::DebugMode = shell::SoftwarePointer = shell::WindowedMode = shell::IntegerScaling = 0;
        shell::ParseCommandLine(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(shell::DebugMode, c.debug);
        EXPECT_EQ(shell::SoftwarePointer, c.pointer);
        EXPECT_EQ(shell::WindowedMode, c.windowed);
        EXPECT_EQ(shell::IntegerScaling, c.integer);
    }
    // Only ASCII letters are upper-cased.
    const char* argv[] = {"marivo", "m\xE4use"};
    // The byte 0xE4 must come through unchanged while the letters around it turn into capitals;
    // upper-casing it as Latin-1 would give 0xC4.
    shell::ParseCommandLine(2, argv);
    EXPECT_EQ(shell::CommandLineArgument, "M\xE4USE");
    shell::DebugMode = shell::SoftwarePointer = shell::WindowedMode = shell::IntegerScaling = 0;
}

TEST(Folders, TheProgramFolderEndsAfterTheLastSlashOfTheWholePath) {
    EXPECT_EQ(shell::FolderOfPath("/opt/vantrel/marivo"), "/opt/vantrel/");
    EXPECT_EQ(shell::FolderOfPath("/marivo"), "/");
    EXPECT_EQ(shell::FolderOfPath("/opt/vantrel/"), "/opt/vantrel/");
    // Without any slash the whole text is taken as the folder and gets a slash added.
    EXPECT_EQ(shell::FolderOfPath("marivo"), "marivo/");

    // A path longer than 255 characters is taken whole: a cut would lose the folder's end.
    const std::string deep = "/" + std::string(250, 'd') + "/sub/marivo";
    // The path has 262 characters and the slash after "sub" is the 256th. Cut to 255, it would end
    // in "/sub", and the last slash left would be the one before "sub".
    EXPECT_EQ(shell::FolderOfPath(deep), "/" + std::string(250, 'd') + "/sub/");
    const std::string longFolder = "/games/" + std::string(300, 'n') + "/";
    EXPECT_EQ(shell::FolderOfPath(longFolder + "marivo"), longFolder);
}

TEST(Folders, TheSecondFolderIsTheSystemsAnswerHoweverLong) {
    const std::string program = "/opt/vantrel/";
    EXPECT_EQ(shell::SecondFolder("", program), program);  // no answer: the program folder
    const std::string deep = "/home/" + std::string(300, 'x');
    EXPECT_EQ(shell::SecondFolder(deep, program), deep + "/");
    EXPECT_EQ(shell::SecondFolder(deep + "/", program), deep + "/");
    const std::string just255 = "/" + std::string(253, 'x') + "/";
    // This answer is exactly 255 characters (1 + 253 + 1) and already ends in a slash, so nothing
    // may be added or lost.
    EXPECT_EQ(shell::SecondFolder(just255, program), just255);
    EXPECT_EQ(shell::SecondFolder("/home/u/.local/share/vm", program), "/home/u/.local/share/vm/");
    EXPECT_EQ(shell::SecondFolder("/home/u/.local/share/vm/", program), "/home/u/.local/share/vm/");
}

// A file named `name` in `folder` (created with its parents).
void Touch(const std::string& folder, const char* name) {
    std::filesystem::create_directories(folder);
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // next ChooseFolders call looks for it.
    std::ofstream(folder + "/" + name) << "x";
}

// The steps share one folder tree and must keep their order: no pack at first, then one in the
// data folder, then a second beside the program.
TEST(Folders, AnInstalledGameKeepsItsSettingsOnlyInTheUserFolder) {
    test::TempFolder temp;
    const std::string prefix = temp.Path("usr");
    const std::string program = prefix + "/lib/games/vantrel-marivolant/";
    const std::string data = prefix + "/share/games/vantrel-marivolant/";
    const std::string user = temp.Path("home/.local/share/vantrel-marivolant/");
    // Only the program folder exists at first; the data folder appears with the first Touch, and
    // the user folder is never created here.
    std::filesystem::create_directories(program);

    // No packs anywhere: a portable copy as before, which then reports the missing packs.
    shell::FolderChoice c = shell::ChooseFolders(program, user);
    EXPECT_FALSE(c.installed);
    EXPECT_EQ(c.program, program);
    EXPECT_EQ(c.second, user);
    EXPECT_EQ(c.data, program);

    // Packs in the installed data folder: settings in the user folder, whichever is tried.
    Touch(data, "marivo.gfx");
    c = shell::ChooseFolders(program, user);
    EXPECT_TRUE(c.installed);
    EXPECT_EQ(c.program, user);
    EXPECT_EQ(c.second, user);
    // canonical needs an existing path and resolves links, so the comparison also holds when the
    // temporary folder is reached through one.
    EXPECT_EQ(c.data, std::filesystem::canonical(data).string() + "/");

    // Without a user folder the settings go to no folder at all, never beside the program.
    c = shell::ChooseFolders(program, "");
    EXPECT_TRUE(c.installed);
    // /dev/null is not a directory, so opening a file below it fails and no settings can be
    // written.
    EXPECT_EQ(c.program, "/dev/null/");
    EXPECT_EQ(c.second, "/dev/null/");

    // Packs beside the executable win: an unpacked copy keeps today's order.
    Touch(program, "marivo.gfx");
    // The pack in the data folder is still there, so this call shows which place has precedence.
    c = shell::ChooseFolders(program, user);
    EXPECT_FALSE(c.installed);
    EXPECT_EQ(c.program, program);
    EXPECT_EQ(c.second, user);
    EXPECT_EQ(c.data, program);
}

TEST(CommandLine, OptionsAreHelpVersionOrAnError) {
    struct Case {
        std::vector<const char*> words;
        shell::CommandLineAction action;
        // For Verify and Replay this is the file name taken from the next word, not an error; for
        // Play, Help and Version it stays empty.
        const char* offending;
    };
    using A = shell::CommandLineAction;
    // Options are matched in exact case, unlike the switches, and a lone "-" already counts as
    // one. An empty word after --replay is treated like a missing file.
    const Case cases[] = {
        {{}, A::Play, ""},
        {{"WINDOW", "nomouse", "/x", "junk"}, A::Play, ""},
        {{"--help"}, A::Help, ""},
        {{"WINDOW", "--version"}, A::Version, ""},
        {{"--fullscren"}, A::Unknown, "--fullscren"},
        {{"-h"}, A::Unknown, "-h"},
        {{"--HELP"}, A::Unknown, "--HELP"},
        {{"-"}, A::Unknown, "-"},
        {{"--bad", "--help"}, A::Unknown, "--bad"},  // the first option decides
        {{"--help", "--bad"}, A::Help, ""},
        // --verify and --replay take the next word as their file, whatever it looks like.
        {{"--verify", "game.vmrec"}, A::Verify, "game.vmrec"},
        {{"WINDOW", "--replay", "-odd name"}, A::Replay, "-odd name"},
        {{"--verify"}, A::MissingFile, "--verify"},
        {{"--replay", ""}, A::MissingFile, "--replay"},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv{"marivo"};
        argv.insert(argv.end(), c.words.begin(), c.words.end());
        SCOPED_TRACE(c.words.empty() ? "(none)" : c.words[0]);
        // A fresh string for each row, so text from an earlier row cannot pass for this row's
        // result.
        std::string offending;
        EXPECT_EQ(shell::CheckCommandLine(static_cast<int>(argv.size()), argv.data(), offending),
                  c.action);
        EXPECT_EQ(offending, c.offending);
    }
    const std::string usage = shell::UsageText();
    for (const char* word : {"WINDOW", "NOMOUSE", "DODEBUG", "INTEGER", "--help", "--version",
                             "--replay DATEI", "--verify DATEI", "letztes-spiel.vmrec", "F1",
                             "vantrel-marivolant/", "wird abgelehnt (Status 2)"})
        EXPECT_NE(usage.find(word), std::string::npos) << word;
}

TEST(Folders, PictureHoldersFollowThePackOrder) {
    // A reference, not a copy, because the test compares the addresses of the holders inside the
    // global itself.
    shell::Tmaingame& f = shell::maingame;
    const platform::Picture* expected[] = {&f.title, &f.title1, &f.water, &f.frogs,
                                           &f.fonts, &f.status, &f.gfx};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(shell::PictureHolder(i), expected[i]) << i;
    // The valid indices are 0 to 6; the neighbours on both sides must give a null pointer.
    EXPECT_EQ(shell::PictureHolder(-1), nullptr);
    EXPECT_EQ(shell::PictureHolder(7), nullptr);
}

}  // namespace
