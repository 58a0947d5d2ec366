/*
 * Runs the highscore client's three requests (report a game, submit a name, fetch the table)
 * against a scripted HTTP server in the same process. The fixture points the scores address at
 * that server, and a separate component starts the routines, which advance as the world is
 * stepped. The two submits answer through a callback, first with a busy value and then with the
 * result, while the fetch appends rows to a list the caller passes in. A good report leaves a row
 * id in the client that the next name is sent with, so the order of calls matters.
 */
#include "online/heroku_database.h"

#include <gtest/gtest.h>

#include "engine/net/loopback_server.h"
#include "online/scores_address.h"

namespace astral {
namespace {

/// Stands in for the component the caller starts the requests on.
class Caller : public Component {
    ASTRAL_COMPONENT(Caller, Component)
};
ASTRAL_DEFINE_COMPONENT(Caller);

// The requests belong to `caller`, not to the database, so a routine's life is tied to the object
// that started it. Tests set the server's reply for a path first, then start a request and step
// the world until it ends.
class HerokuDatabaseTest : public testing::HttpWorldTest {
protected:
    testing::LoopbackServer server;
    HerokuDatabase* database = nullptr;
    Caller* caller = nullptr;

    void SetUp() override {
        HttpWorldTest::SetUp();
        world.settings().set(std::string(SCORES_URL_SETTING), server.url());
        database = &world.create_object("Database").add_component<HerokuDatabase>();
        caller = &world.create_object("GameManager").add_component<Caller>();
    }

    /// Kept log lines of `level` (the log's own counts also hold lines cleared since).
    size_t lines(LogLevel level) const {
        size_t n = 0;
        // The comparison is a bool, which adds 1 for a matching line and 0 for another.
        for (const LogLine& line : world_log().lines()) n += line.level == level;
        return n;
    }

