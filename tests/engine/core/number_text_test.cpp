/*
 * Checks that numbers become short text and come back unchanged. The tables fix the exact spelling
 * for floats and doubles, a long run tries the round trip over many magnitudes, and the last test
 * sets out which texts parse_number accepts. Both directions have to agree, or a saved number
 * would change on reading.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/number_text.h"

namespace astral {
namespace {

// The texts are those of std::to_chars on the desktop's standard library; the web build must write the same.
TEST(NumberText, FloatsAreWrittenWithTheFewestDigitsThatReadBack) {
    struct Case {
        float value;
        const char* text;
    };
    // Plain and exponent notation compete on length, and plain wins a tie: 0.001 and 1e-03 both
    // take five characters, so "0.001" is expected, while 1e-04 beats 0.0001 by one.
    const Case cases[] = {
        {0.0f, "0"},
        {-0.0f, "-0"},
        {1.0f, "1"},
        {0.1f, "0.1"},
        {-2.5f, "-2.5"},
        {std::nextafter(2.4f, 0.0f), "2.3999999"},
        {0.02f, "0.02"},
        {100.0f, "100"},
        {1e10f, "1e+10"},
        {123456792.0f, "123456792"},  // whole numbers exactly, not "123456790"
        {877485824.0f, "877485824"},
        {0.0001f, "1e-04"},  // the shorter of "0.0001" and "1e-04"
        {0.001f, "0.001"},
        {0.00001f, "1e-05"},
        {2.5e-07f, "2.5e-07"},
        {std::ldexp(1.0f, -149), "1e-45"},
        {std::numeric_limits<float>::max(), "3.4028235e+38"},
        {std::numeric_limits<float>::infinity(), "inf"},
        {-std::numeric_limits<float>::infinity(), "-inf"},
    };
    for (const Case& c : cases) EXPECT_EQ(format_number(c.value), c.text) << c.text;
    EXPECT_EQ(format_number(std::numeric_limits<float>::quiet_NaN()), "nan");
}

TEST(NumberText, DoublesAreWrittenWithTheFewestDigitsThatReadBack) {
    struct Case {
        double value;
        const char* text;
    };
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so the literal itself already
    // rounds to the value ending in 992.
    const Case cases[] = {
        {0.1, "0.1"},
        {1.0 / 3, "0.3333333333333333"},
        {300.0, "300"},
        {1e22, "1e+22"},
        {9007199254740993.0, "9007199254740992"},
        {5e-324, "5e-324"},
        {std::ldexp(1.0, 60), "1152921504606846976"},
    };
    for (const Case& c : cases) EXPECT_EQ(format_number(c.value), c.text) << c.text;
}

TEST(NumberText, EveryTextReadsBackToItsNumber) {
    float f = 1.0f;
    // The factor flips the sign each round and makes the number grow until it overflows, so one
    // loop covers both signs and a wide range of sizes.
    for (int i = 0; i < 2000; ++i, f *= -1.37f) {
        float back = 0;
        ASSERT_TRUE(parse_number(format_number(f), back)) << f;
        EXPECT_EQ(back, f);
        // Dividing by 3 in double precision gives values with more digits than a float can hold.
        double d = static_cast<double>(f) / 3;
        double back_d = 0;
        ASSERT_TRUE(parse_number(format_number(d), back_d)) << d;
        EXPECT_EQ(back_d, d);
        // Infinity has made its own round trip by now. Without a restart the value would stay
        // infinite for all the rounds that remain.
        if (std::isinf(f)) f = 1.0f / 7;
    }
}

TEST(NumberText, ReadingTakesTheWholeTextInTheGrammarOfFromChars) {
    struct Case {
        const char* text;
        bool read;
        float value;
    };
    // The whole text must be used up, so "1 " and "0x10" fail although they begin with a number.
    // Values out of a float's range, such as 1e50 and 1e-50, are refused instead of becoming
    // infinity or zero.
    const Case cases[] = {
        {"1.5", true, 1.5f},    {"-0.25", true, -0.25f}, {".5", true, 0.5f}, {"3.", true, 3.0f},
        {"1e3", true, 1000.0f}, {"2E-1", true, 0.2f},    {"+1", false, 0},   {" 1", false, 0},
        {"1 ", false, 0},       {"1e", false, 0},        {"0x10", false, 0}, {"", false, 0},
        {"-", false, 0},        {"abc", false, 0},       {"1e50", false, 0}, {"1e-50", false, 0},
        {"1,5", false, 0},
    };
    for (const Case& c : cases) {
        // Starts at 7, a value no row expects, to show that a failed read leaves the output
        // untouched.
        float out = 7;
        EXPECT_EQ(parse_number(c.text, out), c.read) << "'" << c.text << "'";
        EXPECT_EQ(out, c.read ? c.value : 7.0f) << "'" << c.text << "'";
    }
    float out = 0;
    EXPECT_TRUE(parse_number("inf", out));
    EXPECT_TRUE(std::isinf(out));
}

}  // namespace
}  // namespace astral
