// Ten minutes of the real game played by the autopilot, for five seeds, must end exactly as pinned: any change
// to the simulation's numbers, order or timing shows here. The pinned summaries are the files beside this test.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/headless/headless_game.h"
#include "app/headless/summary.h"

namespace astral {
namespace {

std::string pinned_path(uint64_t seed) {
    return std::string(ASTRAL_SOURCE_DIR) + "/tests/scenario/pinned/autopilot_seed" + std::to_string(seed) + ".txt";
}

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// The run's summary without wall_seconds, the one line that differs from run to run.
std::string played_summary(uint64_t seed, double seconds) {
    HeadlessGame::Setup setup;
    setup.seed = seed;
    setup.content_dir = std::string(ASTRAL_SOURCE_DIR) + "/content";
    HeadlessGame run(setup);
    run.run_for(seconds);
    Summary summary = make_summary(run.world(), 0);
    std::erase_if(summary, [](const auto& line) { return line.first == "wall_seconds"; });
    return format_summary(summary);
}

class PinnedSummary : public testing::TestWithParam<uint64_t> {};

TEST_P(PinnedSummary, TenAutopilotMinutesEndAsPinned) {
    uint64_t seed = GetParam();
    std::string pinned = read_file(pinned_path(seed));
    ASSERT_FALSE(pinned.empty()) << "missing " << pinned_path(seed);
    EXPECT_EQ(played_summary(seed, 600), pinned)
        << "The seeded game no longer ends as pinned. If the change is meant to move the game, re-pin with\n"
        << "  build/release/astral --headless --autopilot --seconds 600 --seed " << seed
        << " --summary | grep -v wall_seconds > tests/scenario/pinned/autopilot_seed" << seed << ".txt\n"
        << "and say why in the commit message.";
}

INSTANTIATE_TEST_SUITE_P(Seeds, PinnedSummary, testing::Values(1, 2, 3, 4, 5));

}  // namespace
}  // namespace astral
