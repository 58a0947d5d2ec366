/*
 * Checks that a pool does not hand out a connection whose server session has died. A separate
 * admin connection ends the pooled session while it is idle, and the backend's process id tells
 * the old session from the new one.
 */
#include <gtest/gtest.h>

#include <string>

#include "postgres_connection.h"
#include "postgres_server.h"

namespace astral::scores::testing {
namespace {

TEST(PgConnectionPool, AConnectionTheServerEndedWhileIdleIsReplacedBeforeARequestUsesIt) {
    if (!testing_on_postgres()) GTEST_SKIP() << "runs in the PostgreSQL pass (ASTRAL_TEST_STORE=postgresql)";
    std::string uri = PostgresServer::shared().create_database();
    // With room for one connection, the second acquire cannot pass the test by handing out another
    // idle one. The first lease must end with its block, which returns the connection.
    PgConnectionPool pool(uri, 1);
    std::string error;
    std::string backend;
    {
        PgConnectionPool::Lease db = pool.acquire(error);
        ASSERT_TRUE(db) << error;
        backend = db->query("SELECT pg_backend_pid()").text(0, 0).value_or("");
    }
    PgConnection admin = PgConnection::open(uri, error);
    ASSERT_TRUE(admin) << error;
    ASSERT_TRUE(admin.query("SELECT pg_terminate_backend($1::int)", {backend}).ok());
    // The session is gone once the server no longer lists it (its socket is closed by then).
    while (admin.query("SELECT 1 FROM pg_stat_activity WHERE pid = $1::int", {backend}).rows() != 0) {
    }

    PgConnectionPool::Lease db = pool.acquire(error);
    ASSERT_TRUE(db) << error;
    PgResult answer = db->query("SELECT pg_backend_pid()");
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_NE(answer.text(0, 0).value_or(""), backend) << "a new session";
}

}  // namespace
}  // namespace astral::scores::testing
