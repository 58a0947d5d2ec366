#pragma once
// Thin owners of a SQLite connection and its prepared statements. Every value reaches SQL through a bound
// parameter; no SQL text is ever built from outside input.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace astral::scores {

class SqliteStatement {
public:
    SqliteStatement() = default;
    SqliteStatement(sqlite3_stmt* statement, sqlite3* db) : statement_(statement), db_(db) {}

    explicit operator bool() const { return statement_ != nullptr; }

    /// Binds parameter `index` (1-based); the text is copied by SQLite.
    SqliteStatement& bind(int index, std::int64_t value);
    SqliteStatement& bind(int index, std::string_view text);

    /// Advances one row; true while a row is ready. A failure is kept in `error()` and ends the rows.
    bool next_row();
    /// Runs the statement to its end; false with `error()` set on failure.
    bool run();
    /// Clears the bindings, the cursor and the error so the statement can be used again.
    void reset();

    std::int64_t column_int(int column) const;
    /// The column's text, or nothing for SQL NULL.
    std::optional<std::string> column_text(int column) const;

    const std::string& error() const { return error_; }

private:
    struct Finalizer {
        void operator()(sqlite3_stmt* statement) const;
    };
    std::unique_ptr<sqlite3_stmt, Finalizer> statement_;
    sqlite3* db_ = nullptr;
    std::string error_;
};

class SqliteConnection {
public:
    /// Opens (creating when missing) the database file; on failure the connection is empty and `error` says
    /// why.
    static SqliteConnection open(const std::string& path, std::string& error);

    explicit operator bool() const { return db_ != nullptr; }

    /// Prepares one statement of constant SQL; an empty statement with `error` set on failure.
    SqliteStatement prepare(std::string_view sql, std::string& error);
    /// Prepares and runs constant SQL, one or more statements whose rows are not needed.
    bool execute(std::string_view sql, std::string& error);
    void set_busy_timeout_ms(int milliseconds);
    /// Calls `hook` after each commit with the number of pages then in the write-ahead log (replacing
    /// SQLite's automatic checkpoints).
    void on_commit(std::function<void(int wal_pages)> hook);
    /// Rows changed by the last INSERT, UPDATE or DELETE.
    int changes() const;
    std::int64_t last_insert_id() const;

private:
    /// Prepares the first statement of `sql` (empty when only white space is left) and gives the rest.
    bool prepare_first(std::string_view sql, SqliteStatement& statement, std::string_view& rest,
                       std::string& error);

    struct Closer {
        void operator()(sqlite3* db) const;
    };
    std::unique_ptr<std::function<void(int)>> commit_hook_;  ///< kept where SQLite can point at it
    std::unique_ptr<sqlite3, Closer> db_;
};

}  // namespace astral::scores
