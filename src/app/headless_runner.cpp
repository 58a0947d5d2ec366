/*
 * Runs the session's frames back to back until run_frame returns false.
 */
#include "app/headless_runner.h"

#include "app/game_session.h"

namespace astral {

int run_headless(GameSession& session) {
    while (session.run_frame(true)) {
    }
    return 0;
}

}  // namespace astral
