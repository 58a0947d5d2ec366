/*
 * Sends oversized, malformed, unfinished and numerous requests to a live score server and checks
 * the status each gets, the table afterwards, and the time or memory spent. Requests are written
 * as raw bytes, so a test can leave out a length or the blank line that ends the headers. SetUp
 * starts the server with a short request timeout, and tests that need other settings restart it.
 * The server shares the test's process, which is why memory and file limits are read from this
 * process.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <fstream>
#include <memory>
#include <vector>

#include "raw_connection.h"
#include "score_server_fixture.h"
#include "support/test_certificate.h"

namespace astral::scores::testing {
namespace {

using namespace std::chrono_literals;

class AbuseTest : public ScoreServerTest {
protected:
    // Kept well below the 2 s bounds in the timeout test, so a connection cut by this limit can be
    // told from one that merely waited.
    static constexpr std::int64_t REQUEST_TIMEOUT_MS = 300;

    void SetUp() override {
        ScoreServerTest::SetUp();
        restart_with([](ServiceConfig& guarded) {
            guarded.threads = 32;
            guarded.connection_limits.request_timeout_ms = REQUEST_TIMEOUT_MS;
        });
    }

    /// Sends `bytes` on a new connection and gives the reply's status.
    int status_of(const std::string& bytes) {
        // A new connection per request keeps one refusal from affecting the next. The result of
        // send is not checked, as the server may answer and close before it has read everything;
        // the status is what counts.
        RawConnection connection(port());
        connection.send(bytes);
        return connection.status();
    }
};

const std::string REPORT_FORM = "score=5&stage=1&boltLevel=1&sphereLevel=1&laserLevel=1";

// Numbers the names so that no two lines in a block are the same header. The blank line that ends
// a header block is left to the caller, which lets a flood go on without end.
std::string headers(int count, std::size_t value_bytes) {
    std::string lines;
    for (int i = 0; i < count; ++i)
        lines += "X-Pad-" + std::to_string(i) + ": " + std::string(value_bytes, 'p') + "\r\n";
    return lines;
}

/// This process's resident memory in KiB.
long resident_kib() {
    // Reads the file word by word and returns the number after "VmRSS:", or 0 when that entry is
    // not found.
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key)
        if (key == "VmRSS:" && status >> value) return value;
    return 0;
}

TEST_F(AbuseTest, EachAbusiveRequestIsRefusedWithItsStatusAndChangesNothing) {
    struct Case {
        const char* what;
        std::string request;
        int status;
    };
    // Ends after a complete header line but without the blank line, so each POST case can add its
    // own length or leave it out.
    const std::string post =
        "POST /SubmitPlayerData.php HTTP/1.1\r\nHost: a\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\n";
    // The cases isolate one limit at a time. 100 short headers make about 2 KB and trip the count,
    // while three of 7000 bytes make about 21 KB and trip the size. The 200 MiB body is announced
    // but never sent, so 413 has to come from the header alone. The repeated field adds 8 bytes to
    // the 54-byte form, and the length must say 62 or the server would not read "&score=5".
    const Case cases[] = {
        {"a body without a length", post + "\r\n" + REPORT_FORM, 411},
        {"a body larger than the limit, refused before it is read",
         post + "Content-Length: 209715200\r\n\r\n", 413},
        {"too many header lines", "GET /GetHighscore.php HTTP/1.1\r\n" + headers(100, 10) + "\r\n", 431},
        {"a header block over its size", "GET /GetHighscore.php HTTP/1.1\r\n" + headers(3, 7000) + "\r\n",
         431},
        {"a request that never ends", "GET /GetHighscore.php HTTP/1.1\r\nHost: a\r\n", 408},
        {"a field twice with the same value",
         post + "Content-Length: " + std::to_string(REPORT_FORM.size() + 8) + "\r\n\r\n" + REPORT_FORM +
             "&score=5",
         400},
        {"PUT on a known path", "PUT /SubmitPlayerData.php HTTP/1.1\r\nContent-Length: 0\r\n\r\n", 405},
        {"DELETE on a known path", "DELETE /GetHighscore.php HTTP/1.1\r\n\r\n", 405},
        {"PATCH on a known path", "PATCH /SubmitHighscore.php HTTP/1.1\r\nContent-Length: 0\r\n\r\n", 405},
        {"OPTIONS on a known path", "OPTIONS /GetHighscore.php HTTP/1.1\r\n\r\n", 405},
    };
    for (const Case& c : cases) EXPECT_EQ(status_of(c.request), c.status) << c.what;
    // Must come before the normal report below, which adds a row.
    EXPECT_EQ(table(), "") << "no refused report was stored";
    EXPECT_NE(report(10), "-1") << "a normal request is still served";
}

TEST_F(AbuseTest, AHeaderFloodIsCutOffWithoutGrowingMemory) {
    long before = resident_kib();
    RawConnection flood(port());
    ASSERT_TRUE(flood.send("GET /GetHighscore.php HTTP/1.1\r\n"));
    // About 101 KB per piece, so the 10 MiB bound below is passed after 103 pieces and the loop
    // gives up after 1037.
    const std::string piece = headers(100, 1000);
    // Counts what the socket accepted, including bytes still in kernel buffers, so the bound has
    // to be far looser than the server's own header limit.
    std::size_t sent = 0;
    while (sent < 100u * 1024 * 1024 && flood.send(piece)) sent += piece.size();
    EXPECT_LT(sent, 10u * 1024 * 1024) << "the service stopped reading long before 100 MB";
    EXPECT_LT(resident_kib() - before, 20 * 1024) << "memory stayed flat";
    EXPECT_EQ(table(), "");
}

TEST_F(AbuseTest, IdleAndSlowConnectionsTimeOut) {
    RawConnection idle(port());
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(idle.receive(5s), "") << "closed without a reply";
    // An empty result alone could also mean that nothing arrived in five seconds; the elapsed time
    // shows that the server closed first.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);

    RawConnection slow(port());
    started = std::chrono::steady_clock::now();
    // The request line arrives whole, but no blank line follows. Having begun a request, this
    // connection is owed a 408, unlike the idle one, which is closed silently.
    for (char byte : std::string("GET /GetHighscore.php HTTP/1.1\r\n")) {
        if (!slow.send(std::string(1, byte))) break;
        if (std::chrono::steady_clock::now() - started > 2s) break;
    }
    EXPECT_EQ(slow.status(), 408);
}

TEST_F(AbuseTest, SlowClientsDoNotHoldThePoolOfWorkers) {
    // Four workers, sixteen times as many slow clients, and a request time-out far beyond the test's bound.
    restart_with([](ServiceConfig& patient) { patient.threads = 4; });
    // Owning the connections here keeps all 64 open while the table is read; closing them would
    // release whatever they hold on the server.
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 64; ++i) {
        slow.push_back(std::make_unique<RawConnection>(port()));
        slow.back()->send("GET /GetHighscore.php HTTP/1.1\r\nX-Slow: ");  // ... and then nothing
    }
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(table(), "");
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
}

TEST_F(AbuseTest, OverHttpsTheSameBoundsHold) {
    // The files must exist before the restart, because the configuration passes paths and not
    // contents.
    std::string cert = (folder.path() / "cert.pem").string(), key = (folder.path() / "key.pem").string();
    ::astral::testing::write_test_certificate(cert, key);
    restart_with([&](ServiceConfig& secure) {
        secure.cert_file = cert;
        secure.key_file = key;
        secure.connection_limits.request_timeout_ms = REQUEST_TIMEOUT_MS;
    });
    struct Case {
        const char* what;
        std::string request;
        int status;
    };
    // The normal request shows that TLS itself works, so the two refusals come from the bounds and
    // not from a failed handshake.
    const Case cases[] = {
        {"too many header lines", "GET /GetHighscore.php HTTP/1.1\r\n" + headers(100, 10) + "\r\n", 431},
        {"a request that never ends", "GET /GetHighscore.php HTTP/1.1\r\nHost: a\r\n", 408},
        {"a normal request", "GET /GetHighscore.php HTTP/1.1\r\nHost: a\r\n\r\n", 200},
    };
    for (const Case& c : cases) {
        RawConnection connection(port(), RawConnection::Transport::tls);
        ASSERT_TRUE(connection.connected()) << c.what;
        connection.send(c.request);
        EXPECT_EQ(connection.status(), c.status) << c.what;
    }
}

TEST_F(AbuseTest, ABurstOfAThousandConnectionsIsServedWhole) {
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    // Raises the soft limit to at most 4096 without passing the hard limit or lowering a higher
    // value: soft 1024 and hard 8192 give 4096, soft 1024 and hard 1024 stay at 1024 and skip the
    // test.
    files.rlim_cur = std::max<rlim_t>(files.rlim_cur, std::min<rlim_t>(files.rlim_max, 4096));
    setrlimit(RLIMIT_NOFILE, &files);
    // Both ends of a connection are open in this process, so 1000 connections take 2000
    // descriptors; the other 200 leave room for other files.
    if (files.rlim_cur < 2200) GTEST_SKIP() << "needs 2200 open files, the limit is " << files.rlim_cur;

    constexpr int burst = 1000;
    std::vector<std::unique_ptr<RawConnection>> connections;
    // No reply is read until the last connection is open, so the server faces the whole burst at
    // once.
    for (int i = 0; i < burst; ++i) {
        connections.push_back(std::make_unique<RawConnection>(port()));
        ASSERT_TRUE(connections.back()->connected()) << "connection " << i << " was refused";
        connections.back()->send("GET /GetHighscore.php HTTP/1.1\r\nConnection: close\r\n\r\n");
    }
    int served = 0;
    for (auto& connection : connections) served += connection->status(10s) == 200;
    EXPECT_EQ(served, burst);
}

}  // namespace
}  // namespace astral::scores::testing
