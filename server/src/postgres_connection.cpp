/*
 * Wraps libpq calls in owning objects and shares the connections between threads. A thread
 * acquires a lease, runs statements through it and reads the results; the lease's destructor hands
 * the connection back. The pool's mutex guards the idle list and the count of open connections,
 * but is not held while a new connection is being made.
 */
#include "postgres_connection.h"

#include <libpq-fe.h>
#include <poll.h>

#include <cstdlib>

namespace astral::scores {

void PgResult::Clearer::operator()(pg_result* result) const {
    PQclear(result);
}

bool PgResult::ok() const {
    if (!result_) return false;
    ExecStatusType status = PQresultStatus(result_.get());
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

std::string PgResult::error() const {
    if (!result_) return "no reply from the database";
    std::string message = PQresultErrorMessage(result_.get());
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    return message;
}

int PgResult::rows() const {
    return result_ ? PQntuples(result_.get()) : 0;
}

int PgResult::affected() const {
    const char* count = result_ ? PQcmdTuples(result_.get()) : "";
    // libpq gives an empty string for statements that have no row count; that reads as 0.
    return *count ? std::atoi(count) : 0;
}

std::int64_t PgResult::integer(int row, int column) const {
    // A NULL column arrives as an empty string, on which std::stoll throws, so ask only for
    // columns that cannot be NULL.
    return std::stoll(PQgetvalue(result_.get(), row, column));
}

std::optional<std::string> PgResult::text(int row, int column) const {
    if (PQgetisnull(result_.get(), row, column)) return std::nullopt;
    return std::string(PQgetvalue(result_.get(), row, column),
                       static_cast<std::size_t>(PQgetlength(result_.get(), row, column)));
}

void PgConnection::Closer::operator()(pg_conn* conn) const {
    PQfinish(conn);
}

PgConnection PgConnection::open(const std::string& uri, std::string& error) {
    PgConnection connection;
    connection.conn_.reset(PQconnectdb(uri.c_str()));
    if (!connection.healthy()) {
        error = connection.conn_ ? PQerrorMessage(connection.conn_.get()) : "out of memory";
        while (!error.empty() && error.back() == '\n') error.pop_back();
        connection.conn_.reset();
        return connection;
    }
    // Names and the rest are UTF-8 whatever the server's default.
    PQsetClientEncoding(connection.conn_.get(), "UTF8");
    // Notices ("table already exists, skipping") are expected and would only clutter standard error.
    PQsetNoticeProcessor(
        connection.conn_.get(), [](void*, const char*) {}, nullptr);
    return connection;
}

bool PgConnection::healthy() const {
    return conn_ && PQstatus(conn_.get()) == CONNECTION_OK;
}

bool PgConnection::still_open() const {
    if (!healthy()) return false;
    pollfd socket{PQsocket(conn_.get()), POLLIN, 0};
    // Zero means nothing to read. Pending data, a hang-up or a failed poll all count as lost.
    return ::poll(&socket, 1, 0) == 0;
}

PgResult PgConnection::query(std::string_view sql, std::initializer_list<PgParam> params) {
    std::vector<const char*> values;
    values.reserve(params.size());
    // These pointers borrow from `params`, which outlives the blocking call below; a null pointer
    // sends SQL NULL.
    for (const PgParam& param : params) values.push_back(param ? param->c_str() : nullptr);
    std::string text(sql);
    return PgResult(PQexecParams(conn_.get(), text.c_str(), static_cast<int>(values.size()), nullptr,
                                 values.data(), nullptr, nullptr, 0));
}

PgResult PgConnection::execute(std::string_view sql) {
    std::string text(sql);
    return PgResult(PQexec(conn_.get(), text.c_str()));
}

PgConnectionPool::Lease::~Lease() {
    if (pool_) pool_->give_back(std::move(connection_));
}

PgConnectionPool::Lease PgConnectionPool::acquire(std::string& error) {
    {
        std::unique_lock lock(mutex_);
        // `open_` counts idle, leased and still connecting connections, so either an idle one or a
        // free slot ends the wait.
        returned_.wait(lock, [this] { return !idle_.empty() || open_ < capacity_; });
        while (!idle_.empty()) {
            PgConnection connection = std::move(idle_.back());
            idle_.pop_back();
            if (connection.still_open()) return Lease(this, std::move(connection));
            --open_;  // lost while idle: a new one is opened instead of failing this request
        }
        // The slot is reserved before unlocking, so threads connecting at the same time cannot
        // exceed `capacity_`.
        ++open_;
    }
    PgConnection connection = PgConnection::open(uri_, error);
    if (connection) return Lease(this, std::move(connection));
    give_back(std::move(connection));  // counts the failed connection as closed
    // The null pool keeps the lease's destructor from giving the slot back a second time.
    return Lease(nullptr, PgConnection());
}

void PgConnectionPool::give_back(PgConnection connection) {
    {
        std::lock_guard lock(mutex_);
        if (connection.healthy())
            idle_.push_back(std::move(connection));
        else if (open_ > 0)
            --open_;
    }
    // A returned connection and a freed slot each let one waiter go on.
    returned_.notify_one();
}

}  // namespace astral::scores
