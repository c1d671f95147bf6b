// `marivo --submit`: the game's own plain-socket client against the real board.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "board/board_fixture.h"
#include "core/settings.h"
#include "core/shell.h"
#include "main/submit.h"
#include "replay/format.h"

namespace {

TEST(BoardAddressOfTheGame, ReadsPlainHttpAddressesOnly) {
    struct Case {
        const char* url;
        bool fine;
        const char* host;
        int port;
        const char* base;
    } cases[] = {
        {"http://127.0.0.1:8080", true, "127.0.0.1", 8080, ""},
        {"http://board.example/", true, "board.example", 80, ""},
        {"http://board.example/spiele/frosch/", true, "board.example", 80, "/spiele/frosch"},
        {"http://[::1]:9000/x", true, "::1", 9000, "/x"},
        {"https://board.example/", false, "", 0, ""},
        {"ftp://board.example/", false, "", 0, ""},
        {"http://", false, "", 0, ""},
        {"http://host:0/", false, "", 0, ""},
        {"http://host:65536/", false, "", 0, ""},
        {"http://host:80a/", false, "", 0, ""},
        {"http://host:/", false, "", 0, ""},
        {"http://user:secret@host/", false, "", 0, ""},
        {"http://host/?name=x", false, "", 0, ""},
        {"http://[::1/", false, "", 0, ""},
    };
    for (const Case& c : cases) {
        shell::BoardAddress a;
        std::string error;
        EXPECT_EQ(shell::ParseBoardAddress(c.url, a, error), c.fine) << c.url << ": " << error;
        if (c.fine) {
            EXPECT_EQ(a.host, c.host) << c.url;
            EXPECT_EQ(a.port, c.port) << c.url;
            EXPECT_EQ(a.base, c.base) << c.url;
        } else {
            EXPECT_FALSE(error.empty()) << c.url;
        }
    }
}

TEST(BoardAddressOfTheGame, TakesTheMessageOutOfAnAnswer) {
    EXPECT_EQ(shell::JsonText(R"({"id":3,"message":"Platz 3 in der Weltrangliste."})", "message"),
              "Platz 3 in der Weltrangliste.");
    EXPECT_EQ(shell::JsonText(R"({"message" : "Ein \"Zitat\" \\ und \u00fc"})", "message"),
              "Ein \"Zitat\" \\ und \xC3\xBC");
    EXPECT_EQ(shell::JsonText(R"({"error":"x"})", "message"), "");
    EXPECT_EQ(shell::JsonText(R"({"message":"abgeschnitt)", "message"), "abgeschnitt");
    // A hostile board's terminal escapes never reach the terminal.
    EXPECT_EQ(shell::JsonText("{\"message\":\"a\x1b[2Jb\xC2\x9B" "1mc\\u001b]0;x\\u0007d\\u009be\"}", "message"),
              "a[2Jb1mc]0;xde");
}

struct GameRun {
    int status = -1;
    std::string out, err;
};

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

GameRun RunGame(const test::TempFolder& folder, const std::string& program, const std::string& args) {
    const std::string command = "env XDG_DATA_HOME='" + folder.Path("data") + "' '" + program + "' " + args +
                                " >'" + folder.Path("out") + "' 2>'" + folder.Path("err") + "'";
    GameRun run;
    const int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = ReadAll(folder.Path("out"));
    run.err = ReadAll(folder.Path("err"));
    return run;
}

TEST(BoardDesktopSubmit, SendsTheBestRowOrAFileAndPrintsTheAnswer) {
    test::TempFolder folder;
    std::string why;
    const std::string url = boardtest::NewDatabase(boardtest::Backend::Sqlite, folder, why);
    boardtest::BoardProcess board;
    ASSERT_TRUE(board.Start({"--database", url, "--verifiers", "1"}, folder.Path("board.log"))) << board.Log();
    const std::string address = "http://127.0.0.1:" + std::to_string(board.Port());

    // A copy of the game without packs beside it: its recordings and settings are the player's.
    const std::string program = folder.Sub("prog") + "/marivo";
    ASSERT_EQ(std::system(("cp '" VM_BUILD_DIR "/marivo' '" + program + "'").c_str()), 0);
    const std::string data = folder.Sub("data") + "/vantrel-marivolant";
    ::mkdir(data.c_str(), 0700);

    // Nothing to send yet.
    GameRun none = RunGame(folder, program, "--submit " + address);
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("Keine Zeile der Highscores hat eine Aufzeichnung"), std::string::npos) << none.err;

    // The best row with its recording, as the game keeps them.
    const std::string best = boardtest::BotRecording(82);
    replay::Recording r;
    ASSERT_EQ(replay::DecodeRecording(reinterpret_cast<const uint8_t*>(best.data()), best.size(), 1u << 24, r).result,
              replay::ReadResult::Ok);
    shell::ResetSettingsState();
    shell::SetDefaultSettings();
    shell::SettingsRecord.HighscoreScore[0] = r.game.score;
    shell::SettingsRecord.HighscoreLevel[0] = static_cast<uint8_t>(r.game.level + 1);
    shell::SettingsRecord.HighscoreName[0].Set("Kr\xF6te");
    shell::ProgramFolder = data + "/";
    shell::WindowsFolder = data + "/";
    shell::SaveSettings();
    std::ofstream(data + "/highscore-1.vmrec", std::ios::binary) << best;

    const GameRun sent = RunGame(folder, program, "--submit " + address);
    EXPECT_EQ(sent.status, 0) << sent.out << sent.err;
    EXPECT_NE(sent.out.find("Platz 1 in der Weltrangliste."), std::string::npos) << sent.out;
    const auto rows = boardtest::Get(board.Port(), "/api/v1/scores").Json()["scores"];
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["name"], "Kr\xC3\xB6te");
    EXPECT_EQ(rows[0]["score"], r.game.score);

    // A file of another game; the table's best name goes with it.
    const std::string other = boardtest::BotRecording(83);
    std::ofstream(folder.Path("other.vmrec"), std::ios::binary) << other;
    const GameRun file = RunGame(folder, program, "--submit " + address + "/ " + folder.Path("other.vmrec"));
    EXPECT_EQ(file.status, 0) << file.out << file.err;
    EXPECT_NE(file.out.find("in der Weltrangliste."), std::string::npos) << file.out;

    // Refusals come back as the board's message.
    const GameRun again = RunGame(folder, program, "--submit " + address + " " + folder.Path("other.vmrec"));
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("steht schon in der Weltrangliste"), std::string::npos) << again.err;
    const GameRun secure = RunGame(folder, program, "--submit https://127.0.0.1:1/");
    EXPECT_EQ(secure.status, 1);
    EXPECT_NE(secure.err.find("https://"), std::string::npos) << secure.err;
    board.Stop();
    const GameRun away = RunGame(folder, program, "--submit " + address);
    EXPECT_EQ(away.status, 1);
    EXPECT_NE(away.err.find("Keine Verbindung"), std::string::npos) << away.err;
    EXPECT_EQ(boardtest::Get(board.Port(), "/").status, 0);
}

}  // namespace
