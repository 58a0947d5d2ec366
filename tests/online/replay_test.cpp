/*
 * Checks that a replay survives being packed into its wire form and unpacked again, and that
 * damaged or invalid wire text is refused with a reason. Encoding goes from the replay to a header
 * and script text and then to the packed form, and tests can enter at either stage.
 */
#include "online/replay.h"

#include <gtest/gtest.h>

namespace astral {
namespace {

// Uses values that are easy to lose: the largest unsigned 64-bit seed, a negative answer and a
// script of two lines that ends in a newline.
Replay sample() {
    Replay replay;
    replay.build = "0.1-0123456789abcdef";
    replay.seed = 18446744073709551615ull;
    replay.fps = 30;
    replay.game = 3;
    replay.answers = {4, -1};
    replay.script = "0 touch-down 270 560 1\n0.5 touch-up 1\n";
    return replay;
}

TEST(Replay, TheWireFormReadsBackToTheSameReplayAndNeedsNoEscapingInAForm) {
    std::string wire = encode_replay(sample());
    // These 64 characters stand for themselves in a URL-encoded form. The = that often pads base64
    // is not among them.
    EXPECT_EQ(wire.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos);
    std::string error;
    std::optional<Replay> back = decode_replay(wire, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->build, "0.1-0123456789abcdef");
    EXPECT_EQ(back->seed, 18446744073709551615ull);
    EXPECT_EQ(back->fps, 30);
    EXPECT_EQ(back->game, 3);
    EXPECT_EQ(back->answers, (std::vector<int>{4, -1}));
    EXPECT_EQ(back->script, sample().script);
}

TEST(Replay, ADamagedTruncatedOversizedOrHeaderlessReplayIsRefused) {
    std::string wire = encode_replay(sample());
    std::string flipped = wire;
    // Picks a letter that differs from the one there, so the text is changed for certain.
    flipped[wire.size() / 2] = flipped[wire.size() / 2] == 'A' ? 'B' : 'A';
    // The header up to the frame rate line. Cases add their own lines after it and pack the result
    // properly, so the refusal comes from the content and not from the packing.
    std::string header = replay_text(sample()).substr(0, replay_text(sample()).find("# fps"));
    struct Case {
        const char* what;
        std::string wire;
    } cases[] = {
        {"not base64", wire + "+"},
        {"a byte changed", flipped},
        {"cut short", wire.substr(0, wire.size() - 6)},
        {"empty", ""},
        {"bytes after the end", wire + "AAAA"},
        {"header lines missing", pack_replay_text(header + "0 touch-up 1\n")},
        {"a zero frame rate", pack_replay_text(header + "# fps 0\n# game 1\n# answers none\n")},
        {"an answer that is no number", pack_replay_text(header + "# fps 60\n# game 2\n# answers 4,x\n")},
        {"inflates past the limit",
         pack_replay_text(replay_text(sample()) + std::string(MAX_REPLAY_TEXT_BYTES, '#'))},
    };
    for (const Case& c : cases) {
        // New for each case, so a reason left by an earlier one cannot satisfy the check.
        std::string error;
        EXPECT_FALSE(decode_replay(c.wire, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

}  // namespace
}  // namespace astral