    /// Reports a game and steps until the answer; returns every value the callback got.
    std::vector<int> report(PlayerData data = {}) {
        std::vector<int> answers;
        caller->start_routine(database->SubmitPlayerData(data, [&](int id) { answers.push_back(id); }));
        // Two values mean the request has ended: the busy one arrives during start_routine, the
        // result in a later step. Waiting for one value would return before the reply.
        EXPECT_TRUE(step_until([&] { return answers.size() == 2; }));
        return answers;
    }
    std::vector<bool> submit_name(std::string name) {
        std::vector<bool> answers;
        caller->start_routine(
            database->SubmitHighscoreName(std::move(name), [&](bool done) { answers.push_back(done); }));
        // As in report(): false comes first as the busy sign, then true once the request has
        // ended.
        EXPECT_TRUE(step_until([&] { return answers.size() == 2; }));
        return answers;
    }
    /// What the three requests handed back, started all at once (they are independent).
    struct Outcomes {
        std::vector<int> ids;
        std::vector<bool> names;
        // Allocated up front because the fetch fills the caller's list instead of returning one.
        ScoreList rows = std::make_shared<std::vector<NameScoreData>>();
    };
    // The callbacks keep a reference to `out`, so it must outlive the routines. Nothing is stepped
    // here; the caller decides how long the requests may take.
    void start_all_three(Outcomes& out) {
        caller->start_routine(database->SubmitPlayerData({}, [&out](int id) { out.ids.push_back(id); }));
        caller->start_routine(
            database->SubmitHighscoreName("Ann", [&out](bool done) { out.names.push_back(done); }));
        caller->start_routine(database->GetHighscoreData(out.rows));
    }
    /// Each request ended on its failure path: ERROR_STATE, true as on success, one placeholder row.
    static void expect_failure_paths(const Outcomes& out, const char* name) {
        // Compares whole vectors, so an extra callback or a wrong order fails as well as a wrong
        // value.
        EXPECT_EQ(out.ids, (std::vector<int>{HerokuDatabase::BUSY_STATE, HerokuDatabase::ERROR_STATE}))
            << name;
        EXPECT_EQ(out.names, (std::vector<bool>{false, true})) << name;
        // Must hold before row 0 is read. A failed ASSERT leaves just this helper, not the test
        // that called it.
        ASSERT_EQ(out.rows->size(), 1u) << name;
        EXPECT_FALSE((*out.rows)[0].Name.has_value()) << name;
        EXPECT_EQ((*out.rows)[0].Score, 0) << name;
    }
    /// Fetches the table into `rows` and steps until the request has ended.
    void fetch(const ScoreList& rows) {
        caller->start_routine(database->GetHighscoreData(rows));
        // The fetch has no callback to wait for, so its end is seen by the world having no live
        // routine. Another routine still running would keep this waiting.
        EXPECT_TRUE(step_until([&] { return world.routines().live_count() == 0; }));
    }
};

// Blanks and line ends around the number are dropped and a leading plus is accepted. 2147483648 is
// one more than a 32-bit int can hold, so it counts as bad, and so does an empty reply, which is
// not read as 0. The row id shows the carry-over: 42 stays through three bad replies until "+7"
// makes it 7.
TEST_F(HerokuDatabaseTest, ReportAnswersAreParsedAndBadOnesKeepTheRowId) {
    const std::string page = "<html><body>Application error</body></html>\n";
    struct Case {
        std::string reply;
        int answer;
        int row_id;
        std::string error;  ///< expected error line, empty for none
    };
    // In order, on one client: a bad answer keeps the row id of the last good one.
    const Case cases[] = {
        {"-1", HerokuDatabase::NOT_HIGHSCORE, -1, ""},
        {" 42\n", 42, 42, ""},
        {page, HerokuDatabase::ERROR_STATE, 42, "Bad format: " + page},
        {"2147483648", HerokuDatabase::ERROR_STATE, 42, "Bad format: 2147483648"},
        {"", HerokuDatabase::ERROR_STATE, 42, "Bad format: "},
        {"+7\r\n", 7, 7, ""},
    };
    for (const Case& c : cases) {
        // The error checks below must see this reply's lines and not those of the case before.
        world.log().clear();
        server.answer("/SubmitPlayerData.php", c.reply);
        std::vector<int> answers = report();
        EXPECT_EQ(answers, (std::vector<int>{HerokuDatabase::BUSY_STATE, c.answer})) << c.reply;
        EXPECT_EQ(database->currentRowId(), c.row_id) << c.reply;
        if (c.error.empty()) {
            EXPECT_EQ(lines(LogLevel::error), 0u) << c.reply;
        } else {
            EXPECT_TRUE(logged(LogLevel::error, c.error)) << c.reply;
        }
    }
}

// The two cases fail at different stages. The 50 MB reply is stopped by the size cap, while the
// one a byte below the cap gets through to the number parser and fails there. Either way the log
// gets one line, which quotes at most the start of the reply.
TEST_F(HerokuDatabaseTest, OversizedOrLongBadRepliesFailWithOneShortLineEach) {
    struct Case {
        const char* name;
        std::string reply;
        std::string error_part;
    };
    const Case cases[] = {
        {"50 MB", std::string(50u * 1024 * 1024, 'x'), reply_too_large_error()},
        {"just under the cap, but no number", std::string(MAX_REPLY_BYTES - 1, 'x'), "Bad format: xxx"},
    };
    for (const Case& c : cases) {
        world.log().clear();
        server.answer("/SubmitPlayerData.php", c.reply);
        EXPECT_EQ(report(), (std::vector<int>{HerokuDatabase::BUSY_STATE, HerokuDatabase::ERROR_STATE}))
            << c.name;
        ASSERT_EQ(world_log().lines().size(), 1u) << c.name;
        const std::string& line = world_log().lines()[0].text;
        // The failure message shows 200 characters at most, so a line that wrongly held the whole
        // reply would not flood the test output.
        EXPECT_NE(line.find(c.error_part), std::string::npos) << c.name << ": " << line.substr(0, 200);
        EXPECT_LT(line.size(), 200u) << c.name;
    }
}

// There is no step between the starts and the checks, so the busy values can come only from
// start_routine itself, which runs a routine up to its first wait.
TEST_F(HerokuDatabaseTest, TheFirstCallbackRunsBeforeTheStartReturns) {
    server.answer("/SubmitPlayerData.php", "3");
    std::vector<int> ids;
    std::vector<bool> names;
    caller->start_routine(database->SubmitPlayerData({}, [&](int id) { ids.push_back(id); }));
    caller->start_routine(database->SubmitHighscoreName("A", [&](bool done) { names.push_back(done); }));
    EXPECT_EQ(ids, std::vector<int>{HerokuDatabase::BUSY_STATE});
    EXPECT_EQ(names, std::vector<bool>{false});
    // Lets both requests end while `ids` and `names` still exist, as the callbacks write to them.
    EXPECT_TRUE(step_until([&] { return world.routines().live_count() == 0; }));
}

// The first name goes out before any report and carries id 0. The report's reply "7" then becomes
// the row id, so the second name is sent with id=7.
TEST_F(HerokuDatabaseTest, FormBodiesByteForByteAndTheNameCarriesTheLatestRowId) {
    server.answer("/SubmitPlayerData.php", "7");
    server.answer("/SubmitHighscore.php", "whatever");
    server.answer("/GetHighscore.php", "");
    // These helpers return once their request has ended, which fixes the order in which the server
    // receives the four requests.
    submit_name("Ann Lee");
    report({1234, 3, 5, 2, 1});
    // \xC3\xAB is one letter in UTF-8 and must be escaped byte by byte as %C3%AB. The space
    // becomes +, & becomes %26 and = becomes %3D, since a bare & or = would split the form into
    // other fields.
    submit_name("Zo\xC3\xAB & co=1");
    fetch(std::make_shared<std::vector<NameScoreData>>());

    auto received = server.received();
    ASSERT_EQ(received.size(), 4u);
    const std::string form = "application/x-www-form-urlencoded";
    EXPECT_EQ(received[0].path, "/SubmitHighscore.php");
    EXPECT_EQ(received[0].body, "id=0&name=Ann+Lee") << "no game reported yet: id 0";
    EXPECT_EQ(received[1].path, "/SubmitPlayerData.php");
    EXPECT_EQ(received[1].body, "score=1234&stage=3&boltLevel=5&sphereLevel=2&laserLevel=1");
    EXPECT_EQ(received[2].body, "id=7&name=Zo%C3%AB+%26+co%3D1");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(received[i].method, "POST");
        EXPECT_EQ(received[i].content_type, form);
    }
    EXPECT_EQ(received[3].method, "GET");
    EXPECT_EQ(received[3].path, "/GetHighscore.php");
    EXPECT_EQ(received[3].body, "");
}

// Covers a server that replies with an error status and a port where nobody listens. Both must end
// the same way for the caller; the difference shows in the log text alone.
TEST_F(HerokuDatabaseTest, FailedRequestsEndOnTheirFailurePaths) {
    server.answer("/SubmitPlayerData.php", "oops", 500);
    server.answer("/SubmitHighscore.php", "oops", 500);
    server.answer("/GetHighscore.php", "oops", 500);
    struct Case {
        const char* name;
        std::string base;
        // Text that each warning and error of the case must contain.
        const char* error_part;
    };
    const Case cases[] = {
        {"HTTP 500", server.url(), "500"},
        {"closed port", "http://127.0.0.1:" + std::to_string(testing::LoopbackServer::closed_port()),
         "connect"},
    };
    for (const Case& c : cases) {
        world.log().clear();
        // Set after the database was created, so the client has to take the address from the
        // settings when a request is made.
        world.settings().set(std::string(SCORES_URL_SETTING), c.base);
        Outcomes out;
        start_all_three(out);
        ASSERT_TRUE(step_until([&] { return world.routines().live_count() == 0; })) << c.name;
        expect_failure_paths(out, c.name);
        // No good reply has arrived in this test, so the row id is still the initial 0.
        EXPECT_EQ(database->currentRowId(), 0) << c.name;
        // The report's failure is a warning, the name's and the table's are errors, each the client's text.
        ASSERT_EQ(lines(LogLevel::warning), 1u) << c.name;
        ASSERT_EQ(lines(LogLevel::error), 2u) << c.name;
        for (const LogLine& line : world.log().lines()) {
            if (line.level == LogLevel::info) continue;
            EXPECT_NE(line.text.find(c.error_part), std::string::npos) << c.name << ": " << line.text;
        }
    }
}

// The server takes the request and never replies, so the client's own time limit has to end it.
// The wait inside report() must therefore last longer than that limit.
TEST_F(HerokuDatabaseTest, AServiceThatNeverAnswersFailsTheReportAtTheTimeOut) {
    server.stall("/SubmitPlayerData.php");
    EXPECT_EQ(report(), (std::vector<int>{HerokuDatabase::BUSY_STATE, HerokuDatabase::ERROR_STATE}));
    ASSERT_EQ(lines(LogLevel::warning), 1u);
    EXPECT_NE(world.log().lines().back().text.find("timed out"), std::string::npos);
}

TEST_F(HerokuDatabaseTest, TableRepliesBecomeRowsInOrder) {
    struct Row {
        std::optional<std::string> name;
        int score;
        // An absent name and an empty one differ here: the expected "" is a name that is present
        // but has no characters.
        bool operator==(const NameScoreData& d) const { return d.Name == name && d.Score == score; }
    };
    struct Case {
        const char* name;
        std::string reply;
        std::vector<Row> rows;
        std::vector<std::string> errors;
    };
    // Lines alternate between name and score, and LF, CR LF or a lone CR ends a line. In the third
    // case the second name line is empty, which gives the row {"", 7}. A bad score keeps its row
    // with 0 and logs an error, so the rows after it stay paired correctly. A last name without a
    // score gives no row, just an error.
    const Case cases[] = {
        {"four lines", "Ann\n300\nBob\n200\n", {{"Ann", 300}, {"Bob", 200}}, {}},
        {"CR, CR LF and no last ending", "Ann\r\n300\rBob\n200", {{"Ann", 300}, {"Bob", 200}}, {}},
        {"names unchanged, scores trimmed",
         "  Ann  Lee \n -42 \n\n+7\n",
         {{"  Ann  Lee ", -42}, {"", 7}},
         {}},
        {"a score with letters", "Ann\n3OO\nBob\n5\n", {{"Ann", 0}, {"Bob", 5}}, {"Bad format: 3OO"}},
        {"a score beyond 32 bits", "Ann\n99999999999\n", {{"Ann", 0}}, {"Bad format: 99999999999"}},
        {"no text at all", "", {}, {}},
        {"a last name without a score line",
         "Ann\n300\nBob\n",
         {{"Ann", 300}},
         {"Bad format: no score line after the name Bob"}},
    };
    for (const Case& c : cases) {
        world.log().clear();
        server.answer("/GetHighscore.php", c.reply);
        // A new list for each case, because a fetch appends to what is already there.
        auto rows = std::make_shared<std::vector<NameScoreData>>();
        fetch(rows);
        ASSERT_EQ(rows->size(), c.rows.size()) << c.name;
        for (size_t i = 0; i < c.rows.size(); ++i)
            EXPECT_TRUE(c.rows[i] == (*rows)[i]) << c.name << " row " << i;
        // The count rules out further errors; the loop after it checks the texts.
        EXPECT_EQ(lines(LogLevel::error), c.errors.size()) << c.name;
        for (const std::string& error : c.errors) EXPECT_TRUE(logged(LogLevel::error, error)) << c.name;
    }
}

// The caller's own row stays at index 0 and the fetched one follows at index 1.
TEST_F(HerokuDatabaseTest, TheTableIsAppendedToTheCallersList) {
    server.answer("/GetHighscore.php", "Bob\n200\n");
    auto rows = std::make_shared<std::vector<NameScoreData>>();
    rows->push_back({"Ann", 300});
    fetch(rows);
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ((*rows)[1].Name, "Bob");
}

// Being offline is a normal state: the callers get the same failure results as after a broken
// request, but nothing is logged as a warning or error and nothing is sent.
TEST_F(HerokuDatabaseTest, OfflineRequestsFailWithinAFrameWithoutWarnings) {
    struct Case {
        const char* name;
        // A plain function pointer is enough since the lambdas below capture nothing.
        void (*go_offline)(World&);
    };
    const Case cases[] = {
        {"no address", [](World& w) { w.settings().erase(SCORES_URL_SETTING); }},
        {"no HTTP client", [](World& w) { w.set_http(nullptr); }},
    };
    for (const Case& c : cases) {
        c.go_offline(world);
        Outcomes out;
        start_all_three(out);
        // One step, not step_until: the requests must have ended within this single frame.
        step();
        expect_failure_paths(out, c.name);
        EXPECT_EQ(lines(LogLevel::warning) + lines(LogLevel::error), 0u) << c.name;
        EXPECT_TRUE(server.received().empty()) << c.name;
    }
}

// The routine runs on `caller`, so removing the database's object while the request is under way
// must not end it.
TEST_F(HerokuDatabaseTest, AReplyAfterTheDatabaseWasRemovedStillReachesTheCaller) {
    server.answer("/SubmitPlayerData.php", "5");
    std::vector<int> ids;
    caller->start_routine(database->SubmitPlayerData({}, [&](int id) { ids.push_back(id); }));
    // `database` must not be used after this.
    world.destroy(database->object());
    EXPECT_TRUE(step_until([&] { return ids.size() == 2; }));
    EXPECT_EQ(ids.back(), 5);
}

}  // namespace
}  // namespace astral
