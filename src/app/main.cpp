/*
 * Takes the program from its arguments to an exit status. Requests that need no running game
 * (help, build identity, replay check, content commands) are answered first and return early.
 * Otherwise a world is created, the game loaded into it and a session opened on it, in that order,
 * since each step works on the one before. The headless and the desktop run then share one closing
 * routine, finish_run.
 */
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/cli/command_line.h"
#include "app/cli/content_location.h"
#include "app/desktop/desktop_app.h"
#include "app/headless/headless_runner.h"
#include "app/headless/replay_verifier.h"
#include "app/headless/summary.h"
#include "app/session/build_identity.h"
#include "app/session/game_session.h"
#include "app/session/game_setup.h"
#include "engine/core/world.h"

int main(int argc, char** argv) {
    using namespace astral;
    Options options;
    std::vector<std::string> args(argv + 1, argv + argc);
    if (std::optional<std::string> error = parse_options(args, options)) {
        std::fprintf(stderr, "astral: %s\n", error->c_str());
        return 1;
    }
    if (options.help) {
        std::fputs(usage().c_str(), stdout);
        return 0;
    }
    // check_content can be set yet empty; then no folder was named and the content still has to be
    // located.
    const bool checks_given_folder = options.check_content && !options.check_content->empty();
    if (!options.bench_draw && !checks_given_folder) {
        if (std::optional<std::string> missing = locate_content(options, content_candidates(executable_path(argv[0])))) {
            std::fprintf(stderr, "astral: %s\n", missing->c_str());
            return 2;
        }
    }
    // Answered after the search, because the identity is computed from the content folder found
    // there.
    if (options.build_id) {
        std::printf("%s\n", build_identity(options.content_dir).c_str());
        return 0;
    }
    if (!options.verify_replay_file.empty()) return verify_replay_command(options, std::cout, std::cerr);
    if (options.check_content || !options.dump_template.empty()) return run_content_command(options);
    std::string error;
    std::unique_ptr<World> world = create_world(options, error);
    if (!world) {
        std::fprintf(stderr, "astral: %s\n", error.c_str());
        return 1;
    }
    if (int status = load_game(*world, options)) return status;
    std::unique_ptr<GameSession> session = GameSession::open(*world, options, error);
    if (!session) {
        std::fprintf(stderr, "astral: %s\n", error.c_str());
        return 2;
    }

    // Taken after loading, so wall_seconds covers the run and its closing but not the set-up.
    auto start = std::chrono::steady_clock::now();
    // The session closes before the settings are saved and the summary is made, so both see what
    // closing changed. A run that already failed keeps its status and skips finish_game.
    auto finish_run = [&](int status) {
        session->close();
        world->stored_settings().save_if_changed(world->log());
        if (status == 0) status = finish_game(*world, options);
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (options.summary) std::fputs(format_summary(make_summary(*world, wall)).c_str(), stdout);
        return status;
    };
    if (runs_headless(options)) return finish_run(run_headless(*world, *session));
    return run_desktop(*world, *session, options, finish_run);
}
