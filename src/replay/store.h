// The recordings the program keeps: the last game's, and one per highscore row, in the
// player's data folder beside the settings (the browser's storage on the web).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "replay/format.h"

namespace replay {

constexpr char kLastGameFile[] = "letztes-spiel.vmrec";
constexpr size_t kMaxFileBytes = 64u << 20;  // a file larger than this is no recording of ours
constexpr uint32_t kMaxFrames = 10000000;    // about 36 hours of play

// "highscore-1.vmrec" .. "highscore-5.vmrec" for rows 0..4.
std::string RowFileName(int row);
// The folder the recordings live in ("" when the program has none): the second settings folder.
std::string RecordingFolder();

// Reads a whole file of at most kMaxFileBytes. A link is followed only when `followLinks`
// (a file the player named); in the program's folder a link at the name counts as no file.
// False with `error` (German) when it cannot be read.
bool ReadRecordingFile(const std::string& path, bool followLinks, std::vector<uint8_t>& bytes,
                       std::string& error);
// Writes bytes to a new file beside `path` and renames it over `path`, so that no reader ever
// sees half a file; a link at `path` is replaced, not followed. False when that failed.
bool WriteRecordingFile(const std::string& path, const std::vector<uint8_t>& bytes);

// Keeps the game the session played last as the last game's recording.
void KeepLastGame();
// The game just played became highscore row `row`: the rows' recordings below it move down
// one, the fifth is dropped, and the game's recording takes the row.
void KeepRowRecording(int row);
// The recording of highscore row `row`, when there is one that belongs to the row as the table
// shows it (its closing score and level); false otherwise.
bool LoadRowRecording(int row, Recording& out);

}  // namespace replay
