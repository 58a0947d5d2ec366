/*
 * Scripts the raw 32-bit words behind the generator to pin the ends of its ranges, then runs
 * seeded generators side by side to check that a seed alone fixes the sequence.
 */
#include <gtest/gtest.h>

#include "engine/core/random.h"

namespace astral {
namespace {

TEST(Random, RangesAtTheEnds) {
    Random random;
    random.set_source(std::make_unique<ScriptedSource>(std::vector<uint32_t>{0u, 0xFFFFFFFFu, 0u, 0xFFFFFFFFu}));
    EXPECT_EQ(random.range(0.98f, 1.02f), 0.98f);  // float: lower end included
    EXPECT_EQ(random.range(0.98f, 1.02f), 1.02f);  // float: upper end included
    EXPECT_EQ(random.range(0, 5), 0);              // int: lower end included
    EXPECT_EQ(random.range(0, 5), 4);              // int: upper end excluded
}

TEST(Random, ValueAndEmptyRange) {
    Random random;
    random.set_source(std::make_unique<ScriptedSource>(std::vector<uint32_t>{0u, 0xFFFFFFFFu}));
    EXPECT_EQ(random.value(), 0.0f);
    EXPECT_EQ(random.value(), 1.0f);
    // An empty int range gives its lower bound, although the upper end is otherwise excluded.
    EXPECT_EQ(random.range(3, 3), 3);
    random.set_source(std::make_unique<ScriptedSource>(std::vector<uint32_t>{Random::raw_for_value(0.25f)}));
    EXPECT_FLOAT_EQ(random.value(), 0.25f);
}

TEST(Random, SameSeedSameSequenceAndUniformDiscs) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        float va = a.value();
        EXPECT_EQ(va, b.value());
        // One difference in 100 rounds is enough, since single values of two seeds may coincide.
        differs |= va != c.value();
        Vec2 p = a.inside_unit_circle();
        // b must repeat each draw of a, or the next round would compare values from different
        // places in the sequence.
        b.inside_unit_circle();
        EXPECT_LE(p.x * p.x + p.y * p.y, 1.0f);
        EXPECT_LE(a.inside_unit_sphere().sqr_length(), 1.0f);
        b.inside_unit_sphere();
    }
    EXPECT_TRUE(differs);
}

}  // namespace
}  // namespace astral
