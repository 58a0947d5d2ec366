/*
 * Checks that several score services or stores can share one PostgreSQL database: when a report
 * becomes visible, who wins a race, how limits are counted and what remains after a kill. The
 * first fixture adds a second service to the inherited one, and the second fixture also opens two
 * stores directly, below HTTP. These draw ids from one counter in the fixture, so they never hand
 * out the same id. The kill test works with separate processes instead. Without PostgreSQL all
 * these tests are skipped.
 */
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <signal.h>
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "postgres_server.h"
#include "score_server_fixture.h"
#include "score_store.h"
#include "support/score_server_process.h"

namespace astral::scores::testing {
namespace {

/// Two service instances on one PostgreSQL database: the fixture's and a second one.
class SharedDatabaseTest : public ScoreServerTest {
protected:
    void SetUp() override {
        // The skip returns before any service is started. GoogleTest still calls `TearDown`, whose
        // `stop` accepts that there is none.
        if (!testing_on_postgres())
            GTEST_SKIP() << "runs in the PostgreSQL pass (ASTRAL_TEST_STORE=postgresql)";
        ScoreServerTest::SetUp();
        // The order matters: the inherited `SetUp` creates the database that `config` then points
        // to.
        second_port_ = start_another(config()).port();
    }

    httplib::Client second_client() {
        httplib::Client http("127.0.0.1", second_port_);
        http.set_read_timeout(5);
        return http;
    }
    std::string second_table() {
        httplib::Result reply = second_client().Get("/GetHighscore.php");
        return reply ? reply->body : "no reply";
    }
    int second_name(const std::string& id, const std::string& player_name) {
        return status_of(
            second_client().Post("/SubmitHighscore.php", httplib::Params{{"id", id}, {"name", player_name}}));
    }

    // Out of date after a `stop` or restart, which ends the second service too. A test that goes
    // on with it must start another and set this again.
    int second_port_ = 0;
};

/// Two stores on the test's database, as two verifying instances hold them.
class SharedReplayStoreTest : public SharedDatabaseTest {
protected:
    void SetUp() override {
        SharedDatabaseTest::SetUp();
        // A skip in the inherited `SetUp` returns from that function alone. Without this check the
        // code below would open stores with no database prepared.
        if (IsSkipped()) return;
        StoreConfig config{db_path()};
        config.verified_only = true;
        // Both stores draw from the fixture's atomic counter, so their ids cannot collide.
        config.ids = [this] { return next_game_id++; };
        std::string error;
        for (auto& store : stores_) {
            store = open_score_store(config, error);
            ASSERT_TRUE(store) << error;
        }
    }

    // Adds the game through the first store. A failure is recorded and gives -1, since a function
    // that returns a value cannot use ASSERT.
    std::int64_t add_game_in_table() {
        std::string error;
        std::optional<StoredGame> game = stores_[0]->add_game(GameReport{100, 1, 1, 1, 1}, START_MS, error);
        EXPECT_TRUE(game && game->made_table) << error;
        return game ? game->id : -1;
    }

