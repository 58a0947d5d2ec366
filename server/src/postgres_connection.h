#pragma once
// Thin owners of libpq connections and results, and a small pool of connections shared by the request
// threads. Every value reaches SQL as a bound parameter of PQexecParams; SQL text is always constant.

#include <condition_variable>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct pg_conn;
struct pg_result;

namespace astral::scores {

class PgResult {
public:
    PgResult() = default;
    explicit PgResult(pg_result* result) : result_(result) {}

    /// The statement ran (with or without rows).
    bool ok() const;
    /// The database's reason when not ok.
    std::string error() const;
    int rows() const;
    /// Rows changed by an INSERT, UPDATE or DELETE.
    int affected() const;
    std::int64_t integer(int row, int column) const;
    /// The column's text, or nothing for SQL NULL.
    std::optional<std::string> text(int row, int column) const;

private:
    struct Clearer {
        void operator()(pg_result* result) const;
    };
    std::unique_ptr<pg_result, Clearer> result_;
};

/// A parameter value: text, or SQL NULL.
using PgParam = std::optional<std::string>;

class PgConnection {
public:
    /// Connects to `uri`; an empty connection with `error` set on failure.
    static PgConnection open(const std::string& uri, std::string& error);

    explicit operator bool() const { return conn_ != nullptr; }
    /// The connection is usable (not lost).
    bool healthy() const;
    /// Whether an idle connection is still usable, without waiting: the server sends nothing to an idle
    /// session of ours unless it is ending it (a restart, a fail-over, a terminated backend).
    bool still_open() const;

    /// Runs one statement with its parameters.
    PgResult query(std::string_view sql, std::initializer_list<PgParam> params = {});
    /// Runs constant SQL, one or more statements, with no parameters.
    PgResult execute(std::string_view sql);

private:
    struct Closer {
        void operator()(pg_conn* conn) const;
    };
    std::unique_ptr<pg_conn, Closer> conn_;
};

/// Up to `capacity` open connections; a request takes one for its transaction and gives it back. A
/// connection found broken is dropped and a new one opened on the next demand, so a database restart or a
/// fail-over to the standby heals by itself.
class PgConnectionPool {
public:
    PgConnectionPool(std::string uri, std::size_t capacity) : uri_(std::move(uri)), capacity_(capacity) {}

    class Lease {
    public:
        /// `pool` is null for an empty lease.
        Lease(PgConnectionPool* pool, PgConnection connection)
            : pool_(pool), connection_(std::move(connection)) {}
        Lease(Lease&& other) noexcept
            : pool_(std::exchange(other.pool_, nullptr)), connection_(std::move(other.connection_)) {}
        Lease& operator=(Lease&&) = delete;
        ~Lease();
        explicit operator bool() const { return static_cast<bool>(connection_); }
        PgConnection& operator*() { return connection_; }
        PgConnection* operator->() { return &connection_; }

    private:
        PgConnectionPool* pool_;
        PgConnection connection_;
    };

    /// A connection, opened when none is idle; an empty lease with `error` set when the database cannot be
    /// reached. Waits while `capacity` connections are all in use.
    Lease acquire(std::string& error);

private:
    void give_back(PgConnection connection);

    std::string uri_;
    std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable returned_;
    std::vector<PgConnection> idle_;
    std::size_t open_ = 0;
};

}  // namespace astral::scores
