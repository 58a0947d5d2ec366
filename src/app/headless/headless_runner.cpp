#include "app/headless/headless_runner.h"

#include <chrono>

#include "app/session/game_session.h"
#include "engine/core/world.h"
#include "engine/net/curl_http_client.h"

namespace astral {

// In a browser or under Node the replies arrive between frames from the event loop, which no wait may block:
// there the next frame sees what has come.
void await_replies([[maybe_unused]] World& world) {
#ifndef __EMSCRIPTEN__
    auto* http = dynamic_cast<CurlHttpClient*>(world.http());
    if (!http) return;
    while (http->in_flight() > 0) {
        http->wait_for_activity(std::chrono::milliseconds(100));
        http->poll();
    }
#endif
}

int run_headless(World& world, GameSession& session) {
    while (session.run_frame(true)) await_replies(world);
    return 0;
}

}  // namespace astral
