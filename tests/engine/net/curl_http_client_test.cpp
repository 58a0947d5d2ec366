/*
 * Runs the HTTP client against servers on the loopback address, so that success, failure, size
 * limits and encryption are checked over real connections. A request returns a pending reply at
 * once, and the world polls the client as it is stepped, which is when results are delivered. The
 * tests therefore step until the reply is ready and then look at its status, body and error. Form
 * encoding, reply excerpts and time-out settings are checked without a connection.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/settings.h"
#include "engine/net/curl_http_client.h"
#include "engine/net/loopback_server.h"

namespace astral {
namespace {

using HttpClientTest = testing::HttpWorldTest;

// Only carries the routine that awaits a reply.
class Host : public Component {
    ASTRAL_COMPONENT(Host, Component)
};
ASTRAL_DEFINE_COMPONENT(Host);

TEST(FormEncoding, KeepsOrderAndEncodesEveryByteButTheUnreserved) {
    struct Case {
        std::vector<FormField> fields;
        std::string body;
    };
    // A space becomes a plus sign, so a literal plus has to become %2B to stay distinct. The
    // accented letter is two bytes in UTF-8 and gives two escapes. The tilde is escaped as well,
    // and no fields at all give an empty body.
    const Case cases[] = {
        {{{"score", "120"}, {"stage", "2"}}, "score=120&stage=2"},
        {{{"name", "Ann Lee"}}, "name=Ann+Lee"},
        {{{"name", "a&b=c+d%"}}, "name=a%26b%3Dc%2Bd%25"},
        {{{"name", "Zo\xC3\xAB"}}, "name=Zo%C3%AB"},
        {{{"name", "-._*~/"}}, "name=-._*%7E%2F"},
        {{{"a b", ""}}, "a+b="},
        {{}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(encode_form(c.fields), c.body);
}

TEST_F(HttpClientTest, PostsAFormAndGetsTheReply) {
    testing::LoopbackServer server;
    server.answer("/echo", "thanks\n");
    Pending<HttpResponse> posted = http->post_form(server.url() + "/echo", {{"score", "7"}, {"name", "A B"}});
    Pending<HttpResponse> fetched = http->get(server.url() + "/echo");
    // Both requests are under way together, so either may reach the server first.
    ASSERT_TRUE(step_until([&] { return posted.ready() && fetched.ready(); }));

    for (const Pending<HttpResponse>* reply : {&posted, &fetched}) {
        EXPECT_TRUE(reply->value().ok()) << reply->value().error;
        EXPECT_EQ(reply->value().status, 200);
        EXPECT_EQ(reply->value().body, "thanks\n");
    }
    auto received = server.received();
    ASSERT_EQ(received.size(), 2u);
    // Picks the requests by method, because their order of arrival is not fixed.
    auto post = received[0].method == "POST" ? received[0] : received[1];
    auto get = received[0].method == "GET" ? received[0] : received[1];
    EXPECT_EQ(post.content_type, "application/x-www-form-urlencoded");
    EXPECT_EQ(post.body, "score=7&name=A+B");
    EXPECT_EQ(get.body, "");
}

TEST_F(HttpClientTest, FailuresCarryTheLibrarysErrorTextAndEndWithinTheTimeOut) {
    testing::LoopbackServer server;
    server.answer("/broken", "oops", 500);
    server.stall("/silent");
    const float timeout = kShortTimeouts.total_seconds;
    struct Case {
        const char* name;
        std::string url;
        const char* error_part;
        long status;
        double min_seconds;
    };
    // Status 0 means that no HTTP reply came. The 500 reply did arrive and keeps its status, yet
    // it counts as a failure and its "oops" is not passed on. The minimum time shows that the
    // silent server was really waited for; 0.01 seconds are taken off to allow for clock
    // differences.
    const Case cases[] = {
        {"HTTP 500", server.url() + "/broken", "500", 500, 0},
        {"closed port", "http://127.0.0.1:" + std::to_string(testing::LoopbackServer::closed_port()) + "/x",
         "connect", 0, 0},
        {"never answers", server.url() + "/silent", "timed out", 0, timeout - 0.01},
    };
    for (const Case& c : cases) {
        auto started = std::chrono::steady_clock::now();
        Pending<HttpResponse> reply = http->get(c.url);
        ASSERT_TRUE(step_until([&] { return reply.ready(); })) << c.name;
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        EXPECT_FALSE(reply.value().ok()) << c.name;
        EXPECT_NE(reply.value().error.find(c.error_part), std::string::npos)
            << c.name << ": " << reply.value().error;
        EXPECT_EQ(reply.value().status, c.status) << c.name;
        EXPECT_EQ(reply.value().body, "") << c.name;
        EXPECT_GE(seconds, c.min_seconds) << c.name;
        // The upper limit holds for the quick failures too, with two seconds of slack for a busy
        // machine.
        EXPECT_LT(seconds, timeout + 2.0) << c.name;
    }
}

TEST_F(HttpClientTest, AReplyOverTheCapIsAFailedRequestAndNeverKept) {
    // 50 * 1024 * 1024 is 52,428,800 bytes, which the provider below sends as 800 blocks of
    // 65,536.
    constexpr std::size_t huge = 50u * 1024 * 1024;
    httplib::Server server;
    // Made on the fly, so that neither side holds the 50 MB; the provider stops when the client hangs up.
    auto stream = [](std::size_t offset, httplib::DataSink& sink) {
        // Static, so that one block is built once and sent again and again.
        static const std::string block(64 * 1024, 'x');
        if (offset < huge) return sink.write(block.data(), block.size());
        sink.done();
        return true;
    };
    // Here the length is announced before the body, so the client could refuse early. The chunked
    // variant below announces none, so there the limit can only be noticed while the bytes come
    // in.
    server.Get("/sized", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(
            huge, "text/plain",
            [&](std::size_t offset, std::size_t, httplib::DataSink& sink) { return stream(offset, sink); });
    });
    server.Get("/chunked", [&](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("text/plain", stream);
    });
    // Exactly at the limit: the cap itself is still allowed.
    server.Get("/just-fits", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(std::string(MAX_REPLY_BYTES, 'y'), "text/plain");
    });
    server.set_keep_alive_max_count(1);  // one request per connection: stopping never waits on an idle one
    // Binding before the thread starts makes the port known here; the wait below then ensures that
    // the server is running before the first request.
    int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::yield();
    const std::string base = "http://127.0.0.1:" + std::to_string(port);

    for (const char* path : {"/sized", "/chunked"}) {
        Pending<HttpResponse> reply = http->get(base + path);
        ASSERT_TRUE(step_until([&] { return reply.ready(); })) << path;
        EXPECT_FALSE(reply.value().ok()) << path;
        // Both routes must end in the same error, whether or not the length was known beforehand.
        EXPECT_EQ(reply.value().error, reply_too_large_error()) << path;
        EXPECT_EQ(reply.value().body, "") << path;
    }
    Pending<HttpResponse> fits = http->get(base + "/just-fits");
    ASSERT_TRUE(step_until([&] { return fits.ready(); }));
    EXPECT_TRUE(fits.value().ok()) << fits.value().error;
    EXPECT_EQ(fits.value().body.size(), MAX_REPLY_BYTES);
    // Stopping makes the listening call return, so the join can finish. The join must come before
    // the thread object goes out of scope, since destroying a joinable thread terminates the
    // program.
    server.stop();
    serving.join();
}

TEST(ReplyExcerpt, KeepsShortRepliesAndCutsLongOnesAtACharacter) {
    EXPECT_EQ(reply_excerpt("<html>oops</html>\n"), "<html>oops</html>\n");
    // The accented letter takes bytes 80 and 81, so a cut after 80 bytes would split it; the
    // excerpt ends after the 79 letters instead. The count in the suffix is that of the whole
    // reply: 79 + 2 + 5000 = 5081.
    std::string long_reply = std::string(79, 'a') + "\xC3\xA9" + std::string(5000, 'b');
    EXPECT_EQ(reply_excerpt(long_reply), std::string(79, 'a') + "... (5081 bytes)");
}

TEST_F(HttpClientTest, TheReplyArrivesAtAFrameAndTheAwaitingRoutineResumesInIt) {
    testing::LoopbackServer server;
    server.answer("/ping", "pong");
    Host& host = world.create_object("host").add_component<Host>();
    Pending<HttpResponse> reply = http->get(server.url() + "/ping");
    uint64_t resumed_in = 0;
    auto await_reply = [](Pending<HttpResponse> pending, World& w, uint64_t& resumed) -> Routine {
        co_await pending;
        resumed = w.frame_count();
    };
    host.start_routine(await_reply(reply, world, resumed_in));
    // Gives the transfer up to 200 ms to make progress without stepping the world, so the check
    // below is made when data may already have come in.
    http->wait_for_activity(std::chrono::milliseconds(200));
    EXPECT_FALSE(reply.ready()) << "results are delivered only when the world polls the client";

    uint64_t arrived_in = 0;
    ASSERT_TRUE(step_until([&] {
        // Notes the frame in which the reply is first seen. The routine must have resumed in that
        // same frame and not one later.
        if (reply.ready() && arrived_in == 0) arrived_in = world.frame_count();
        return arrived_in != 0;
    }));
    EXPECT_EQ(resumed_in, arrived_in);
    EXPECT_EQ(reply.value().body, "pong");
}

TEST_F(HttpClientTest, AnUntrustedCertificateIsRefused) {
    // The handshake must end on the certificate, not on a time-out of a loaded machine.
    auto patient = std::make_unique<CurlHttpClient>(HttpTimeouts{});
    // The plain pointer is taken before the move, which leaves patient empty. The world owns the
    // client from then on, and http only refers to it.
    http = patient.get();
    world.set_http(std::move(patient));
    testing::LoopbackServer server(testing::LoopbackServer::Transport::self_signed_tls);
    server.answer("/ping", "pong");
    Pending<HttpResponse> reply = http->get(server.url() + "/ping");
    ASSERT_TRUE(step_until([&] { return reply.ready(); }));
    EXPECT_FALSE(reply.value().ok());
    // Looks for the word in the error, so that a failure for some other reason, such as a refused
    // connection, does not pass.
    EXPECT_NE(reply.value().error.find("certificate"), std::string::npos) << reply.value().error;
    EXPECT_TRUE(server.received().empty()) << "nothing was sent over the unverified connection";
}

TEST_F(HttpClientTest, PlainHttpToAnotherMachineIsRefusedWithoutSending) {
    Pending<HttpResponse> reply = http->get("http://scores.example.com/GetHighscore.php");
    // Ready without a single step: the refusal is decided inside get, and no transfer is left in
    // flight. Plain HTTP to the loopback address is accepted, as the tests above rely on it.
    ASSERT_TRUE(reply.ready());
    EXPECT_NE(reply.value().error.find("https://"), std::string::npos) << reply.value().error;
    EXPECT_EQ(http->in_flight(), 0u);
}

TEST(HttpTimeoutSettings, PositiveNumbersOrTheDefaults) {
    struct Case {
        const char* connect;
        const char* total;
        HttpTimeouts expected;
        size_t errors;
    };
    // A null entry leaves the setting unset, which gives the default without an error. Each
    // unusable value logs one error and falls back on its own: with "-1" and "30" the connect time
    // returns to 5 while the total of 30 is kept.
    const Case cases[] = {
        {nullptr, nullptr, {5, 15}, 0},
        {"1.5", "4", {1.5f, 4}, 0},
        {"soon", "0", {5, 15}, 2},
        {"-1", "30", {5, 30}, 1},
    };
    for (const Case& c : cases) {
        Settings settings;
        Log log;
        log.set_stream(nullptr);
        if (c.connect) settings.set(std::string(CONNECT_TIMEOUT_SETTING), c.connect);
        if (c.total) settings.set(std::string(TOTAL_TIMEOUT_SETTING), c.total);
        HttpTimeouts timeouts = http_timeouts(settings, log);
        EXPECT_EQ(timeouts.connect_seconds, c.expected.connect_seconds);
        EXPECT_EQ(timeouts.total_seconds, c.expected.total_seconds);
        EXPECT_EQ(log.count(LogLevel::error), c.errors);
    }
}

}  // namespace
}  // namespace astral
