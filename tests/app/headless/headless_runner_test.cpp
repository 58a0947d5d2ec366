/*
 * Checks that a headless run waits for the network, so that a reply reaches the game one frame
 * after its request. A component sends a GET to a server on the same machine from a coroutine and
 * notes the frame number on both sides of the wait.
 */
#include "app/headless/headless_runner.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/session/game_session.h"
#include "engine/net/curl_http_client.h"
#include "engine/net/loopback_server.h"

namespace astral {
namespace {

/// Sends one GET at its first frame and notes the frames at which it was sent and answered.
class Requester : public Component {
    ASTRAL_COMPONENT(Requester, Component)
public:
    std::string url;
    uint64_t sentAt = 0;
    uint64_t answeredAt = 0;
    HttpResponse reply;

protected:
    // Must run later than add_component(), because the test fills in url only after that call has
    // returned.
    void start() override { start_routine(request()); }

private:
    Routine request() {
        sentAt = world().frame_count();
        // The coroutine is suspended here while the world's frames go on, so the next line reads
        // the number of the frame that resumed it.
        reply = co_await world().http()->get(url);
        answeredAt = world().frame_count();
    }
};
ASTRAL_DEFINE_COMPONENT(Requester);

TEST(HeadlessRunnerTest, AReplyArrivesInTheFrameAfterItsRequest) {
    testing::LoopbackServer server;
    server.answer("/GetHighscore.php", "Ann\n300\n");
    World world(WorldSettings{.seed = 1});
    world.log().set_stream(nullptr);
    world.set_http(std::make_unique<CurlHttpClient>());
    Requester& requester = world.create_object("Requester").add_component<Requester>();
    requester.url = server.url() + "/GetHighscore.php";
    Options options;
    options.headless = true;
    // Half a second is about 30 frames at 60 per second, ample for an answer that is due one frame
    // after the request.
    options.seconds = 0.5f;
    GameSession session(world, options);

    EXPECT_EQ(run_headless(world, session), 0);

    EXPECT_EQ(requester.reply.body, "Ann\n300\n");
    EXPECT_EQ(requester.answeredAt, requester.sentAt + 1) << "frames run far ahead of the network otherwise";
}

}  // namespace
}  // namespace astral
