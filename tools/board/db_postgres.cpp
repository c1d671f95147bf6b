// PostgreSQL over libpq: statements prepared once per connection under names of their own,
// values always sent apart from the statement text. A lost connection is re-opened on its next
// use. The password never comes from the command line: libpq reads PGPASSWORD or PGPASSFILE.
#include <libpq-fe.h>

#include <map>

#include "db.h"

namespace board::db {

namespace {

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

constexpr Oid kByteaType = 17;

class PostgresConnection final : public Connection {
public:
    explicit PostgresConnection(PGconn* conn) : conn_(conn) {}
    ~PostgresConnection() override { PQfinish(conn_); }
    Dialect dialect() const override { return Dialect::Postgres; }

    Rows Run(const std::string& sql, const std::vector<Param>& params) override {
        Reconnect();
        const std::string& name = Prepared(sql, static_cast<int>(params.size()));
        std::vector<std::string> numbers(params.size());
        std::vector<const char*> values(params.size());
        std::vector<int> lengths(params.size()), formats(params.size());
        for (size_t i = 0; i < params.size(); ++i) {
            const Param& p = params[i];
            if (p.kind == Param::Kind::Int) {
                numbers[i] = std::to_string(p.number);
                values[i] = numbers[i].c_str();
                lengths[i] = static_cast<int>(numbers[i].size());
                formats[i] = 0;
            } else {
                values[i] = p.bytes.data();
                lengths[i] = static_cast<int>(p.bytes.size());
                // Texts go as text so the server checks their encoding; byte strings raw.
                formats[i] = p.kind == Param::Kind::Blob ? 1 : 0;
                if (formats[i] == 0) {
                    numbers[i].assign(p.bytes);  // text parameters must end with a zero byte
                    values[i] = numbers[i].c_str();
                }
            }
        }
        Result result(PQexecPrepared(conn_, name.c_str(), static_cast<int>(params.size()),
                                     values.data(), lengths.data(), formats.data(), 0));
        Check(result.get());
        Rows rows;
        const int count = PQntuples(result.get());
        const int columns = PQnfields(result.get());
        rows.reserve(static_cast<size_t>(count));
        for (int r = 0; r < count; ++r) {
            Row row(static_cast<size_t>(columns));
            for (int c = 0; c < columns; ++c) {
                if (PQgetisnull(result.get(), r, c)) continue;
                const char* text = PQgetvalue(result.get(), r, c);
                if (PQftype(result.get(), c) == kByteaType) {
                    size_t size = 0;
                    unsigned char* raw =
                        PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
                    if (raw == nullptr) throw Error("postgresql: a byte string could not be read");
                    row[static_cast<size_t>(c)] = std::string(reinterpret_cast<char*>(raw), size);
                    PQfreemem(raw);
                } else {
                    row[static_cast<size_t>(c)] =
                        std::string(text, static_cast<size_t>(PQgetlength(result.get(), r, c)));
                }
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

    void Execute(const std::string& sql) override {
        Reconnect();
        Result result(PQexec(conn_, sql.c_str()));
        Check(result.get());
    }

private:
    // After a lost connection: one new attempt per use; the prepared statements went with it.
    void Reconnect() {
        if (PQstatus(conn_) == CONNECTION_OK) return;
        PQreset(conn_);
        prepared_.clear();
        if (PQstatus(conn_) != CONNECTION_OK) {
            throw Error(std::string("postgresql: no connection: ") + PQerrorMessage(conn_));
        }
    }

    const std::string& Prepared(const std::string& sql, int count) {
        auto found = prepared_.find(sql);
        if (found != prepared_.end()) return found->second;
        const std::string name = "board_" + std::to_string(prepared_.size() + 1);
        Result result(PQprepare(conn_, name.c_str(), sql.c_str(), count, nullptr));
        Check(result.get());
        return prepared_.emplace(sql, name).first->second;
    }

    void Check(PGresult* result) {
        const ExecStatusType status = result != nullptr ? PQresultStatus(result) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
        std::string text = result != nullptr ? PQresultErrorMessage(result) : PQerrorMessage(conn_);
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        // A statement that failed inside a transaction leaves it aborted; the caller rolls back.
        throw Error("postgresql: " + text);
    }

    PGconn* conn_;
    std::map<std::string, std::string> prepared_;
};

// Whether the connection string carries a password of its own.
bool HasPassword(const std::string& url) {
    char* message = nullptr;
    PQconninfoOption* options = PQconninfoParse(url.c_str(), &message);
    if (message != nullptr) PQfreemem(message);
    if (options == nullptr) return false;
    bool found = false;
    for (PQconninfoOption* o = options; o->keyword != nullptr; ++o) {
        if (std::string(o->keyword) == "password" && o->val != nullptr && o->val[0] != '\0') found = true;
    }
    PQconninfoFree(options);
    return found;
}

}  // namespace

std::unique_ptr<Connection> OpenPostgres(const std::string& url, std::string& error) {
    // A command line is readable by every user of the machine.
    if (HasPassword(url)) {
        error = "Das Passwort gehört nicht in die Datenbank-Adresse: PGPASSWORD oder PGPASSFILE "
                "nehmen.";
        return nullptr;
    }
    PGconn* conn = PQconnectdb(url.c_str());
    if (conn == nullptr || PQstatus(conn) != CONNECTION_OK) {
        error = std::string("PostgreSQL: ") + (conn != nullptr ? PQerrorMessage(conn) : "kein Speicher");
        while (!error.empty() && error.back() == '\n') error.pop_back();
        PQfinish(conn);
        return nullptr;
    }
    auto connection = std::make_unique<PostgresConnection>(conn);
    try {
        // No statement of the board runs long; one that does is stopped rather than awaited.
        connection->Execute("SET statement_timeout = '10s'; SET client_encoding = 'UTF8'");
    } catch (const Error& e) {
        error = e.what();
        return nullptr;
    }
    return connection;
}

}  // namespace board::db
