// The board's command line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace board {

struct Options {
    std::string host = "127.0.0.1";
    int port = 8080;
    std::string database;  // "sqlite:PATH" or "postgresql://..."; empty: SQLite in the data folder
    std::string site;      // the browser game's folder, served at "/"; empty: none
    int submissionsPerMinute = 10;           // per address; 0 lets every one through
    std::vector<std::string> trustedProxies;  // peers whose X-Forwarded-For is believed
    int threads = 64;                         // connections served at once
    int verifiers = -1;  // worker processes (0: verify in the server itself; -1: one per CPU)
    int databaseConnections = 8;
    uint32_t maxFrames = 276924;  // one hour of 13 ms frames
    int verifyTimeoutMs = 5000;  // an hour's game takes well under a second on one core
    int requestSeconds = 10;      // for the whole head and body of one request
    int listCacheMs = 1000;       // how long a list answer is given again (0: never)
    bool help = false, version = false, worker = false;
};

// Reads the arguments; false and a German message for a wrong one.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error);
// The database used without --database: board.sqlite in the user's data folder (made when
// missing). Empty and a message when there is no such folder.
std::string DefaultDatabase(std::string& error);
// The text of --help.
std::string UsageText();

}  // namespace board
