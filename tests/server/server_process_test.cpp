// The `astral-scores` program itself: started as a process, stopped by a signal, started again on its file.

#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "score_server_fixture.h"
#include "support/score_server_process.h"

namespace astral::scores::testing {
namespace {

using astral::testing::ScoreServerProcess;

// Runs the program twice on one database and one log file, once per signal. The first run must
// start with an empty table and the second with the game stored by the first.
TEST(ServerProcess, EachStopSignalEndsItCleanlyAndTheGamesStay) {
    TempFolder folder;
    const std::string db = (folder.path() / "scores.db").string();
    const std::string log = (folder.path() / "server.log").string();
    std::string expected_table;
    for (int signal : {SIGTERM, SIGINT}) {
        ScoreServerProcess server(ASTRAL_SCORES_PROGRAM, db, log);
        // No URL means the program did not come up, and there is nothing to connect to.
        ASSERT_FALSE(server.url().empty()) << "signal " << signal;
        httplib::Client client(server.url());
        client.set_read_timeout(5);
        EXPECT_EQ(client.Get("/GetHighscore.php")->body, expected_table) << "what the last run stored";
        auto reply =
            client.Post("/SubmitPlayerData.php", "score=500&stage=2&boltLevel=1&sphereLevel=1&laserLevel=1",
                        "application/x-www-form-urlencoded");
        ASSERT_TRUE(reply);
        ASSERT_EQ(reply->status, 200);
        // An unnamed game is an empty line and its score. This is what the next run must serve
        // before anything is posted to it.
        expected_table += "\n500\n";
        // Closes the client's connection, so that it is not left open while the program shuts
        // down.
        client.stop();
        EXPECT_EQ(server.stop(signal), 0) << "signal " << signal;
        // SQLite removes this file when the last connection closes in order, so a leftover one
        // means the program ended without closing.
        EXPECT_FALSE(std::filesystem::exists(db + "-wal")) << "the database was closed";
    }
    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("astral-scores: stopped, database closed"), std::string::npos) << text;
}

}  // namespace
}  // namespace astral::scores::testing
