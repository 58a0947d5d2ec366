/*
 * Runs two service instances behind a real nginx and checks, from the client's side, the
 * endpoints, the static page, compression and the refusal of abusive requests. The fixture starts
 * the instances first, because their ports go into nginx's configuration, then writes the
 * certificate and the web page, and starts nginx last. Well-formed requests go through front(), a
 * verifying HTTPS client. Slow, oversized and incomplete ones go through RawConnection, which can
 * stop in the middle of a header.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "nginx_server.h"
#include "raw_connection.h"
#include "score_server_fixture.h"
#include "support/test_certificate.h"

namespace astral::scores::testing {
namespace {

using namespace std::chrono_literals;
using Tls = RawConnection::Transport;

/// Two instances on the test's database behind nginx with the repository's configuration, over TLS.
class NginxTest : public ScoreServerTest {
protected:
    void SetUp() override {
        ScoreServerTest::SetUp();
        auto behind_nginx = [](ServiceConfig& behind) { behind.trusted_proxies = {"127.0.0.1"}; };
        restart_with(behind_nginx);
        ServiceConfig second = config();
        behind_nginx(second);
        int second_port = start_another(second).port();

        cert_ = (folder.path() / "cert.pem").string();
        std::string key = (folder.path() / "key.pem").string();
        ::astral::testing::write_test_certificate(cert_, key);
        std::filesystem::create_directories(folder.path() / "web");
        std::ofstream(folder.path() / "web" / "index.html") << "<!doctype html><title>Astral</title>";
        // nginx's workers may run as another user, whatever the umask: they must reach the web folder.
        namespace fs = std::filesystem;
        for (const fs::path& path :
             {folder.path(), folder.path() / "web", folder.path() / "web" / "index.html"})
            fs::permissions(path, fs::perms::others_read | fs::perms::group_read, fs::perm_options::add);
        // A directory also needs the execute bit before anything in it can be opened. The outer
        // folder is included because the path to the page leads through it.
        for (const fs::path& path : {folder.path(), folder.path() / "web"})
            fs::permissions(path, fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
        nginx_ = std::make_unique<NginxServer>(
            NginxSetup{folder.path() / "nginx", {port(), second_port}, cert_, key, folder.path() / "web"});
        // Comparing with the empty string makes a failure print nginx's own error log.
        ASSERT_EQ(nginx_->error(), "");
    }
    void TearDown() override {
        // nginx goes first, while the instances and the folder it uses still exist.
        nginx_.reset();
        ScoreServerTest::TearDown();
    }

    // Each call gives a new client and so a new connection. The test's certificate is itself given
    // as the CA, which lets verification stay on. Decompression is off so that a test sees the
    // reply as it was sent.
    httplib::Client front() {
        httplib::Client https("https://127.0.0.1:" + std::to_string(nginx_->https_port()));
        https.set_ca_cert_path(cert_.c_str());
        https.enable_server_certificate_verification(true);
        https.set_read_timeout(5);
        https.set_decompress(false);
        return https;
    }

    std::string cert_;
    std::unique_ptr<NginxServer> nginx_;
};

TEST_F(NginxTest, TheEndpointsAndThePageWorkThroughIt) {
    httplib::Client https = front();
    httplib::Params game = {
        {"score", "900"}, {"stage", "3"}, {"boltLevel", "1"}, {"sphereLevel", "1"}, {"laserLevel", "1"}};
    httplib::Result reported = https.Post("/SubmitPlayerData.php", game);
    ASSERT_TRUE(reported) << httplib::to_string(reported.error());
    ASSERT_EQ(reported->status, 200);
    // The body of the first reply is the game's id, which the name and the replay are then sent
    // with.
    httplib::Result named =
        https.Post("/SubmitHighscore.php", httplib::Params{{"id", reported->body}, {"name", "Ann"}});
    ASSERT_TRUE(named);
    EXPECT_EQ(named->status, 200);
    EXPECT_EQ(named->body, "OK");
    // A recording is larger than any score request.
    std::string recording(100000, 'A');
    httplib::Result replayed = https.Post(
        "/SubmitReplay.php",
        httplib::Params{{"id", reported->body}, {"seed", "9"}, {"build", "b"}, {"recording", recording}});
    ASSERT_TRUE(replayed);
    EXPECT_EQ(replayed->status, 200);
    httplib::Result watched = https.Get("/GetReplay.php?rank=1");
    ASSERT_TRUE(watched);
    EXPECT_EQ(watched->status, 200);
    EXPECT_EQ(watched->body, recording);
    // Adds nine games scoring 100 to 108, all below 900, so the named game keeps rank 1. The score
    // is changed in place because Params is a multimap, where inserting would add a second "score"
    // field.
    for (int i = 0; i < 9; ++i) {
        game.find("score")->second = std::to_string(100 + i);
        ASSERT_EQ(https.Post("/SubmitPlayerData.php", game)->status, 200);
    }
    advance_ms(1000);  // the other instance's cached table may be a second old

    httplib::Result plain = https.Get("/GetHighscore.php");
    ASSERT_TRUE(plain);
    // "Ann\n900\n" is 3 + 1 + 3 + 1 = 8 characters, the first row's name and score.
    EXPECT_EQ(plain->body.substr(0, 8), "Ann\n900\n");
    httplib::Result packed = https.Get("/GetHighscore.php", {{"Accept-Encoding", "gzip"}});
    ASSERT_TRUE(packed);
    EXPECT_EQ(packed->get_header_value("Content-Encoding"), "gzip") << "the table goes out compressed";

    httplib::Result page = https.Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->body, "<!doctype html><title>Astral</title>");
    EXPECT_EQ(page->get_header_value("Cache-Control"), "no-cache");
    EXPECT_EQ(https.Get("/health")->status, 404) << "instance checks are not public";
    // Asking the instance directly shows that /health does exist and that the 404 above comes from
    // going through nginx.
    httplib::Client instance("127.0.0.1", port());
    EXPECT_EQ(instance.Get("/health")->status, 200);
}

TEST_F(NginxTest, SlowClientsDoNotDelayANormalRequest) {
    // The connections are held by pointer because RawConnection cannot be copied or moved, and
    // they must stay open until the timed request is done.
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 64; ++i) {
        slow.push_back(std::make_unique<RawConnection>(nginx_->https_port(), Tls::tls));
        slow.back()->send("GET /GetHighscore.php HTTP/1.1\r\nHost: a\r\nX-Slow: ");  // ... and then nothing
    }
    // The clock starts after all 64 slow connections are set up, so it measures just the normal
    // request, including its own TLS handshake.
    auto started = std::chrono::steady_clock::now();
    httplib::Result reply = front().Get("/GetHighscore.php");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
}

TEST_F(NginxTest, FloodsAndBodiesWithoutALengthAreRefused) {
    RawConnection flood(nginx_->https_port(), Tls::tls);
    ASSERT_TRUE(flood.send("GET /GetHighscore.php HTTP/1.1\r\nHost: a\r\n"));
    // A hundred header lines make 101,190 bytes, so the 100 MiB cap below is reached after 1,037
    // rounds at the latest. The request's head is never finished with a blank line.
    const std::string lines = [] {
        std::string text;
        for (int i = 0; i < 100; ++i)
            text += "X-Pad-" + std::to_string(i) + ": " + std::string(1000, 'p') + "\r\n";
        return text;
    }();
    // nginx answers once its header buffers are full and then reads and drops the rest (its lingering
    // close), so the flood goes out whole but is never kept.
    for (std::size_t sent = 0; sent < 100u * 1024 * 1024 && flood.send(lines);) sent += lines.size();
    // nginx reports oversized headers to the client as 400, not 431.
    EXPECT_EQ(flood.status(), 400);

    RawConnection big_headers(nginx_->https_port(), Tls::tls);
    // Here the request is complete and one single header line is too large, unlike the many
    // shorter lines above.
    big_headers.send("GET /GetHighscore.php HTTP/1.1\r\nHost: a\r\nX-Big: " + std::string(20000, 'b') +
                     "\r\n\r\n");
    EXPECT_EQ(big_headers.status(), 400);

    RawConnection no_length(nginx_->https_port(), Tls::tls);
    no_length.send(
        "POST /SubmitPlayerData.php HTTP/1.1\r\nHost: a\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\n\r\n"
        "score=5&stage=1&boltLevel=1&sphereLevel=1&laserLevel=1");
    EXPECT_EQ(no_length.status(), 411);

    RawConnection too_long(nginx_->https_port(), Tls::tls);
    // Only the head is sent, announcing 200 MiB, so the refusal has to come from the declared
    // length and not from counting a body.
    too_long.send("POST /SubmitPlayerData.php HTTP/1.1\r\nHost: a\r\nContent-Length: 209715200\r\n\r\n");
    EXPECT_EQ(too_long.status(), 413);

    EXPECT_EQ(table(), "") << "nothing was stored";
    httplib::Result still = front().Get("/GetHighscore.php");
    ASSERT_TRUE(still);
    EXPECT_EQ(still->status, 200);
}

}  // namespace
}  // namespace astral::scores::testing
