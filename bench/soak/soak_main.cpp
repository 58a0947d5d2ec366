// astral-soak: the autopilot plays the real game for a long stretch of game time in one process (it starts a
// new game after each game over by itself), and the run is checked for what only a long run shows: resident
// memory and the object count must stay flat, nothing may be left beyond the play area (where the boundary
// volume should have removed it) and nothing may be logged at error level. One line per sample
// goes to standard output; the verdict is the exit status (0 flat, 1 not, 2 could not run). scripts/soak.sh
// runs it under AddressSanitizer with the score server.
//
//   astral-soak [--minutes M] [--seed S] [--runs K] [--game-minutes G] [--scores-url URL] [--content DIR]
//               [--sample-seconds N]
//
// A game that lasts G minutes (15 by default) is given up, so that games over (and the score server) come
// round. With --runs K the seeds S, S+1, ... follow each other, each for M minutes, each checked on its own.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/headless/headless_game.h"
#include "engine/core/world.h"
#include "game/game_manager.h"
#include "player/player_controller.h"

namespace {

using astral::HeadlessGame;

struct SoakOptions {
    double minutes = 120;
    uint64_t seed = 1;
    int runs = 1;
    double sample_seconds = 60;
    double game_minutes = 15;  ///< the autopilot rarely loses: after this long the player gives the game up
    std::string scores_url;
    std::string content_dir = "content";
};

struct Sample {
    double minute;
    long rss_kb;
    int objects;
};

constexpr double kMemoryGrowth = 0.05;  ///< allowed growth of resident memory after the settling time
constexpr double kSettleMinutes = 10;   ///< memory settles (pools, caches) within this, or a third of the run
constexpr double kObjectGrowth = 0.5;   ///< a busy moment may add half again ...
constexpr int kObjectSlack = 40;        ///< ... and a few dozen more

long resident_kb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

bool parse(int argc, char** argv, SoakOptions& out) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (i + 1 >= argc) return false;
        std::string value = argv[++i];
        if (arg == "--minutes")
            out.minutes = std::atof(value.c_str());
        else if (arg == "--seed")
            out.seed = std::strtoull(value.c_str(), nullptr, 10);
        else if (arg == "--runs")
            out.runs = std::atoi(value.c_str());
        else if (arg == "--sample-seconds")
            out.sample_seconds = std::atof(value.c_str());
        else if (arg == "--game-minutes")
            out.game_minutes = std::atof(value.c_str());
        else if (arg == "--scores-url")
            out.scores_url = value;
        else if (arg == "--content")
            out.content_dir = value;
        else
            return false;
    }
    return out.minutes > 0 && out.runs > 0 && out.sample_seconds > 0 && out.game_minutes > 0;
}

/// The largest object count among the samples [from, to) (by index).
int peak_objects(const std::vector<Sample>& samples, size_t from, size_t to) {
    int peak = 0;
    for (size_t i = from; i < to && i < samples.size(); ++i) peak = std::max(peak, samples[i].objects);
    return peak;
}

/// Checks the samples of one run; prints why it is not flat.
bool flat(const std::vector<Sample>& samples, double minutes, double game_minutes) {
    // Resident memory swings with what is on screen, so the reference is the peak of a stretch after settling
    // (a sixth of the run, and at least one whole game, whose later galaxies are the busiest), and no later
    // sample may pass it by more than the allowed growth.
    double settle = std::min(kSettleMinutes, minutes / 3);
    double reference_end = settle + std::max(minutes / 6, game_minutes);
    long reference = 0;
    const Sample* worst = nullptr;
    for (const Sample& s : samples) {
        if (s.minute < settle - 1e-9) continue;
        if (s.minute <= reference_end + 1e-9 || reference == 0)
            reference = std::max(reference, s.rss_kb);
        else if (!worst || s.rss_kb > worst->rss_kb)
            worst = &s;
    }
    bool ok = true;
    long limit = static_cast<long>(static_cast<double>(reference) * (1 + kMemoryGrowth));
    if (worst && worst->rss_kb > limit) {
        std::printf(
            "memory grew: at most %ld kB from minute %.1f to %.1f, %ld kB at minute %.1f (limit %ld)\n",
            reference, settle, reference_end, worst->rss_kb, worst->minute, limit);
        ok = false;
    }
    // The second sixth (the game well under way) against the last third.
    size_t n = samples.size();
    int early = peak_objects(samples, n / 6, std::max(n / 6 + 1, n / 3));
    int late = peak_objects(samples, n * 2 / 3, n);
    if (late > early + static_cast<int>(early * kObjectGrowth) + kObjectSlack) {
        std::printf("objects pile up: at most %d in the first third, %d in the last\n", early, late);
        ok = false;
    }
    return ok;
}

