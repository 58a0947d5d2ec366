#include "app/headless/headless_runner.h"

#include <chrono>

#include "app/session/game_session.h"
#include "engine/core/world.h"
#include "engine/net/curl_http_client.h"

namespace astral {

void await_replies(World& world) {
    auto* http = dynamic_cast<CurlHttpClient*>(world.http());
    if (!http) return;
    while (http->in_flight() > 0) {
        http->wait_for_activity(std::chrono::milliseconds(100));
        http->poll();
    }
}

int run_headless(World& world, GameSession& session) {
    while (session.run_frame(true)) await_replies(world);
    return 0;
}

}  // namespace astral
