/*
 * Checks which names the server accepts, which games may still take one, and how attempts are
 * limited. A test reports a score to get a game id, posts a name for that id, then reads the table
 * back as pairs of a name line and a score line, highest score first. An unnamed game shows an
 * empty name line. Unless a test replaces the id source, ids count up from 1, and some expected
 * values depend on that.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "score_server_fixture.h"

namespace astral::scores::testing {
namespace {

using NameTest = ScoreServerTest;

// Repeats whole pieces, not bytes, so a character of several bytes stays intact: twenty "é" are 40
// bytes.
std::string repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

/// Each row's name line, by its score line.
std::map<std::string, std::string> names_by_score(const std::string& table) {
    // "\n1002\nAnn\n1001\n" becomes 1002 with an empty name and 1001 with "Ann". Scores are the
    // keys, so callers must use distinct ones or a later row replaces an earlier one.
    std::map<std::string, std::string> names;
    std::istringstream lines(table);
    std::string name_line, score_line;
    while (std::getline(lines, name_line) && std::getline(lines, score_line)) names[score_line] = name_line;
    return names;
}

TEST_F(NameTest, NameRules) {
    struct Case {
        std::string name;
        int status;
    };
    // Length is counted in characters, not bytes: twenty "é" pass and twenty-one fail. Spaces are
    // kept as sent, even at the ends. The name with a NUL is built with an explicit length,
    // because a plain literal would stop at the NUL and become the valid "Ann".
    const Case cases[] = {
        {"Ann", 200},
        {" ", 200},
        {"  Ann  Lee ", 200},
        {repeated("a", 20), 200},
        {repeated("é", 20), 200},
        {"Zoë 🚀 Ørsted", 200},
        {"", 400},
        {repeated("a", 21), 400},
        {repeated("é", 21), 400},
        {"Ann\nLee", 400},
        {"Ann\rLee", 400},
        {"Ann\tLee", 400},
        {std::string("Ann\0Lee", 7), 400},
        {"Ann\x7F", 400},
        {"Ann\xC2\x85", 400},      // next line, a C1 control
        {"Ann\xE2\x80\xA8", 400},  // line separator
        {"Ann\xFF", 400},
        {"Ann\xC3", 400},           // cut off in the middle of a character
        {"\xC0\xAF", 400},          // overlong form of '/'
        {"\xED\xA0\x80", 400},      // a lone surrogate
        {"\xF4\x90\x80\x80", 400},  // past U+10FFFF
    };
    stop();
    ServiceConfig roomy = config();
    // Room for all 21 reports, so no row is pushed out before its name is looked up.
    roomy.table_size = 100;
    start(roomy);
    int score = 1000;
    for (const Case& c : cases) {
        // A rising score gives each case its own game and its own key in the map, so a refused
        // name cannot be mistaken for another row's.
        std::string id = report_in_table(++score);
        EXPECT_EQ(name(id, c.name), c.status) << "name '" << c.name << "'";
        std::string expected = c.status == 200 ? c.name : "";
        EXPECT_EQ(names_by_score(table())[std::to_string(score)], expected) << "name '" << c.name << "'";
    }
}

TEST_F(NameTest, OnlyAFreshUnnamedGameInTheTableTakesAName) {
    stop();
    ServiceConfig small = config();
    // Two places are filled by 500 and 400, so the report of 300 misses the table.
    small.table_size = 2;
    start(small);
    std::string first = report_in_table(500);
    std::string second = report_in_table(400);
    ASSERT_EQ(report(300), "-1");
    // The third report used up id 3 even though its reply was "-1".
    const std::string not_in_table = "3";

    struct Case {
        const char* what;
        httplib::Params fields;
        std::string reply;
    };
    // Ids 3 and 999 are refused with different messages, as a game outside the table is still on
    // record. The id has to be a number as a whole, so "1 OR 1=1" is not read as 1.
    const Case cases[] = {
        {"game that did not make the table",
         {{"id", not_in_table}, {"name", "Eve"}},
         "that game did not make the table"},
        {"unknown id", {{"id", "999"}, {"name", "Eve"}}, "no game with that id"},
        {"id 0, the game's value before any report", {{"id", "0"}, {"name", "Eve"}}, "no game with that id"},
        {"negative id", {{"id", "-1"}, {"name", "Eve"}}, "id must be at least 0"},
        {"id not a number", {{"id", "1 OR 1=1"}, {"name", "Eve"}}, "id must be a 32-bit integer"},
        {"no id", {{"name", "Eve"}}, "missing field id"},
        {"no name", {{"id", first}}, "missing field name"},
    };
    for (const Case& c : cases) {
        httplib::Result reply = post("/SubmitHighscore.php", c.fields);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 400) << c.what;
        EXPECT_EQ(reply->body, c.reply) << c.what;
    }
    EXPECT_EQ(table(), "\n500\n\n400\n") << "no refused name changed anything";

    ASSERT_EQ(name(first, "Ann"), 200);
    httplib::Result again = post("/SubmitHighscore.php", {{"id", first}, {"name", "Bob"}});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 400);
    EXPECT_EQ(again->body, "that game already has a name");

    // The second game is in the table and unnamed, so its age is the one reason left to refuse it.
    // An age of exactly the window is already too late.
    advance_ms(NAME_WINDOW_MS);
    httplib::Result late = post("/SubmitHighscore.php", {{"id", second}, {"name", "Cy"}});
    ASSERT_TRUE(late);
    EXPECT_EQ(late->status, 400);
    EXPECT_EQ(late->body, "the time to name that game has passed");
    EXPECT_EQ(table(), "Ann\n500\n\n400\n");
}

TEST_F(NameTest, NameWindowEndsTenMinutesAfterTheReport) {
    std::string id = report_in_table(10);
    // The last millisecond that still counts, which together with the refusal at the full window
    // fixes the edge.
    advance_ms(NAME_WINDOW_MS - 1);
    EXPECT_EQ(name(id, "Just in time"), 200);
}

TEST_F(NameTest, ConcurrentNamesForOneGameLetExactlyOneIn) {
    std::string id = report_in_table(10);
    constexpr int players = 8;
    // Sized before the threads start, so each one writes its own element and no lock is needed;
    // the values are read after the joins.
    std::vector<int> statuses(players);
    std::vector<std::thread> threads;
    for (int i = 0; i < players; ++i)
        threads.emplace_back([&, i] { statuses[i] = name(id, "Player " + std::to_string(i)); });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 200), 1);
    // With one 200 and seven 400s, all eight replies are accounted for, so no thread met a server
    // error or a lost reply.
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 400), players - 1);
}

TEST_F(NameTest, SqlAndMarkupLookingNamesAreStoredVerbatimAndHarmless) {
    // The names stay within 20 characters, so length cannot be the reason for a refusal.
    // "%41%0A%27" would become A, a line feed and a quote if the server decoded the form twice.
    const std::string names[] = {
        "'); DROP TABLE games", "1' OR '1'='1",  "x\", name = 'y", "%41%0A%27",
        "<script>alert(1)",     "?1 ?2 ?3 ; --",
    };
    // Named first, so a later name that reached beyond its own row would show up as a change here.
    std::string bystander = report_in_table(1);
    ASSERT_EQ(name(bystander, "Bystander"), 200);
    int score = 100;
    for (const std::string& player_name : names) {
        std::string id = report_in_table(++score);
        EXPECT_EQ(name(id, player_name), 200) << player_name;
    }
    EXPECT_EQ(table(),
              "?1 ?2 ?3 ; --\n106\n<script>alert(1)\n105\n%41%0A%27\n104\nx\", name = 'y\n103\n"
              "1' OR '1'='1\n102\n'); DROP TABLE games\n101\nBystander\n1\n");
    // The bystander and the six names used ids 1 to 7, so the next report gets 8.
    EXPECT_EQ(report(50), "8") << "the games table is still there and still takes reports";
    httplib::Result reply = client().Get("/GetHighscore.php");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->get_header_value("X-Content-Type-Options"), "nosniff")
        << "browsers must not read a name as markup";
}

TEST_F(NameTest, IdsAreRandomWithinThirtyOneBitsAndDrawnAgainWhenTaken) {
    restart_with([](ServiceConfig& random) {
        random.table_size = 100;
        random.game_ids = random_game_ids();
    });
    // The set drops repeats, so 40 entries prove 40 distinct ids, and being sorted it has the
    // smallest first and the largest last.
    std::set<std::int64_t> ids;
    for (int i = 0; i < 40; ++i) ids.insert(std::stoll(report_in_table(i)));
    EXPECT_EQ(ids.size(), 40u);
    EXPECT_GE(*ids.begin(), 1);
    EXPECT_LE(*ids.rbegin(), MAX_GAME_ID);
    // Forty ids from a counter would span just 39.
    EXPECT_GT(*ids.rbegin() - *ids.begin(), 1000000) << "not a sequence";

    // The first report takes 5. The second draws 5 twice more, finds it taken, and settles on 9.
    std::vector<std::int64_t> draws = {5, 5, 5, 9};
    // Atomic because the server calls the id source from its own threads. Once the list runs out,
    // the index stays on the last entry.
    std::atomic<std::size_t> next{0};
    restart_with([&](ServiceConfig& repeating) {
        repeating.game_ids = [&] { return draws[std::min(next++, draws.size() - 1)]; };
    });
    EXPECT_EQ(report_in_table(1000), "5");
    EXPECT_EQ(report_in_table(2000), "9") << "5 is taken";
    EXPECT_EQ(table().substr(0, 12), "\n2000\n\n1000\n");
}

TEST_F(NameTest, NameAttemptsAreLimitedPerAddressWrongIdsIncluded) {
    restart_with([](ServiceConfig& strict) { strict.names_per_minute = 3; });
    std::string id = report_in_table(10);
    // The wrong guesses are answered 400 but still use up all three attempts.
    for (const char* guess : {"77", "78", "79"}) EXPECT_EQ(name(guess, "Eve"), 400) << guess;
    // Id and name are both valid here, so 429 shows that the quota is applied whatever the id.
    httplib::Result refused = post("/SubmitHighscore.php", {{"id", id}, {"name", "Ann"}});
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 429);
    EXPECT_EQ(refused->get_header_value("Retry-After"), "60");
    // Frees the quota while the game is still young enough to be named.
    advance_ms(NAME_ATTEMPT_WINDOW_MS);
    EXPECT_EQ(name(id, "Ann"), 200);
    EXPECT_EQ(table(), "Ann\n10\n");
}

}  // namespace
}  // namespace astral::scores::testing
