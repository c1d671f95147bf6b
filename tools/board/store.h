// The board's rows in SQLite or PostgreSQL: the same schema, migrated at start, and the same
// statements on both. Every call may throw db::Error (the database failed or is away).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db.h"

namespace board {

constexpr int kSchemaVersion = 1;  // what this program creates and reads

struct ScoreRow {
    int64_t id = 0;
    int64_t rank = 0;  // 1 for the best; equal scores in the order they came
    std::string name;  // UTF-8
    int64_t score = 0;
    int64_t level = 0;
    int64_t frames = 0;
    std::string gameVersion;
    int64_t submittedAt = 0;  // seconds since 1970, UTC
};

struct NewScore {
    std::string name;
    int64_t score = 0, level = 0, frames = 0;
    std::string gameVersion;
    std::string hash;       // the game's identity (GameIdentity), 32 bytes
    std::string recording;  // the file as it came
    int64_t submittedAt = 0;
};

// Opens `connections` connections to `url` and brings the schema to kSchemaVersion. False
// and a message when the database cannot be opened or is newer than this program.
bool OpenStore(const std::string& url, int connections, std::string& error);
// Closes every connection; safe to call twice.
void CloseStore();
db::Dialect StoreDialect();

// The id of the row holding the game with this identity, if any.
std::optional<int64_t> FindHash(const std::string& hash);
// Stores a verified game; nullopt when a row of the same game came first.
std::optional<ScoreRow> AddScore(const NewScore& score);
// Rows by rank from `offset` on.
std::vector<ScoreRow> ListScores(int64_t limit, int64_t offset);
std::optional<ScoreRow> FindScore(int64_t id);
std::optional<std::string> FindRecording(int64_t id);
// Counts one submission from `address` at `now` and answers how many fall into the last
// `window` seconds (the previous window weighted by how much of it still lies inside).
double CountSubmission(const std::string& address, int64_t now, int64_t window);

}  // namespace board
