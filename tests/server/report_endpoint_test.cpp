/*
 * Posts game reports to a running service over loopback and checks the reply bodies, the status
 * codes and the plain text table that follows from them. The tests start on a fresh database with
 * ids counted from 1, so an expected id depends on the accepted reports before it in the same
 * test. A report that misses the table is answered with -1 but still uses up an id. The table is
 * read back through its own endpoint, so ranking and text layout are checked as a client sees
 * them.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "score_server_fixture.h"

namespace astral::scores::testing {
namespace {

using ReportTest = ScoreServerTest;

httplib::Params valid_report() {
    return {{"score", "1200"}, {"stage", "3"}, {"boltLevel", "1"}, {"sphereLevel", "2"}, {"laserLevel", "5"}};
}

/// The valid report with field `field` set to `value` (or removed when `value` is null).
httplib::Params with_field(const char* field, const char* value) {
    // The fields are a multimap: without the erase, the emplace would put a second value beside
    // the valid one and the case would test duplicates instead.
    httplib::Params fields = valid_report();
    fields.erase(field);
    if (value) fields.emplace(field, value);
    return fields;
}

TEST_F(ReportTest, ValidatesEveryField) {
    struct Case {
        httplib::Params fields;
        int status;
        std::string reply;
    };
    // Here the second value is wanted: the form carries score=1200 and score=5.
    httplib::Params twice = valid_report();
    twice.emplace("score", "5");
    // The five accepted cases expect ids 1 to 5 in this order, so a new accepted case among them
    // shifts the ids after it.
    const Case cases[] = {
        {valid_report(), 200, "1"},
        {with_field("score", "0"), 200, "2"},
        {with_field("score", "2147483647"), 200, "3"},
        {with_field("stage", "2147483647"), 200, "4"},
        {with_field("laserLevel", "1"), 200, "5"},
        {with_field("score", "-1"), 400, "score must be at least 0"},
        {with_field("score", "2147483648"), 400, "score must be a 32-bit integer"},
        {with_field("score", "-2147483649"), 400, "score must be a 32-bit integer"},
        {with_field("score", "12abc"), 400, "score must be a 32-bit integer"},
        {with_field("score", " 12"), 400, "score must be a 32-bit integer"},
        {with_field("score", "1.5"), 400, "score must be a 32-bit integer"},
        {with_field("score", ""), 400, "score must be a 32-bit integer"},
        {with_field("score", nullptr), 400, "missing field score"},
        {with_field("stage", "0"), 400, "stage must be at least 1"},
        {with_field("boltLevel", "0"), 400, "boltLevel must be 1 to 5"},
        {with_field("sphereLevel", "6"), 400, "sphereLevel must be 1 to 5"},
        {with_field("laserLevel", nullptr), 400, "missing field laserLevel"},
        {twice, 400, "field score given more than once"},
    };
    for (const Case& c : cases) {
        // Taken anew for each case, because the accepted reports change the table between cases.
        std::string table_before = table();
        httplib::Result reply = post("/SubmitPlayerData.php", c.fields);
        ASSERT_TRUE(reply);
        std::string described = httplib::detail::params_to_query_str(c.fields);
        EXPECT_EQ(reply->status, c.status) << described;
        EXPECT_EQ(reply->body, c.reply) << described;
        if (c.status != 200) {
            EXPECT_EQ(table(), table_before) << "a refused report changed the table: " << described;
        }
    }
}

TEST_F(ReportTest, RanksByScoreAndEarlierGameWinsTies) {
    // `SetUp` has already started a service with the default table, and `start` needs the old one
    // gone.
    stop();
    ServiceConfig small = config();
    small.table_size = 3;
    start(small);
    // The three places fill with 100, 300 and 200. The second 200 pushes out 100, the third 200
    // and the 99 miss and use up ids 5 and 6, and 301 then gets id 7 and pushes out game 4.
    EXPECT_EQ(report(100), "1");
    EXPECT_EQ(report(300), "2");
    EXPECT_EQ(report(200), "3");
    EXPECT_EQ(report(200), "4") << "a tie still inside the table makes it, behind the earlier game";
    EXPECT_EQ(report(200), "-1") << "a tie at the last place loses to the earlier games";
    EXPECT_EQ(report(99), "-1");
    EXPECT_EQ(report(301), "7");
    EXPECT_EQ(table(), "\n301\n\n300\n\n200\n");
    // Both 200 games look alike in the table, so a name on game 3 shows which one stayed.
    ASSERT_EQ(name("3", "Early"), 200);
    EXPECT_EQ(table(), "\n301\n\n300\nEarly\n200\n") << "game 3 keeps its place ahead of game 4";
}

TEST_F(ReportTest, TableIsNameAndScoreLinesBestFirst) {
    EXPECT_EQ(table(), "") << "an empty table is an empty body";
    std::string low = report_in_table(5);
    std::string high = report_in_table(2000000000);
    // Left without a name on purpose: its row has an empty first line.
    report_in_table(70);
    ASSERT_EQ(name(low, "  Ann  Lee "), 200);
    ASSERT_EQ(name(high, "Zoë 🚀"), 200);
    EXPECT_EQ(table(), "Zoë 🚀\n2000000000\n\n70\n  Ann  Lee \n5\n");
    httplib::Result reply = client().Get("/GetHighscore.php");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->get_header_value("Content-Type"), "text/plain; charset=utf-8");
}

TEST_F(ReportTest, TableShowsOnlyTheConfiguredNumberOfRows) {
    // Scores rise from 10 to 120, so each report makes the table. The last two push out 10 and 20,
    // which leaves 120 down to 30.
    for (int score = 1; score <= 12; ++score) report(score * 10);
    std::string text = table();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 20) << "ten rows of two lines";
    EXPECT_EQ(text.substr(0, 5), "\n120\n");
    EXPECT_EQ(text.substr(text.size() - 4), "\n30\n");
}

}  // namespace
}  // namespace astral::scores::testing
