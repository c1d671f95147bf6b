// SQLite: one file, write-ahead log so that readers never wait for the writer; statements are
// prepared once per connection. `$n` placeholders become SQLite's `?n`.
#include <sqlite3.h>

#include <map>

#include "db.h"

namespace board::db {

namespace {

// Every `$` is replaced, even one inside a quoted literal, so a literal dollar sign belongs in a
// bound parameter. `a = $1 AND b = $2` becomes `a = ?1 AND b = ?2`, and the numbers keep their
// meaning.
std::string SqliteText(const std::string& sql) {
    std::string out = sql;
    for (char& c : out) {
        if (c == '$') c = '?';
    }
    return out;
}

// Owns the handle and every statement prepared on it. The handle is opened without SQLite's own
// mutex, so only one thread at a time may use a connection.
class SqliteConnection final : public Connection {
public:
    explicit SqliteConnection(sqlite3* handle) : db_(handle) {}
    ~SqliteConnection() override {
        // Statements go before the handle: sqlite3_close_v2 would otherwise keep the database open
        // until the last of them is finalized.
        for (auto& [text, statement] : statements_) sqlite3_finalize(statement);
        sqlite3_close_v2(db_);
    }
    Dialect dialect() const override { return Dialect::Sqlite; }

    Rows Run(const std::string& sql, const std::vector<Param>& params) override {
        sqlite3_stmt* statement = Prepared(sql);
        // The cached statement may still be in the middle of an earlier run, and SQLite refuses to
        // bind to one of those. A reset keeps the old bindings, so they are cleared apart; a
        // placeholder without a parameter is then NULL, not a value from the last call.
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        for (size_t i = 0; i < params.size(); ++i) {
            const Param& p = params[i];
            // SQLite counts parameters from 1: params[0] belongs to `?1`.
            const int at = static_cast<int>(i + 1);
            int rc = SQLITE_OK;
            switch (p.kind) {
                case Param::Kind::Int: rc = sqlite3_bind_int64(statement, at, p.number); break;
                case Param::Kind::Text:
                    // SQLITE_TRANSIENT makes SQLite take its own copy, so the binding left in the
                    // cached statement never points into the caller's `params` after they are
                    // gone.
                    rc = sqlite3_bind_text64(statement, at, p.bytes.data(), p.bytes.size(),
                                             SQLITE_TRANSIENT, SQLITE_UTF8);
                    break;
                case Param::Kind::Blob:
                    rc = sqlite3_bind_blob64(statement, at, p.bytes.data(), p.bytes.size(),
                                             SQLITE_TRANSIENT);
                    break;
            }
            // More parameters than the statement has placeholders also end here, as SQLite reports
            // an index out of range.
            if (rc != SQLITE_OK) Fail("bind");
        }
        Rows rows;
        for (;;) {
            const int rc = sqlite3_step(statement);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) {
                // The statement stays in the cache after the throw, so it is reset here to let go
                // of what the failed run held.
                sqlite3_reset(statement);
                Fail("step");
            }
            const int columns = sqlite3_column_count(statement);
            Row row(static_cast<size_t>(columns));
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(statement, c)) {
                    // A NULL leaves the cell as the row was created, while an empty text assigns
                    // an empty string; callers can tell the two apart.
                    case SQLITE_NULL: break;
                    case SQLITE_INTEGER:
                        // Integers travel as decimal text, which AsInt turns back into a number.
                        row[static_cast<size_t>(c)] = std::to_string(sqlite3_column_int64(statement, c));
                        break;
                    default: {
                        // The pointer is fetched before the size, because sqlite3_column_blob may
                        // convert the value (a float becomes text) and so change its length.
                        // Taking the size from SQLite keeps zero bytes inside a blob.
                        const void* data = sqlite3_column_blob(statement, c);
                        const int size = sqlite3_column_bytes(statement, c);
                        row[static_cast<size_t>(c)] =
                            std::string(static_cast<const char*>(data), static_cast<size_t>(size));
                    }
                }
            }
            rows.push_back(std::move(row));
        }
        sqlite3_reset(statement);
        return rows;
    }

    // Takes several statements in one string, but no parameters, and drops any rows. SQLite stops
    // at the first statement that fails; those before it have already run.
    void Execute(const std::string& sql) override {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            // Copied first, since the message is SQLite's memory and must be freed before the
            // throw.
            const std::string text = message != nullptr ? message : "?";
            sqlite3_free(message);
            throw Error("sqlite: " + text);
        }
    }

