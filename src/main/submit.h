// marivo --submit URL [FILE]: a recording sent to a world highscore board, its answer printed.
// Nothing is ever sent without this command.
#pragma once

#include <string>

namespace shell {

struct BoardAddress {
    std::string host;
    int port = 80;
    std::string base;  // the board's path without the trailing "/" ("" at the root)
};

// Reads "http://HOST[:PORT][/PATH]" (HOST may be "[V6]"); false and a German reason otherwise,
// https among them (the game speaks plain http only).
bool ParseBoardAddress(const std::string& url, BoardAddress& out, std::string& error);
// The text of a string field of a board's JSON answer, unescaped, without control characters
// ("" when there is none).
std::string JsonText(const std::string& json, const std::string& field);
// Sends FILE (or, when `file` is empty, the recording of the best highscore row that has one)
// with the row's name; prints the board's answer. The exit code: 0 stored, 1 not.
int SubmitToBoard(const std::string& url, const std::string& file);

}  // namespace shell
