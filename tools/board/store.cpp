// Rows, ranks and the submission counts. The rank of a row is 1 + the rows with a higher score
// + the earlier rows with the same score; the tally of rows per score keeps that a short sum
// instead of a count over the whole table.
#include "store.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace board {

namespace {

using db::Blob;
using db::Int;
using db::Text;

// The open connections and the ones free to take.
std::vector<std::unique_ptr<db::Connection>> connections;
// Points at the objects owned by `connections`, and is used as a stack: the connection given back
// last goes out first.
std::vector<db::Connection*> idle;
std::mutex poolLock;
std::condition_variable poolFreed;
db::Dialect dialect = db::Dialect::Sqlite;

// A connection for the length of one call, given back at its end.
class Lease {
public:
    // Blocks until a connection is free, so OpenStore must have succeeded before. A thread must
    // not take a second Lease while holding one: with a pool of one it would wait for itself.
    Lease() {
        std::unique_lock<std::mutex> lock(poolLock);
        poolFreed.wait(lock, [] { return !idle.empty(); });
        conn_ = idle.back();
        idle.pop_back();
    }
    ~Lease() {
        {
            std::lock_guard<std::mutex> lock(poolLock);
            idle.push_back(conn_);
        }
        // Notified after the inner scope has released the lock, so the woken thread does not run
        // straight into it. One waiter is enough for one returned connection.
        poolFreed.notify_one();
    }
    // A copy would put the same connection into `idle` twice and let two threads use it at once.
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    db::Connection* operator->() const { return conn_; }
    db::Connection& operator*() const { return *conn_; }

private:
    db::Connection* conn_;
};

// A write transaction that rolls back unless committed. SQLite takes the write lock at the
// start, so two writers never deadlock upgrading their read locks.
class Transaction {
public:
    explicit Transaction(db::Connection& c) : c_(c) {
        c_.Execute(c_.dialect() == db::Dialect::Sqlite ? "BEGIN IMMEDIATE" : "BEGIN");
    }
    // Also runs while an exception unwinds the stack, where a second one leaving the destructor
    // would end the program; hence the catch.
    ~Transaction() {
        if (open_) {
            try {
                c_.Execute("ROLLBACK");
            } catch (const db::Error&) {
                // the connection is gone; its transaction went with it
            }
        }
    }
    void Commit() {
        c_.Execute("COMMIT");
        // Cleared only once COMMIT has returned; if that throws, the destructor still tries a
        // rollback.
        open_ = false;
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    db::Connection& c_;
    bool open_ = true;
};

// ---- Schema: one list of steps per version, the dialects differ only in two type names. ----

std::string SchemaText(const char* text, db::Dialect d) {
    std::string out = text;
    // The search goes on behind the inserted text, so a replacement is never scanned again, and
    // every occurrence is found: {BYTES} stands twice in the first step.
    auto replace = [&out](const std::string& from, const std::string& to) {
        for (size_t at = out.find(from); at != std::string::npos; at = out.find(from, at + to.size())) {
            out.replace(at, from.size(), to);
        }
    };
    replace("{ID}", d == db::Dialect::Sqlite ? "INTEGER PRIMARY KEY"
                                             : "BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY");
    replace("{BYTES}", d == db::Dialect::Sqlite ? "BLOB" : "BYTEA");
    return out;
}

// Version n is reached by running kMigrations[n - 1].
constexpr const char* kMigrations[] = {
    "CREATE TABLE scores ("
    "  id {ID},"
    "  name TEXT NOT NULL,"
    "  score BIGINT NOT NULL,"
    "  level INTEGER NOT NULL,"
    "  frames BIGINT NOT NULL,"
    "  game_version TEXT NOT NULL,"
    "  hash {BYTES} NOT NULL UNIQUE,"
    "  submitted_at BIGINT NOT NULL);"
    "CREATE INDEX scores_by_rank ON scores (score DESC, id);"
    "CREATE TABLE recordings ("
    "  score_id BIGINT PRIMARY KEY REFERENCES scores (id),"
    "  data {BYTES} NOT NULL);"
    "CREATE TABLE score_tally ("
    "  score BIGINT PRIMARY KEY,"
    "  entries BIGINT NOT NULL);"
    "CREATE TABLE submission_counts ("
    "  address TEXT NOT NULL,"
    "  window_start BIGINT NOT NULL,"
    "  submissions INTEGER NOT NULL,"
    "  PRIMARY KEY (address, window_start));",
};
// Migrate indexes the list up to kSchemaVersion, so a new step and the raised version must come
// together or the build stops.
static_assert(sizeof(kMigrations) / sizeof(kMigrations[0]) == kSchemaVersion);

// Brings the schema up to date in one transaction, so a failing step leaves the former version in
// place. On a new database the version counts as 0, the row is inserted, kMigrations[0] runs and
// the row becomes 1; a database already at 1 skips the loop.
void Migrate(db::Connection& c) {
    // Stands before the transaction because LOCK TABLE below needs a table that exists.
    c.Execute("CREATE TABLE IF NOT EXISTS board_schema (version INTEGER NOT NULL)");
    Transaction t(c);
    // Several boards may start at once against one PostgreSQL: one migrates, the others wait.
    if (c.dialect() == db::Dialect::Postgres) c.Execute("LOCK TABLE board_schema IN EXCLUSIVE MODE");
    // Read only once the lock is held, so a board that had to wait sees the winner's version and
    // does not repeat its steps.
    const db::Rows rows = c.Run("SELECT version FROM board_schema", {});
    int64_t version = rows.empty() ? 0 : db::AsInt(rows[0][0]);
    if (version > kSchemaVersion) {
        // OpenStore searches the message for "Schema-Version" to tell this error from those worth
        // another try, so the word must stay in the text.
        throw db::Error("Die Datenbank hat die Schema-Version " + std::to_string(version) +
                        ", dieses Programm kennt nur bis " + std::to_string(kSchemaVersion) + ".");
    }
    // The UPDATE in the loop changes an existing row only, so there has to be one.
    if (rows.empty()) c.Run("INSERT INTO board_schema (version) VALUES (0)", {});
    for (; version < kSchemaVersion; ++version) {
        c.Execute(SchemaText(kMigrations[version], c.dialect()));
        c.Run("UPDATE board_schema SET version = $1", {Int(version + 1)});
    }
    t.Commit();
}

// ---- Statements, the same text on both databases. ----

const std::string kFindHash = "SELECT id FROM scores WHERE hash = $1";
// A known hash yields no row instead of an error, which is how AddScore recognises a duplicate.
const std::string kInsertScore =
    "INSERT INTO scores (name, score, level, frames, game_version, hash, submitted_at) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7) ON CONFLICT (hash) DO NOTHING RETURNING id";
const std::string kInsertRecording = "INSERT INTO recordings (score_id, data) VALUES ($1, $2)";
const std::string kTally =
    "INSERT INTO score_tally (score, entries) VALUES ($1, 1) "
    "ON CONFLICT (score) DO UPDATE SET entries = score_tally.entries + 1";
// With scores 900, 900, 700 (id 4) and 700 (id 9), the row with id 9 gets 2 from the tally, 1
// earlier equal score and 1 more: rank 4. COALESCE turns the empty sum for the best score into 0.
const std::string kRank =
    "SELECT (SELECT COALESCE(SUM(entries), 0) FROM score_tally WHERE score > $1) + "
    "(SELECT COUNT(*) FROM scores WHERE score = $1 AND id < $2) + 1";
// Ties are ordered by id just as kRank counts them; ListScores relies on this to number rows by
// position.
const std::string kList =
    "SELECT id, name, score, level, frames, game_version, submitted_at FROM scores "
    "ORDER BY score DESC, id LIMIT $1 OFFSET $2";
const std::string kFind =
    "SELECT id, name, score, level, frames, game_version, submitted_at FROM scores WHERE id = $1";
const std::string kFindRecording = "SELECT data FROM recordings WHERE score_id = $1";
// Counting and reading back are one statement, so simultaneous submissions on different
// connections each get their own number, with themselves included.
const std::string kCountSubmission =
    "INSERT INTO submission_counts (address, window_start, submissions) VALUES ($1, $2, 1) "
    "ON CONFLICT (address, window_start) DO UPDATE "
    "SET submissions = submission_counts.submissions + 1 RETURNING submissions";
const std::string kWindowCount =
    "SELECT submissions FROM submission_counts WHERE address = $1 AND window_start = $2";
const std::string kForgetWindows = "DELETE FROM submission_counts WHERE window_start < $1";

// Reads columns by position, so kList and kFind must keep this same order. The rank is no column
// and stays 0 until the caller sets it.
ScoreRow RowFrom(const db::Row& r) {
    ScoreRow row;
    row.id = db::AsInt(r.at(0));
    row.name = r.at(1).value_or("");
    row.score = db::AsInt(r.at(2));
    row.level = db::AsInt(r.at(3));
    row.frames = db::AsInt(r.at(4));
    row.gameVersion = r.at(5).value_or("");
    row.submittedAt = db::AsInt(r.at(6));
    return row;
}

int64_t RankOf(db::Connection& c, int64_t score, int64_t id) {
    const db::Rows rows = c.Run(kRank, {Int(score), Int(id)});
    return db::AsInt(rows.at(0).at(0));
}

// The oldest window start still kept, so that at most one process a window clears old counts.
std::mutex forgetLock;
int64_t forgottenBefore = 0;

}  // namespace

// Replaces any pool already open. Only the first connection migrates, so the others open on a
// finished schema, and `idle` is filled at the very end, after all of them have opened.
bool OpenStore(const std::string& url, int count, std::string& error) {
    CloseStore();
    if (count < 1) count = 1;
    for (int i = 0; i < count; ++i) {
        auto c = db::Open(url, error);
        if (!c) {
            CloseStore();
            return false;
        }
        if (i == 0) {
            dialect = c->dialect();
            // Boards starting together race to create the schema table; the loser tries again
            // and then waits for the winner's lock.
            bool migrated = false;
            for (int attempt = 0; attempt < 3 && !migrated; ++attempt) {
                try {
                    Migrate(*c);
                    migrated = true;
                } catch (const db::Error& e) {
                    error = e.what();
                    // Waiting does not help against a database that is too new; other errors are
                    // tried up to three times with growing pauses.
                    if (error.find("Schema-Version") != std::string::npos) break;
                    std::this_thread::sleep_for(std::chrono::milliseconds(100 * (attempt + 1)));
                }
            }
            if (!migrated) {
                CloseStore();
                return false;
            }
        }
        connections.push_back(std::move(c));
    }
    std::lock_guard<std::mutex> lock(poolLock);
    // These pointers lead to the connection objects, not to the vector's slots, so they stayed
    // valid however the vector grew.
    for (auto& c : connections) idle.push_back(c.get());
    return true;
}

// No Lease may be alive at this point, since the connections it could point to are destroyed here.
void CloseStore() {
    {
        std::lock_guard<std::mutex> lock(forgetLock);
        // The next store may be another database with old counts of its own, so its first
        // submission has to clear them again.
        forgottenBefore = 0;
    }
    std::lock_guard<std::mutex> lock(poolLock);
    idle.clear();
    connections.clear();
}

db::Dialect StoreDialect() { return dialect; }

// A miss reserves nothing: another submission may store the same game before AddScore runs, which
// then answers nullopt itself.
std::optional<int64_t> FindHash(const std::string& hash) {
    Lease c;
    const db::Rows rows = c->Run(kFindHash, {Blob(hash)});
    if (rows.empty()) return std::nullopt;
    return db::AsInt(rows[0][0]);
}

// Score, recording and tally are written in one transaction, because kRank is only right while the
// tally agrees with the rows in scores.
std::optional<ScoreRow> AddScore(const NewScore& s) {
    Lease c;
    int64_t id = 0;
    {
        Transaction t(*c);
        const db::Rows rows =
            c->Run(kInsertScore, {Text(s.name), Int(s.score), Int(s.level), Int(s.frames),
                                  Text(s.gameVersion), Blob(s.hash), Int(s.submittedAt)});
        // Leaving here destroys the transaction before the lease, so the rollback is done before
        // another thread can take the connection.
        if (rows.empty()) return std::nullopt;  // the same recording is already on the board
        id = db::AsInt(rows[0][0]);
        c->Run(kInsertRecording, {Int(id), Blob(s.recording)});
        c->Run(kTally, {Int(s.score)});
        t.Commit();
    }
    ScoreRow row;
    row.id = id;
    row.name = s.name;
    row.score = s.score;
    row.level = s.level;
    row.frames = s.frames;
    row.gameVersion = s.gameVersion;
    row.submittedAt = s.submittedAt;
    // Ranked after the commit, on the connection already held. A better game stored in between is
    // counted already.
    row.rank = RankOf(*c, s.score, id);
    return row;
}

std::vector<ScoreRow> ListScores(int64_t limit, int64_t offset) {
    Lease c;
    const db::Rows rows = c->Run(kList, {Int(limit), Int(offset)});
    std::vector<ScoreRow> out;
    out.reserve(rows.size());
    for (const db::Row& r : rows) {
        out.push_back(RowFrom(r));
        // The size is taken after the push, so with offset 100 the first row gets rank 101. This
        // spares a rank query for each row.
        out.back().rank = offset + static_cast<int64_t>(out.size());
    }
    return out;
}

std::optional<ScoreRow> FindScore(int64_t id) {
    Lease c;
    const db::Rows rows = c->Run(kFind, {Int(id)});
    if (rows.empty()) return std::nullopt;
    ScoreRow row = RowFrom(rows[0]);
    row.rank = RankOf(*c, row.score, row.id);
    return row;
}

std::optional<std::string> FindRecording(int64_t id) {
    Lease c;
    db::Rows rows = c->Run(kFindRecording, {Int(id)});
    if (rows.empty() || !rows[0][0]) return std::nullopt;
    // Moves the bytes out of the result instead of copying a whole recording.
    return std::move(*rows[0][0]);
}

// Estimates a sliding window from two fixed ones. With window 60 and now 130, the current window
// starts at 120 and 50 of the previous 60 seconds still count: 3 submissions now and 6 before give
// 3 + 6 * 50/60 = 8.
double CountSubmission(const std::string& address, int64_t now, int64_t window) {
    if (window < 1) window = 1;
    const int64_t start = now - now % window;
    Lease c;
    bool forget = false;
    {
        std::lock_guard<std::mutex> lock(forgetLock);
        // True at most once per window in this process. The previous window is kept because it is
        // read below, and the delete runs outside forgetLock so other callers need not wait for
        // it.
        if (forgottenBefore < start - window) {
            forgottenBefore = start - window;
            forget = true;
        }
    }
    if (forget) c->Run(kForgetWindows, {Int(start - window)});
    const db::Rows current = c->Run(kCountSubmission, {Text(address), Int(start)});
    const db::Rows previous = c->Run(kWindowCount, {Text(address), Int(start - window)});
    const double inside = previous.empty() ? 0.0 : static_cast<double>(db::AsInt(previous[0][0]));
    const double share = static_cast<double>(window - (now - start)) / static_cast<double>(window);
    return static_cast<double>(db::AsInt(current.at(0).at(0))) + inside * share;
}

}  // namespace board