private:
    // The cache key is the text as the caller wrote it, with `$n`. Nothing is ever evicted, so
    // values belong in parameters: each new text would add a statement for the connection's
    // lifetime. A failed prepare throws before the cache is touched.
    sqlite3_stmt* Prepared(const std::string& sql) {
        auto found = statements_.find(sql);
        if (found != statements_.end()) return found->second;
        sqlite3_stmt* statement = nullptr;
        const std::string text = SqliteText(sql);
        if (sqlite3_prepare_v3(db_, text.c_str(), static_cast<int>(text.size()),
                               SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
            Fail("prepare");
        }
        statements_.emplace(sql, statement);
        return statement;
    }

    // sqlite3_errmsg describes the connection's most recent call, so call this before any other
    // SQLite work can replace the message.
    [[noreturn]] void Fail(const char* what) {
        throw Error(std::string("sqlite ") + what + ": " + sqlite3_errmsg(db_));
    }

    sqlite3* db_;
    std::map<std::string, sqlite3_stmt*> statements_;
};

}  // namespace

std::unique_ptr<Connection> OpenSqlite(const std::string& path, std::string& error) {
    sqlite3* handle = nullptr;
    // No URI names: the path is a file name and nothing else.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX |
                      SQLITE_OPEN_EXRESCODE;
    if (sqlite3_open_v2(path.c_str(), &handle, flags, nullptr) != SQLITE_OK) {
        error = "SQLite-Datenbank " + path + ": " +
                (handle != nullptr ? sqlite3_errmsg(handle) : "kein Speicher");
        // A failed open usually still yields a handle, which must be closed, but only after its
        // message was read. Closing null does nothing.
        sqlite3_close_v2(handle);
        return nullptr;
    }
    // From here the connection owns the handle, so the early return below closes it too.
    auto connection = std::make_unique<SqliteConnection>(handle);
    try {
        // Writers queue behind each other for up to 5 s instead of failing at once.
        sqlite3_busy_timeout(handle, 5000);
        // WAL mode is stored in the database file, but the other two settings hold for this
        // connection only and must be made on every open.
        connection->Execute("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; "
                            "PRAGMA foreign_keys=ON;");
    } catch (const Error& e) {
        error = e.what();
        return nullptr;
    }
    return connection;
}

std::unique_ptr<Connection> Open(const std::string& url, std::string& error) {
    // Searching backwards from position 0 tests the prefix alone. The 7 characters of `sqlite:`
    // are cut off, so `sqlite:/tmp/b.db` opens `/tmp/b.db`; PostgreSQL gets its address whole.
    if (url.rfind("sqlite:", 0) == 0) {
        const std::string path = url.substr(7);
        if (path.empty()) {
            error = "sqlite: ohne Dateinamen";
            return nullptr;
        }
        return OpenSqlite(path, error);
    }
    if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0) {
        return OpenPostgres(url, error);
    }
    error = "unbekannte Datenbank-Adresse (sqlite:PFAD oder postgresql://...)";
    return nullptr;
}

// The whole cell must be a number: `42` gives 42, while `12x` throws because only 2 of its 3
// characters were used. A value beyond 64 bits throws as well.
int64_t AsInt(const std::optional<std::string>& cell) {
    if (!cell || cell->empty()) throw Error("a number was expected, the cell is empty");
    size_t used = 0;
    int64_t value = 0;
    try {
        value = std::stoll(*cell, &used);
    } catch (const std::exception&) {
        throw Error("a number was expected: not a number");
    }
    if (used != cell->size()) throw Error("a number was expected: trailing characters");
    return value;
}

}  // namespace board::db
