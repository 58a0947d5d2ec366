#pragma once
// A throw-away PostgreSQL server for tests: a cluster made with initdb in a temporary folder, run on a free
// loopback port as an unprivileged user (PostgreSQL refuses to run as root, and CI runs as root), and
// stopped with the test process even when that one crashes.

#include <sys/types.h>

#include <string>

namespace astral::scores::testing {

class PostgresServer {
public:
    /// The one server of this test process, started on first use; a failed start ends the test run.
    static PostgresServer& shared();

    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    /// A new, empty database, as a connection URI.
    std::string create_database();
    int port() const { return port_; }

private:
    PostgresServer() = default;
    /// Empty on success, else what went wrong.
    std::string start();

    std::string folder_;
    int port_ = 0;
    pid_t pid_ = -1;
    int next_database_ = 0;
};

/// True when the suite runs the server tests against PostgreSQL (ASTRAL_TEST_STORE=postgresql).
bool testing_on_postgres();

}  // namespace astral::scores::testing
