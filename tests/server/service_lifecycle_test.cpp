/*
 * Takes services through start, stop and restart and checks what outlasts them: stored games and
 * names, the database file and the request log. Refused starts are tested by calling
 * `ScoreService::create` directly, which returns null and fills in an error text. Tests that need
 * another configuration stop the fixture's service first, and the log is read after a stop.
 */
#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <sqlite3.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "score_server_fixture.h"
#include "support/test_certificate.h"

namespace astral::scores::testing {
namespace {

using LifecycleTest = ScoreServerTest;

TEST_F(LifecycleTest, RestartKeepsEveryGameAndClosesTheDatabaseCleanly) {
    std::string first = report_in_table(300);
    std::string second = report_in_table(200);
    ASSERT_EQ(report(100), "3");
    ASSERT_EQ(name(first, "Ann"), 200);
    std::string before = table();

    restart();
    EXPECT_EQ(table(), before);
    // A game takes one name, so the refusal of a second one proves that the first was stored.
    EXPECT_EQ(name(first, "Again"), 400) << "the name survived the restart";
    EXPECT_EQ(name(second, "Bob"), 200) << "a game reported before the restart can still be named";
    // The ids come from the fixture's counter, which a restart does not reset: three games came
    // before, so this is the fourth.
    EXPECT_EQ(report(50), "4") << "ids go on where they stopped";

    stop();
    EXPECT_FALSE(std::filesystem::exists(db_path() + "-wal")) << "closing folds the write-ahead log back in";
    start(config());
    // A second restart, this time after an explicit stop, must bring back all four games with both
    // names. The games without a name have an empty line.
    EXPECT_EQ(table(), "Ann\n300\nBob\n200\n\n100\n\n50\n");
}

TEST_F(LifecycleTest, RefusesADatabaseItCannotUse) {
    stop();
    struct Case {
        const char* what;
        std::string path;
        std::string error;
    };
    std::string newer = (folder.path() / "newer.db").string();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(newer.c_str(), &db), SQLITE_OK);
    // Setting the version makes SQLite write a valid database file, one version above the 2 that
    // the server knows.
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 3", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    std::string garbage = (folder.path() / "garbage.db").string();
    // The temporary stream closes at the end of this statement, so all 4096 bytes are in the file
    // before the service opens it.
    std::ofstream(garbage) << std::string(4096, 'g');
    // SQLite creates a missing file but not a missing folder, so the last path cannot be opened.
    const Case cases[] = {
        {"schema from a newer server", newer, "newer than this server's 2"},
        {"not a database", garbage, "not a database"},
        {"folder missing", (folder.path() / "missing" / "scores.db").string(), "cannot open database"},
    };
    for (const Case& c : cases) {
        ServiceConfig bad = config();
        bad.db_path = c.path;
        std::string error;
        EXPECT_FALSE(ScoreService::create(bad, error)) << c.what;
        // Looks for a part of the text, so the message may say more, such as the path.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    }
}

TEST_F(LifecycleTest, LogsEachRequestWithoutNames) {
    std::string id = report_in_table(10);
    ASSERT_EQ(name(id, "Secret Agent"), 200);
    ASSERT_EQ(name(id, "Other Secret"), 400);
    table();
    // Decoded, %0A is a line break. If the path were logged in decoded form, the rest of it would
    // look like a log entry of its own.
    httplib::Result forged = client().Get("/x%0A2024-05-01 GET /GetHighscore.php 200");
    ASSERT_TRUE(forged);
    // A reply can reach the client before its log line is written, so the lines are complete only
    // once the service has stopped.
    stop();

    struct Expected {
        const char* method;
        const char* path;
        const char* status;
    };
    // In the order of the requests above. The refused second name must leave a line too.
    const Expected expected[] = {
        {"POST", "/SubmitPlayerData.php", "200"},
        {"POST", "/SubmitHighscore.php", "200"},
        {"POST", "/SubmitHighscore.php", "400"},
        {"GET", "/GetHighscore.php", "200"},
        {"GET", "/x%0A2024-05-01%20GET%20/GetHighscore.php%20200", "404"},  // cannot forge a second line
    };
    std::vector<std::string> lines = log_lines();
    ASSERT_EQ(lines.size(), std::size(expected));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].find("Secret"), std::string::npos) << lines[i];
        std::istringstream fields(lines[i]);
        // The fields are split at white space. An unencoded space in the path would shift the
        // status out of its place, and `rest` catches anything after the fifth field.
        std::string time, method, path, status, took, rest;
        fields >> time >> method >> path >> status >> took >> rest;
        // The time is exact because it comes from the fixture's clock, which this test never
        // moves.
        EXPECT_EQ(time, "2024-05-01T10:00:00.000Z") << lines[i];
        EXPECT_EQ(method, expected[i].method) << lines[i];
        EXPECT_EQ(path, expected[i].path) << lines[i];
        EXPECT_EQ(status, expected[i].status) << lines[i];
        // The duration varies from run to run, so just the unit and something before it are
        // checked.
        EXPECT_TRUE(took.size() > 2 && took.substr(took.size() - 2) == "ms") << lines[i];
        EXPECT_EQ(rest, "") << lines[i];
    }
}

TEST_F(LifecycleTest, ServesHttpsWithACertificateAndKey) {
    stop();
    std::string cert = (folder.path() / "cert.pem").string();
    std::string key = (folder.path() / "key.pem").string();
    ::astral::testing::write_test_certificate(cert, key);
    ServiceConfig secure = config();
    secure.cert_file = cert;
    secure.key_file = key;
    start(secure);
    httplib::SSLClient https("127.0.0.1", port());
    // The test certificate itself is what the client trusts, so verification can succeed without
    // the system's certificate store.
    https.set_ca_cert_path(cert.c_str());
    https.enable_server_certificate_verification(true);
    httplib::Result reply = https.Post(
        "/SubmitPlayerData.php",
        httplib::Params{
            {"score", "7"}, {"stage", "1"}, {"boltLevel", "1"}, {"sphereLevel", "1"}, {"laserLevel", "1"}});
    ASSERT_TRUE(reply) << httplib::to_string(reply.error());
    EXPECT_EQ(reply->body, "1");
    // `client` speaks plain HTTP to the same port, so no reply at all is the right outcome.
    EXPECT_FALSE(client().Get("/GetHighscore.php")) << "no plain HTTP on the HTTPS port";

    stop();
    ServiceConfig broken = config();
    // The key file exists but holds no certificate, so the failure comes from its content and not
    // from a missing file.
    broken.cert_file = key;
    broken.key_file = key;
    std::string error;
    EXPECT_FALSE(ScoreService::create(broken, error));
    EXPECT_NE(error.find("cannot load the certificate"), std::string::npos) << error;
}

}  // namespace
}  // namespace astral::scores::testing
