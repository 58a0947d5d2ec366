/*
 * Checks the server's limits on body size and request rate, its answers to wrong paths and
 * methods, and how it tells clients apart. Requests go through an HTTP client library, which
 * supplies well-formed framing. Time moves by advance_ms instead of sleeping, so the rate tests
 * can stand exactly one millisecond before and on the edge of a window.
 */
#include <gtest/gtest.h>

#include "score_server_fixture.h"

namespace astral::scores::testing {
namespace {

using LimitsTest = ScoreServerTest;

/// A valid report form padded with an extra field to exactly `bytes` bytes.
std::string report_body_of_size(std::size_t bytes) {
    // The fixed fields take 60 bytes and the rest is filled with x, so 100 gives 40 of them. A
    // size below 60 would cut into the fields and make the form invalid.
    std::string body = "score=10&stage=1&boltLevel=1&sphereLevel=1&laserLevel=1&pad=";
    body.resize(bytes, 'x');
    return body;
}

TEST_F(LimitsTest, BodiesOverFourKibibytesAreRefused) {
    constexpr const char* form = "application/x-www-form-urlencoded";
    // The pair of requests pins the edge: a body of exactly the limit is accepted and one byte
    // more is refused. It also shows that the unknown field "pad" does no harm.
    httplib::Result at_limit =
        client().Post("/SubmitPlayerData.php", report_body_of_size(MAX_BODY_BYTES), form);
    ASSERT_TRUE(at_limit);
    EXPECT_EQ(at_limit->status, 200);
    httplib::Result over =
        client().Post("/SubmitPlayerData.php", report_body_of_size(MAX_BODY_BYTES + 1), form);
    ASSERT_TRUE(over);
    EXPECT_EQ(over->status, 413);
    // A name this long would also break the name rules, which answer 400; 413 shows that the size
    // is checked first.
    httplib::Result big_name = post("/SubmitHighscore.php", {{"id", "1"}, {"name", std::string(5000, 'n')}});
    ASSERT_TRUE(big_name);
    EXPECT_EQ(big_name->status, 413);
}

TEST_F(LimitsTest, ChunkedBodiesWhoseSizeIsUnknownAreRefused) {
    std::string body = report_body_of_size(100);
    // Given a content provider without a length, the library sends the body chunked. The form is
    // valid and just 100 bytes, so the missing length is the sole ground for refusal.
    httplib::Result reply = client().Post(
        "/SubmitPlayerData.php",
        [&](size_t, httplib::DataSink& sink) {
            sink.write(body.data(), body.size());
            // Marks the end of the body; without it the library would ask for more data.
            sink.done();
            return true;
        },
        "application/x-www-form-urlencoded");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 411);
    EXPECT_EQ(table(), "");
}

TEST_F(LimitsTest, SixtyReportsPerMinutePerClient) {
    // Fills the quota while the clock stands still, so all sixty reports share one timestamp and
    // expire together.
    for (int i = 0; i < 60; ++i) ASSERT_EQ(report(i).empty(), false);
    httplib::Params fields = {
        {"score", "1"}, {"stage", "1"}, {"boltLevel", "1"}, {"sphereLevel", "1"}, {"laserLevel", "1"}};
    httplib::Result refused = post("/SubmitPlayerData.php", fields);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 429);
    EXPECT_EQ(refused->get_header_value("Retry-After"), "60");

    // Leaves one millisecond of the window. Retry-After counts whole seconds, so the rest is
    // rounded up to 1; rounding down would tell the client to retry at once.
    advance_ms(REPORT_WINDOW_MS - 1);
    refused = post("/SubmitPlayerData.php", fields);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 429) << "the first report is still inside the minute";
    EXPECT_EQ(refused->get_header_value("Retry-After"), "1");
    EXPECT_EQ(table().empty(), false) << "reading the table is not limited";

    // A report exactly one window old no longer counts, so the quota is free again.
    advance_ms(1);
    httplib::Result again = post("/SubmitPlayerData.php", fields);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 200);
}

TEST_F(LimitsTest, UnknownPathsAndWrongMethods) {
    struct Case {
        const char* method;
        const char* path;
        int status;
    };
    // Paths must match whole, with their case and with a literal dot, or the answer is 404. A
    // known path with the wrong method gives 405, and HEAD is accepted where GET is.
    const Case cases[] = {
        {"GET", "/", 404},
        {"GET", "/GetHighscore.php/more", 404},
        {"GET", "/GetHighscoreXphp", 404},
        {"POST", "/SubmitPlayerData.php.bak", 404},
        {"GET", "/getHighscore.php", 404},
        {"GET", "/SubmitPlayerData.php", 405},
        {"GET", "/SubmitHighscore.php", 405},
        {"POST", "/GetHighscore.php", 405},
        {"HEAD", "/GetHighscore.php", 200},
    };
    for (const Case& c : cases) {
        httplib::Request request;
        request.method = c.method;
        request.path = c.path;
        httplib::Result reply = client().send(request);
        ASSERT_TRUE(reply) << c.method << " " << c.path;
        EXPECT_EQ(reply->status, c.status) << c.method << " " << c.path;
    }
}

TEST_F(LimitsTest, BehindATrustedProxyTheClientIsTheAddressItNames) {
    // Posts a valid report that claims to come from the given address. It gives -1 when no reply
    // arrives, which matches none of the expected statuses.
    auto report_from = [&](const std::string& address) {
        httplib::Client http = client();
        http.set_default_headers({{"X-Real-IP", address}});
        httplib::Result reply = http.Post("/SubmitPlayerData.php", httplib::Params{{"score", "1"},
                                                                                   {"stage", "1"},
                                                                                   {"boltLevel", "1"},
                                                                                   {"sphereLevel", "1"},
                                                                                   {"laserLevel", "1"}});
        return reply ? reply->status : -1;
    };
    struct Case {
        std::vector<std::string> trusted;
        int second_player;  ///< the status of another player's report after the first one's
    };
    // With the local proxy trusted, the two addresses have separate quotas and the second player
    // gets 200. With no trusted proxy, both count as the same connecting address, whose single
    // report is already spent, hence 429.
    const Case cases[] = {{{"127.0.0.1"}, 200}, {{}, 429}};
    for (const Case& c : cases) {
        restart_with([&](ServiceConfig& one_each) {
            one_each.reports_per_minute = 1;
            one_each.trusted_proxies = c.trusted;
        });
        EXPECT_EQ(report_from("203.0.113.7"), 200);
        EXPECT_EQ(report_from("198.51.100.2"), c.second_player)
            << "header ignored unless the proxy is trusted";
        EXPECT_EQ(report_from("203.0.113.7"), 429);
        // Lets this case's reports leave the rate window before the next case begins.
        advance_ms(REPORT_WINDOW_MS);
    }
}

}  // namespace
}  // namespace astral::scores::testing