    std::unique_ptr<ScoreStore> stores_[2];
};

TEST_F(SharedDatabaseTest, AReportOnOneInstanceIsInTheOthersTableWithinASecond) {
    EXPECT_EQ(second_table(), "") << "the second instance now holds an empty table in its cache";
    std::string id = report_in_table(700);
    ASSERT_EQ(name(id, "Ann"), 200);
    EXPECT_EQ(table(), "Ann\n700\n") << "the instance that took the report shows it at once";
    // Both services read the fixture's clock, which moves only by hand, so the age of the cached
    // table is exact: at 999 ms the old one is still served, at 1000 ms it is read again.
    advance_ms(999);
    EXPECT_EQ(second_table(), "") << "a cached table may be up to a second old";
    advance_ms(1);
    EXPECT_EQ(second_table(), "Ann\n700\n");
}

TEST_F(SharedDatabaseTest, TwoInstancesNamingOneGameLetExactlyOneIn) {
    // A race may go well by luck, so it is run twenty times.
    for (int game = 0; game < 20; ++game) {
        // The rising score gets each new game into the table of ten: after 100 to 109 fill it, 110
        // pushes out 100.
        std::string id = report_in_table(100 + game);
        int statuses[2] = {};
        // Each thread writes its own element and both are joined before the read, so no lock is
        // needed. Which of the two wins is left open.
        std::thread on_first([&] { statuses[0] = name(id, "First"); });
        std::thread on_second([&] { statuses[1] = second_name(id, "Second"); });
        on_first.join();
        on_second.join();
        EXPECT_EQ(std::count(std::begin(statuses), std::end(statuses), 200), 1) << "game " << id;
        EXPECT_EQ(std::count(std::begin(statuses), std::end(statuses), 400), 1) << "game " << id;
    }
}

// Sixteen equal scores go out, eight to each instance. As a tie at the last place loses to the
// earlier games, ten get a place and six get -1. If both instances could see nine rows and both
// add one, more than ten would be placed.
TEST_F(SharedDatabaseTest, RacingReportsOnTwoInstancesNeverOverfillTheTable) {
    httplib::Params game = {
        {"score", "50"}, {"stage", "1"}, {"boltLevel", "1"}, {"sphereLevel", "1"}, {"laserLevel", "1"}};
    std::atomic<int> placed{0};
    std::vector<std::thread> players;
    for (int i = 0; i < 16; ++i) {
        players.emplace_back([&, i] {
            httplib::Result reply = i % 2 ? second_client().Post("/SubmitPlayerData.php", game)
                                          : client().Post("/SubmitPlayerData.php", game);
            // A failed request is not counted, so it would bring the total below ten and fail the
            // test as well.
            if (reply && reply->status == 200 && reply->body != "-1") ++placed;
        });
    }
    for (std::thread& player : players) player.join();
    EXPECT_EQ(placed, 10) << "ten places, each given once";
}

// The clock stands still during the test, so all reports fall into the same minute and none drops
// out of the count.
TEST_F(SharedDatabaseTest, LimitsPerAddressAreSharedByTheInstances) {
    // This stops both instances but starts only the fixture's own, now with a limit of 3.
    restart_with([](ServiceConfig& strict) { strict.reports_per_minute = 3; });
    second_port_ = start_another(config()).port();  // the restart stopped it
    httplib::Params fields = {
        {"score", "1"}, {"stage", "1"}, {"boltLevel", "1"}, {"sphereLevel", "1"}, {"laserLevel", "1"}};
    for (int i = 0; i < 3; ++i) ASSERT_EQ(post("/SubmitPlayerData.php", fields)->status, 200);
    EXPECT_EQ(post("/SubmitPlayerData.php", fields)->status, 429);
    // The second instance has a limit of 60 and its own memory, but counts in the same database.
    for (int i = 3; i < 60; ++i)
        ASSERT_EQ(second_client().Post("/SubmitPlayerData.php", fields)->status, 200) << i;
    // The 3 reports accepted by the first instance and 57 by the second make 60, so this one is
    // over. The report refused above did not count, or the loop would have failed at its last
    // step.
    EXPECT_EQ(second_client().Post("/SubmitPlayerData.php", fields)->status, 429);
}

// Reads the ids past the services, straight from the database. They arrive as text, just like the
// reply bodies they are compared with. If the query fails the set stays empty, and the caller's
// checks then fail.
std::set<std::string> stored_ids(const std::string& uri) {
    PGconn* db = PQconnectdb(uri.c_str());
    PGresult* result = PQexec(db, "SELECT id FROM games");
    std::set<std::string> ids;
    for (int row = 0; PQresultStatus(result) == PGRES_TUPLES_OK && row < PQntuples(result); ++row)
        ids.insert(PQgetvalue(result, row, 0));
    PQclear(result);
    PQfinish(db);
    return ids;
}

TEST_F(SharedDatabaseTest, KillingOneInstanceUnderLoadLosesNoAcknowledgedReport) {
    // Ends both of the fixture's services, as this test needs processes it can kill. The database
    // stays.
    stop();
    // Up to 800 reports come from one address. Neither the limit nor the table of 1000 may turn
    // one away, or a missing id would not point to a lost game.
    const std::vector<std::string> roomy = {"--reports-per-minute", "1000000", "--table-size", "1000"};
    ::astral::testing::ScoreServerProcess first(ASTRAL_SCORES_PROGRAM, db_path(), "/dev/null", roomy);
    ::astral::testing::ScoreServerProcess other(ASTRAL_SCORES_PROGRAM, db_path(), "/dev/null", roomy);
    ASSERT_FALSE(first.url().empty());
    ASSERT_FALSE(other.url().empty());

    std::set<std::string> acknowledged;
    std::mutex mutex;
    std::condition_variable progressed;
    int served_by_other = 0;
    // Sends reports one after another and notes each acknowledged id. The loop goes on after a
    // failed request, so the thread for the killed process still runs to its end.
    auto load = [&](const std::string& url, int reports, int& served) {
        httplib::Client http(url);
        http.set_read_timeout(5);
        for (int i = 0; i < reports; ++i) {
            httplib::Result reply =
                http.Post("/SubmitPlayerData.php", httplib::Params{{"score", std::to_string(i)},
                                                                   {"stage", "1"},
                                                                   {"boltLevel", "1"},
                                                                   {"sphereLevel", "1"},
                                                                   {"laserLevel", "1"}});
            // Taken after the reply is in, so the two loads really run side by side. It guards the
            // set and both counters.
            std::lock_guard lock(mutex);
            if (reply && reply->status == 200) {
                acknowledged.insert(reply->body);
                ++served;
            }
            progressed.notify_all();
        }
    };
    int served_by_first = 0;
    std::thread on_first([&] { load(first.url(), 400, served_by_first); });
    std::thread on_other([&] { load(other.url(), 400, served_by_other); });
    {
        // Lets 100 reports be acknowledged first, so that the kill lands in the middle of the
        // load. The time limit keeps a server that never answers from hanging the test.
        std::unique_lock lock(mutex);
        progressed.wait_for(lock, std::chrono::seconds(30), [&] { return acknowledged.size() >= 100; });
    }
    // SIGKILL cannot be caught, so the process gets no chance to finish or write anything: what is
    // in the database by now is all that stays.
    first.stop(SIGKILL);
    // Once both threads are joined, the set and the counters are read without the lock.
    on_first.join();
    on_other.join();

    EXPECT_EQ(acknowledged.count("-1"), 0u) << "every game made the roomy table and has an id";
    EXPECT_EQ(served_by_other, 400) << "the other instance served on";
    // Without a report served by the killed process, the check for lost games would prove nothing
    // about it.
    EXPECT_GT(served_by_first, 0);
    std::set<std::string> stored = stored_ids(db_path());
    // Checked in one direction only: a game may be stored although its reply never got out, and
    // that is no loss.
    for (const std::string& id : acknowledged)
        EXPECT_EQ(stored.count(id), 1u) << "acknowledged game " << id << " lost";
    httplib::Client check(other.url());
    EXPECT_EQ(check.Get("/GetHighscore.php")->status, 200);
}

TEST_F(SharedReplayStoreTest, RacingReplaysOfOneGameKeepExactlyOne) {
    for (int game = 0; game < 20; ++game) {
        std::int64_t id = add_game_in_table();
        ReplayOutcome outcomes[2] = {};
        // Sends the same replay through the given store and keeps the outcome in that store's own
        // element, so the threads share nothing here.
        auto send = [&](int store) {
            outcomes[store] = stores_[store]->add_replay(ReplaySubmission{id, "1", "b", "AAAA"}, START_MS,
                                                         1000, Verification::awaiting);
        };
        std::thread first(send, 0), second(send, 1);
        first.join();
        second.join();
        // Either store may win. The other must report that the replay was already sent, not store
        // it again or fail in another way.
        EXPECT_EQ(std::count(std::begin(outcomes), std::end(outcomes), ReplayOutcome::stored), 1) << id;
        EXPECT_EQ(std::count(std::begin(outcomes), std::end(outcomes), ReplayOutcome::already_sent), 1) << id;
    }
}

TEST_F(SharedReplayStoreTest, VerifiersOnTwoInstancesTakeEachReplayOnceAndAVerdictIsFinal) {
    constexpr int REPLAYS = 40;
    // All replays go in through the first store, so the verifiers on the second can get them only
    // through the database.
    for (int game = 0; game < REPLAYS; ++game)
        ASSERT_EQ(stores_[0]->add_replay(ReplaySubmission{add_game_in_table(), "1", "b", "AAAA"}, START_MS,
                                         1000, Verification::awaiting),
                  ReplayOutcome::stored);
    std::mutex taken_mutex;
    // A multiset keeps a repeated id, which a plain set would hide.
    std::multiset<std::int64_t> taken;
    std::vector<std::thread> verifiers;
    for (int verifier = 0; verifier < 4; ++verifier)
        verifiers.emplace_back([&, verifier] {
            // Verifiers 0 and 2 work on the first store, 1 and 3 on the second, so they race
            // within a store as well as between the two. A verifier ends when no pending replay is
            // left.
            while (std::optional<PendingReplay> replay = stores_[verifier % 2]->take_pending_replay()) {
                std::lock_guard lock(taken_mutex);
                taken.insert(replay->game_id);
            }
        });
    for (std::thread& verifier : verifiers) verifier.join();
    // Forty taken in total and as many different ids together mean that none was left out and none
    // came twice.
    EXPECT_EQ(taken.size(), static_cast<std::size_t>(REPLAYS));
    EXPECT_EQ(std::set<std::int64_t>(taken.begin(), taken.end()).size(), taken.size())
        << "a replay taken twice";

    // Any taken replay would do. The second, opposite verdict comes through the other store, and
    // the result is read there too, where a verdict kept just in memory would show.
    std::int64_t id = *taken.begin();
    stores_[0]->set_verification(id, Verification::verified);
    stores_[1]->set_verification(id, Verification::disagreed);
    EXPECT_EQ(stores_[1]->verification(id), Verification::verified) << "the first verdict stands";
}

}  // namespace
}  // namespace astral::scores::testing
