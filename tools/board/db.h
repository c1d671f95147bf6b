// One database connection, SQLite or PostgreSQL, behind the same few calls. Statements are
// written once with numbered parameters ($1, $2, ...) and always run with bound values.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace board::db {

enum class Dialect { Sqlite, Postgres };

// A bound value: a whole number, a text or a byte string (the views must outlive the call).
struct Param {
    enum class Kind { Int, Text, Blob } kind;
    int64_t number = 0;
    std::string_view bytes;
};
inline Param Int(int64_t n) { return {Param::Kind::Int, n, {}}; }
inline Param Text(std::string_view s) { return {Param::Kind::Text, 0, s}; }
inline Param Blob(std::string_view b) { return {Param::Kind::Blob, 0, b}; }

// Result cells as bytes: numbers in decimal, texts and byte strings as they are; NULL is empty.
using Row = std::vector<std::optional<std::string>>;
using Rows = std::vector<Row>;

// Any failure of the database; the text is for the log and never holds a bound value.
struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Connection {
public:
    virtual ~Connection() = default;
    virtual Dialect dialect() const = 0;
    // Runs one statement with bound values (prepared once per connection and kept).
    virtual Rows Run(const std::string& sql, const std::vector<Param>& params) = 0;
    // Runs statements without parameters (transaction control, the schema).
    virtual void Execute(const std::string& sql) = 0;
};

// "sqlite:PATH" or "postgresql://..." (also "postgres://..."); nullptr and `error` when it
// cannot be opened.
std::unique_ptr<Connection> Open(const std::string& url, std::string& error);

std::unique_ptr<Connection> OpenSqlite(const std::string& path, std::string& error);
std::unique_ptr<Connection> OpenPostgres(const std::string& url, std::string& error);

// The whole number in a result cell; throws Error when it is none.
int64_t AsInt(const std::optional<std::string>& cell);

}  // namespace board::db
