// The game's highscore client against the real score service, both in this process, over loopback HTTP.

#include <gtest/gtest.h>

#include <thread>

#include "engine/net/loopback_server.h"
#include "online/heroku_database.h"
#include "online/scores_address.h"
#include "score_server_fixture.h"
#include "score_service.h"

namespace astral {
namespace {

// The component the requests are started on; it needs no behaviour of its own.
class ReportingComponent : public Component {
    ASTRAL_COMPONENT(ReportingComponent, Component)
};
ASTRAL_DEFINE_COMPONENT(ReportingComponent);

// Starts a real service on its own thread with a new database file for each test, and steps the
// world on the test's thread. Members are destroyed in reverse order, so the folder outlives the
// service that keeps its file there.
class ScoreServerRoundTripTest : public testing::HttpWorldTest {
protected:
    scores::testing::TempFolder folder;
    std::unique_ptr<scores::ScoreService> service;
    std::thread serving;
    HerokuDatabase* database = nullptr;
    ReportingComponent* caller = nullptr;

    void SetUp() override {
        HttpWorldTest::SetUp();
        scores::ServiceConfig config;
        config.db_path = (folder.path() / "scores.db").string();
        // Small enough that three reports fill the table and a fourth can be turned away.
        config.table_size = 3;
        config.threads = 2;
        config.log = [](const std::string&) {};
        std::string error;
        service = scores::ScoreService::create(std::move(config), error);
        // A failure here leaves SetUp early, yet TearDown still runs, which is why it checks the
        // service and the thread before using them.
        ASSERT_TRUE(service) << error;
        // serve() keeps its thread until stop() is called, so it cannot run on the thread that
        // steps the world.
        serving = std::thread([this] { service->serve(); });
        world.settings().set(std::string(SCORES_URL_SETTING), service->url());
        database = &world.create_object("Database").add_component<HerokuDatabase>();
        caller = &world.create_object("GameManager").add_component<ReportingComponent>();
    }
    void TearDown() override {
        world.set_http(nullptr);  // closes the kept-alive connections, which the service would wait out
        // Must come before the join, which waits for serve() to return. A thread still joinable
        // when destroyed would end the whole program.
        if (service) service->stop();
        if (serving.joinable()) serving.join();
        HttpWorldTest::TearDown();
    }

    int report(PlayerData data) {
        // Starts as the busy value, which the first callback delivers again, so the wait ends at
        // the real answer.
        int answer = HerokuDatabase::BUSY_STATE;
        caller->start_routine(database->SubmitPlayerData(data, [&](int id) { answer = id; }));
        EXPECT_TRUE(step_until([&] { return answer != HerokuDatabase::BUSY_STATE; }));
        return answer;
    }
    void name(std::string player_name) {
        bool done = false;
        caller->start_routine(
            database->SubmitHighscoreName(std::move(player_name), [&](bool d) { done = d; }));
        // True tells that the request has ended, not that the service accepted the name.
        EXPECT_TRUE(step_until([&] { return done; }));
    }
    std::vector<std::pair<std::string, int>> table() {
        auto rows = std::make_shared<std::vector<NameScoreData>>();
        caller->start_routine(database->GetHighscoreData(rows));
        EXPECT_TRUE(step_until([&] { return world.routines().live_count() == 0; }));
        std::vector<std::pair<std::string, int>> out;
        for (const NameScoreData& row : *rows) out.emplace_back(row.Name.value_or("<none>"), row.Score);
        return out;
    }
};

TEST_F(ScoreServerRoundTripTest, AReportedGameIsNamedAndComesBackInTheTable) {
    const int first = report({5000, 2, 3, 1, 1});
    ASSERT_GE(first, 0);
    // Has to come before the next report, which would move the row id to another game.
    name("Ann");
    EXPECT_GE(report({7000, 3, 5, 2, 1}), 0);
    EXPECT_GE(report({6000, 3, 2, 2, 2}), 0);
    EXPECT_EQ(report({100, 1, 1, 1, 1}), HerokuDatabase::NOT_HIGHSCORE) << "a table of three is full";
    // Not making the table is a valid answer, so it replaces the row id, unlike a reply that
    // cannot be parsed.
    EXPECT_EQ(database->currentRowId(), HerokuDatabase::NOT_HIGHSCORE);
    // Sorted by score, highest first. Ann's name went to the 5000 game although it ends up last.
    EXPECT_EQ(table(), (std::vector<std::pair<std::string, int>>{{"", 7000}, {"", 6000}, {"Ann", 5000}}));
    EXPECT_EQ(world_log().count(LogLevel::error), 0u);
}

TEST_F(ScoreServerRoundTripTest, AReportOutsideTheServicesRulesFailsWithAWarning) {
    // Stages start at 1 and weapon levels run from 1 to 5: an all-zero report is refused.
    EXPECT_EQ(report({}), HerokuDatabase::ERROR_STATE);
    EXPECT_EQ(world_log().count(LogLevel::warning), 1u);
    // An empty table also shows that this fetch worked, as a failed one would leave a placeholder
    // row.
    EXPECT_TRUE(table().empty());
}

}  // namespace
}  // namespace astral
