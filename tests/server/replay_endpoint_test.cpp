/*
 * Tests how replays are submitted, fetched and verified, first over HTTP and then directly on the
 * score store. The HTTP tests report games through the fixture and use the returned ids in
 * replay_form(). The store tests open a store that shows verified games only and move games
 * through its verification states by hand. The fixture's clock is advanced by the tests, so the
 * time limit on submissions is reached without waiting.
 */
#include <gtest/gtest.h>

#include <string>

#include "postgres_server.h"
#include "score_server_fixture.h"
#include "score_store.h"

namespace astral::scores::testing {
namespace {

using ReplayTest = ScoreServerTest;

/// A verifying store's configuration on a fresh database of the store under test.
StoreConfig verifying_store(const TempFolder& folder, int table_size = 10) {
    // On PostgreSQL each call creates another database, so a test that reopens its store must keep
    // the configuration it got and not ask for a second one.
    std::string location = testing_on_postgres() ? PostgresServer::shared().create_database()
                                                 : (folder.path() / "scores.db").string();
    StoreConfig config{location, table_size};
    config.verified_only = true;
    return config;
}

constexpr const char* RECORDING = "eNpdjs0KgzAQhO8-xYLnSCLVYm89tFDoqYfe12T9gRhDYii";

// Only the id and the recording vary between callers; the seed and build are acceptable values, so
// a refusal is due to something else.
httplib::Params replay_form(const std::string& id, const std::string& recording = RECORDING) {
    return {{"id", id}, {"seed", "9"}, {"build", "0.1-fcb12ae51d1f2909"}, {"recording", recording}};
}

TEST_F(ReplayTest, AReplayIsTakenOnceForAGameThatMadeTheTableWithinItsWindow) {
    stop();
    ServiceConfig small = config();
    // With a single row, one better game is enough to push another off the table.
    small.table_size = 1;
    start(small);
    std::string best = report_in_table(500);
    // A game that misses the table is answered with -1 instead of an id.
    std::string low = report(10);
    ASSERT_EQ(low, "-1");
    // 600 takes the only row from 500, yet the first case below still expects the replay of `best`
    // to be accepted: having made the table when it was reported is enough.
    std::string late = report_in_table(600);
    // The cases run in order against one server and build on each other: the second is refused
    // because the first stored its replay.
    struct Case {
        const char* what;
        httplib::Params form;
        int status;
        std::int64_t wait_ms;
    } cases[] = {
        {"the game that made the table", replay_form(best), 200, 0},
        {"its replay again", replay_form(best), 400, 0},
        {"a game no one has", replay_form("999"), 400, 0},
        {"a seed with letters",
         {{"id", late}, {"seed", "9a"}, {"build", "b"}, {"recording", RECORDING}},
         400,
         0},
        {"a seed of 21 digits",
         {{"id", late}, {"seed", std::string(21, '1')}, {"build", "b"}, {"recording", "A"}},
         400,
         0},
        {"a build with a slash",
         {{"id", late}, {"seed", "9"}, {"build", "../x"}, {"recording", RECORDING}},
         400,
         0},
        {"a recording that is not base64", replay_form(late, "abc+/="), 400, 0},
        {"an empty recording", replay_form(late, ""), 400, 0},
        {"no recording", {{"id", late}, {"seed", "9"}, {"build", "b"}}, 400, 0},
        {"a game reported too long ago", replay_form(late), 400, 10 * 60 * 1000},
    };
    for (const Case& c : cases) {
        // The wait comes before the request and adds up over the cases. The ten-minute one has to
        // stay last, or the cases after it would be refused for their age and not for the fault
        // they name.
        advance_ms(c.wait_ms);
        EXPECT_EQ(status_of(post("/SubmitReplay.php", c.form)), c.status) << c.what;
    }
    EXPECT_EQ(status_of(post("/SubmitReplay.php", replay_form("0"))), 400) << "no game has id 0";
}

TEST_F(ReplayTest, ARowsReplayComesBackByRankAndARowWithoutOneIsNotFound) {
    // This game is reported first, but 700 then takes rank 1, so the only replay belongs to rank
    // 2.
    std::string recorded = report_in_table(300);
    report_in_table(700);
    ASSERT_EQ(status_of(post("/SubmitReplay.php", replay_form(recorded))), 200);
    // A rank that could exist but has no replay or no row gives 404, as 1 and 3 do. One outside 1
    // to 10, not a number or absent gives 400.
    struct Case {
        const char* query;
        int status;
    } cases[] = {{"rank=2", 200},  {"rank=1", 404}, {"rank=3", 404}, {"rank=0", 400},
                 {"rank=11", 400}, {"rank=x", 400}, {"", 400}};
    for (const Case& c : cases) {
        httplib::Result reply = client().Get(std::string("/GetReplay.php?") + c.query);
        ASSERT_TRUE(reply) << c.query;
        EXPECT_EQ(reply->status, c.status) << c.query;
        if (c.status == 200) {
            EXPECT_EQ(reply->body, RECORDING);
        }
    }
    // Each path accepts one method only: fetching by POST and submitting by GET are both refused.
    EXPECT_EQ(status_of(post("/GetReplay.php", {{"rank", "1"}})), 405);
    EXPECT_EQ(status_of(client().Get("/SubmitReplay.php")), 405);
}

TEST_F(ReplayTest, ReplaysMayBeLargerThanTheOtherBodiesUpToTheirOwnLimitAndAreLimitedPerAddress) {
    stop();
    ServiceConfig limited = config();
    limited.max_replay_bytes = 20000;
    limited.replays_per_minute = 2;
    start(limited);
    // One client sends all the requests below, so they can share a connection.
    httplib::Client keep_alive = client();
    // The recording alone is exactly max_replay_bytes long and still passes with the form's other
    // fields around it; 2000 more bytes do not.
    std::string big(20000, 'A');
    EXPECT_EQ(status_of(keep_alive.Post("/SubmitReplay.php", replay_form(report_in_table(1), big))), 200);
    EXPECT_EQ(status_of(keep_alive.Post("/SubmitReplay.php",
                                        replay_form(report_in_table(2), big + std::string(2000, 'A')))),
              413);
    // The refused body was never read; the connection after it still serves the next request.
    EXPECT_EQ(status_of(keep_alive.Post("/SubmitReplay.php", replay_form(report_in_table(3)))), 200);
    // Two replays were accepted before this one, which uses up the limit of 2 per minute. The one
    // refused with 413 did not count, or the request before this would have failed already.
    EXPECT_EQ(status_of(keep_alive.Post("/SubmitReplay.php", replay_form(report_in_table(4)))), 429);
    // A body of some 5000 bytes is too large here, although a replay four times that size was
    // taken above.
    EXPECT_EQ(status_of(keep_alive.Post("/SubmitHighscore.php",
                                        httplib::Params{{"id", "1"}, {"name", std::string(5000, 'n')}})),
              413);
}

TEST(ReplayStore, WithVerificationOnOnlyVerifiedGamesAreShownAndRankedAgainst) {
    TempFolder folder;
    std::string error;
    // The table holds two rows, just enough for the two giants to fill it if unverified games
    // counted.
    auto store = open_score_store(verifying_store(folder, 2), error);
    ASSERT_TRUE(store) << error;
    // Each game is expected to make the table when it is added, which for 100 and 90 holds only if
    // the giants are left out of the ranking.
    auto add = [&](int score) {
        std::optional<StoredGame> game = store->add_game(GameReport{score, 1, 1, 1, 1}, 0, error);
        EXPECT_TRUE(game && game->made_table) << score;
        return game ? game->id : -1;
    };
    // Two unverified giants take no place from the games after them.
    std::int64_t fake = add(2000000000), unsent = add(1999999999);
    std::int64_t played = add(100), disagreed = add(90);
    // The four games end in four different states: verified, disagreed, unverifiable and, for
    // `unsent`, still awaiting. Only the first may appear in the table.
    store->set_verification(played, Verification::verified);
    store->set_verification(disagreed, Verification::disagreed);
    store->set_verification(fake, Verification::unverifiable);
    std::optional<std::vector<TableRow>> table = store->table(error);
    ASSERT_TRUE(table) << error;
    ASSERT_EQ(table->size(), 1u);
    EXPECT_EQ((*table)[0].score, 100);
    EXPECT_EQ(store->verification(unsent), Verification::awaiting);
}

TEST(ReplayStore, AVerdictIsFinal) {
    TempFolder folder;
    std::string error;
    auto store = open_score_store(verifying_store(folder), error);
    ASSERT_TRUE(store) << error;
    std::int64_t id = store->add_game(GameReport{5, 1, 1, 1, 1}, 0, error)->id;
    ASSERT_EQ(store->add_replay(ReplaySubmission{id, "1", "b", "AAAA"}, 0, 1000, Verification::awaiting),
              ReplayOutcome::stored);
    // Takes the replay as a verifier would, before any verdict is given.
    ASSERT_TRUE(store->take_pending_replay());
    store->set_verification(id, Verification::verified);
    store->set_verification(id, Verification::disagreed);  // a second verifier of the same replay
    EXPECT_EQ(store->verification(id), Verification::verified);
}

TEST(ReplayStore, AReplayAVerifierHadWhenTheServiceStoppedWaitsAgain) {
    TempFolder folder;
    // Both openings below must use this same configuration, so that the second finds the data of
    // the first.
    StoreConfig config = verifying_store(folder);
    std::string error;
    std::int64_t id = 0;
    {
        auto store = open_score_store(config, error);
        ASSERT_TRUE(store) << error;
        id = store->add_game(GameReport{5, 1, 1, 1, 1}, 0, error)->id;
        ASSERT_EQ(store->add_replay(ReplaySubmission{id, "1", "b", "AAAA"}, 0, 1000, Verification::awaiting),
                  ReplayOutcome::stored);
        ASSERT_TRUE(store->take_pending_replay());
        // The replay is still stored but already handed out, so a second request finds nothing.
        EXPECT_FALSE(store->take_pending_replay()) << "one verifier per replay";
    }
    auto reopened = open_score_store(config, error);
    ASSERT_TRUE(reopened) << error;
    // Closing the store at the end of the block, without a verdict, stands for the service
    // stopping. Opening it again has to make the replay available once more, or it would never be
    // verified.
    std::optional<PendingReplay> again = reopened->take_pending_replay();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->game_id, id);
    EXPECT_EQ(again->recording, "AAAA");
}

}  // namespace
}  // namespace astral::scores::testing