/// Ends the game under way: no lives left in reserve, and the ship hit for all its health whenever it can be.
/// Every game then climbs the same difficulty, so the games can be compared, and each one ends through the
/// game over, the score server and the highscore table.
void give_up(astral::World& world) {
    astral::GameObject* ship = world.find_with_tag("Player");
    auto* controller = ship ? ship->get_component<astral::PlayerController>() : nullptr;
    if (!controller) return;
    if (controller->remainingLife() > 0) controller->addLife(-controller->remainingLife());
    if (!controller->isImmune() && controller->health() > 0) controller->applyDamage(controller->health());
}

/// One seed: plays, samples, checks. Returns 0, 1 or 2 like the process.
int soak(const SoakOptions& options, uint64_t seed) {
    HeadlessGame::Setup setup;
    setup.seed = seed;
    setup.content_dir = options.content_dir;
    setup.scores_url = options.scores_url;
    HeadlessGame game(setup);
    if (!game.loaded()) return 2;
    auto* manager = game.world().find_component<astral::GameManager>();
    int games_over = 0;
    bool over = false;
    double game_began = 0;
    std::vector<Sample> samples;
    double end = options.minutes * 60;
    while (game.world().time_precise() < end - 1e-6) {
        double chunk = std::min(options.sample_seconds, end - game.world().time_precise());
        bool running = game.run_for(chunk, [&] {
            bool now_over = manager && manager->isGameover();
            if (now_over && !over) ++games_over;
            if (!now_over && over) game_began = game.world().time_precise();
            over = now_over;
            if (!over && game.world().time_precise() - game_began >= options.game_minutes * 60)
                give_up(game.world());
            return false;
        });
        Sample s{game.world().time_precise() / 60, resident_kb(), game.count()};
        samples.push_back(s);
        std::printf("seed %llu  minute %6.1f  rss %8ld kB  objects %5d  games over %3d  errors %llu\n",
                    static_cast<unsigned long long>(seed), s.minute, s.rss_kb, s.objects, games_over,
                    static_cast<unsigned long long>(game.errors()));
        std::fflush(stdout);
        if (!running) {
            std::printf("the game quit at minute %.1f\n", s.minute);
            return 1;
        }
    }
    bool ok = flat(samples, options.minutes, options.game_minutes);
    for (const std::string& stray : game.strays()) {
        std::printf("left over beyond the play area: %s\n", stray.c_str());
        ok = false;
    }
    if (game.errors() != 0) {
        std::printf("%llu error lines were logged\n", static_cast<unsigned long long>(game.errors()));
        ok = false;
    }
    std::printf("seed %llu: %s\n", static_cast<unsigned long long>(seed), ok ? "flat" : "NOT FLAT");
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    SoakOptions options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: astral-soak [--minutes M] [--seed S] [--runs K] [--game-minutes G] "
                     "[--scores-url URL] [--content DIR] [--sample-seconds N]\n");
        return 2;
    }
    int status = 0;
    for (int run = 0; run < options.runs; ++run)
        status = std::max(status, soak(options, options.seed + static_cast<uint64_t>(run)));
    return status;
}
