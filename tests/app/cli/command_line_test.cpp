/*
 * Checks parse_options first on one command line with many valid options, then on a table of
 * faulty ones. The parser fills the Options passed to it and returns an optional error text, so an
 * empty result means success.
 */
#include "app/cli/command_line.h"

#include <gtest/gtest.h>

namespace astral {
namespace {

TEST(CommandLineTest, OptionsAndTheirMistakes) {
    Options options;
    ASSERT_FALSE(parse_options({"--headless", "--seconds", "2.5", "--fps", "30", "--seed", "9", "--input", "s.txt",
                                "--record", "r.txt", "--summary", "--frames", "12", "--bench-draw"},
                               options));
    EXPECT_TRUE(options.headless && options.summary && options.bench_draw);
    EXPECT_EQ(options.seconds, 2.5f);
    EXPECT_EQ(options.fps, 30);
    EXPECT_EQ(options.seed, 9u);
    EXPECT_EQ(options.input_file, "s.txt");
    EXPECT_EQ(options.record_file, "r.txt");
    EXPECT_EQ(options.frames, 12);

    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // The texts are compared in full, so rewording a message means changing this table too. "1x"
    // shows that a number followed by other characters is refused.
    const Case cases[] = {
        {{"--fps", "0"}, "--fps takes a positive whole number, not '0'"},
        {{"--frames", "-3"}, "--frames takes a positive whole number, not '-3'"},
        {{"--seconds", "soon"}, "--seconds takes a number of game seconds, not 'soon'"},
        {{"--seed", "1x"}, "--seed takes a whole number, not '1x'"},
        {{"--input"}, "missing value after --input"},
        {{"--fly"}, "unknown option '--fly' (see --help)"},
    };
    // Each case starts from fresh Options. A faulty line that were accepted would give "" here and
    // fail the comparison.
    for (const Case& c : cases) {
        Options o;
        EXPECT_EQ(parse_options(c.args, o).value_or(""), c.error);
    }
}

}  // namespace
}  // namespace astral
