/*
 * Wraps SQLite connections and prepared statements in owning handles. A statement is prepared by a
 * connection, bound, then either stepped with next_row() and read column by column, or run to its
 * end with run(). Step failures are kept in the statement, while opening and preparing report
 * through `error`. Connections are opened without SQLite's own mutex, so a connection and its
 * statements must not be used by two threads at once.
 */
#include "sqlite_handle.h"

#include <sqlite3.h>

namespace astral::scores {

void SqliteStatement::Finalizer::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

SqliteStatement& SqliteStatement::bind(int index, std::int64_t value) {
    sqlite3_bind_int64(statement_.get(), index, value);
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's view may end before the
    // statement runs.
    sqlite3_bind_text64(statement_.get(), index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    return *this;
}

bool SqliteStatement::next_row() {
    int code = sqlite3_step(statement_.get());
    if (code == SQLITE_ROW) return true;
    // False means either the end of the rows or a failure; only the error text tells them apart.
    if (code != SQLITE_DONE) error_ = sqlite3_errmsg(db_);
    return false;
}

bool SqliteStatement::run() {
    error_.clear();
    while (next_row()) {
    }
    // Set aside because reset() clears the error. The reset leaves the statement ready for new
    // bindings.
    std::string failure = std::move(error_);
    reset();
    error_ = std::move(failure);
    return error_.empty();
}

void SqliteStatement::reset() {
    sqlite3_reset(statement_.get());
    sqlite3_clear_bindings(statement_.get());
    error_.clear();
}

std::int64_t SqliteStatement::column_int(int column) const {
    return sqlite3_column_int64(statement_.get(), column);
}

std::optional<std::string> SqliteStatement::column_text(int column) const {
    if (sqlite3_column_type(statement_.get(), column) == SQLITE_NULL) return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_.get(), column));
    // The length is read after the text, since fetching the text may convert the value and change
    // its size.
    return std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement_.get(), column)));
}

void SqliteConnection::Closer::operator()(sqlite3* db) const {
    // Closing waits for statements still open, so they may be destroyed after their connection.
    sqlite3_close_v2(db);
}

SqliteConnection SqliteConnection::open(const std::string& path, std::string& error) {
    sqlite3* db = nullptr;
    int code = sqlite3_open_v2(path.c_str(), &db,
                               SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    SqliteConnection connection;
    // SQLite can hand back a handle even when opening fails; owning it first gets it closed, after
    // its message is read.
    connection.db_.reset(db);
    if (code != SQLITE_OK) {
        error = "cannot open database '" + path + "': " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
        connection.db_.reset();
    }
    return connection;
}

void SqliteConnection::on_commit(std::function<void(int wal_pages)> hook) {
    // SQLite keeps the raw pointer, so the function lives on the heap, where its address survives
    // a move of the connection. The hook replaces SQLite's automatic checkpointing, which uses the
    // same slot.
    commit_hook_ = std::make_unique<std::function<void(int)>>(std::move(hook));
    sqlite3_wal_hook(
        db_.get(),
        [](void* hook, sqlite3*, const char*, int pages) {
            (*static_cast<std::function<void(int)>*>(hook))(pages);
            return SQLITE_OK;
        },
        commit_hook_.get());
}

SqliteStatement SqliteConnection::prepare(std::string_view sql, std::string& error) {
    SqliteStatement statement;
    std::string_view rest;
    prepare_first(sql, statement, rest, error);
    return statement;
}

bool SqliteConnection::prepare_first(std::string_view sql, SqliteStatement& statement, std::string_view& rest,
                                     std::string& error) {
    sqlite3_stmt* prepared = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v3(db_.get(), sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                           &prepared, &tail) != SQLITE_OK) {
        error = sqlite3_errmsg(db_.get());
        sqlite3_finalize(prepared);
        return false;
    }
    statement = SqliteStatement(prepared, db_.get());
    // `rest` is a view into the caller's text, starting after the first statement.
    rest = sql.substr(static_cast<std::size_t>(tail - sql.data()));
    return true;
}

// Each statement runs before the next is prepared, so a later one may use a table an earlier one
// creates. No transaction is opened here: after a failure, earlier statements keep their effect
// unless the caller began one.
bool SqliteConnection::execute(std::string_view sql, std::string& error) {
    while (!sql.empty()) {
        SqliteStatement statement;
        if (!prepare_first(sql, statement, sql, error)) return false;
        // Only white space or a comment was left: SQLite gives no statement for it.
        if (!statement) return true;
        if (!statement.run()) {
            error = statement.error();
            return false;
        }
    }
    return true;
}

void SqliteConnection::set_busy_timeout_ms(int milliseconds) {
    sqlite3_busy_timeout(db_.get(), milliseconds);
}

int SqliteConnection::changes() const {
    return sqlite3_changes(db_.get());
}

std::int64_t SqliteConnection::last_insert_id() const {
    return sqlite3_last_insert_rowid(db_.get());
}

}  // namespace astral::scores
