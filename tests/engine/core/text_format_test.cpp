/*
 * Checks number formatting and strict integer parsing against tables of inputs and expected
 * results.
 */
#include <gtest/gtest.h>

#include "engine/core/text_format.h"

namespace astral {
namespace {

TEST(TextFormat, Floats) {
    struct Case {
        float value;
        const char* text;
    };
    // 0.3f * 100 is slightly above 30 as a float and 2.3999999f slightly below 2.4; both must
    // still print in the short form. Negative zero loses its sign.
    const Case cases[] = {{0.3f * 100, "30"},   {0.125f * 100, "12.5"}, {37, "37"},   {120, "120"},
                          {2.3999999f, "2.4"},  {1234567, "1234567"},   {-0.0f, "0"}, {0.1f, "0.1"}};
    for (const Case& c : cases) EXPECT_EQ(format_float(c.value), c.text) << c.value;
    EXPECT_EQ(format_int(-42), "-42");
    EXPECT_EQ(format_int(1234567), "1234567");
}

TEST(TextFormat, Int32Parsing) {
    struct Case {
        const char* text;
        std::optional<int32_t> value;
    };
    // An empty optional means the text is rejected. Blanks are accepted around the number but not
    // within it, one sign is allowed, and one past INT32_MAX is refused instead of wrapping.
    const Case cases[] = {{"42", 42},          {" 42\n", 42},         {"-1", -1},          {"+7", 7},
                          {"\t-0 ", 0},        {"2147483647", INT32_MAX}, {"-2147483648", INT32_MIN},
                          {"2147483648", {}},  {"", {}},               {"4 2", {}},         {"12abc", {}},
                          {"--1", {}},         {"+-1", {}},            {"<html>", {}}};
    for (const Case& c : cases) EXPECT_EQ(parse_int32(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
}  // namespace astral
