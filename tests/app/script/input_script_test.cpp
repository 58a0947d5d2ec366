/*
 * Checks the text format of input scripts in both directions: what is accepted and in which order
 * it is kept, how a parsed line is written back, and which message a mistake gives. The parser
 * returns a script or nothing, and adds its messages to a list that the caller passes in, so each
 * case starts with an empty list.
 */
#include "app/script/input_script.h"

#include <gtest/gtest.h>

namespace astral {
namespace {

TEST(InputScriptTest, EveryActionReadsBackToTheLineItWasWrittenAs) {
    // The texts are in the exact form the writer produces, so one comparison covers reading and
    // writing. Two are there for their edge cases: the typed text keeps its double space and its
    // '#', which starts a comment after other actions, and 0.30000001192092896 is the float 0.3
    // widened to double, which must not be rounded on the way.
    const char* lines[] = {
        "0 press Fire1",          "0.5 release Fire1",      "1 tap Weapon2",        "1.25 axis Horizontal -0.75",
        "2 touch-down 270 480.5", "2 touch-move 300 500 2", "2.5 touch-up",         "2.5 touch-cancel 3",
        "3 type Ace  Pilot #1",   "3 backspace",            "4 click Canvas/Menu/Start", "4 wait-frames 12",
        "4 screen 720 1280",      "5 focus-out",            "5.5 focus-in",
        "0.30000001192092896 end",
    };
    for (const char* text : lines) {
        std::vector<std::string> errors;
        std::optional<InputScript> script = parse_input_script(text, errors);
        // Stops the test before the script is used; the message guards against an empty error
        // list, where errors[0] would be out of range.
        ASSERT_TRUE(script) << text << ": " << (errors.empty() ? "" : errors[0]);
        ASSERT_EQ(script->lines.size(), 1u) << text;
        EXPECT_EQ(format_script_line(script->lines[0]), text);
    }
}

TEST(InputScriptTest, CommentsBlankLinesAndOrder) {
    std::vector<std::string> errors;
    std::optional<InputScript> script = parse_input_script(
        "# a session\r\n\n2 press Fire1  # hold fire\n1 tap Pause\n2 release Fire1\n  # indented comment\n", errors);
    ASSERT_TRUE(script);
    ASSERT_EQ(script->lines.size(), 3u);
    EXPECT_EQ(script->lines[0].event.name, "Pause");  // in time order
    EXPECT_EQ(script->lines[1].event.kind, InputEvent::Kind::press);  // lines of one time keep their order
    EXPECT_EQ(script->lines[2].event.kind, InputEvent::Kind::release);
    EXPECT_EQ(script->lines[1].source_line, 3);
}

TEST(InputScriptTest, MistakesAreReportedWithTheirLineAndNothingIsPlayed) {
    struct Case {
        const char* line;
        const char* message;
    };
    // "nan" has a case of its own because common number parsers accept it, and a time that
    // compares false with everything could not be put in order.
    const Case cases[] = {
        {"soon press Fire1", "1: the time 'soon' is not a number of game seconds"},
        {"-1 press Fire1", "1: the time '-1' is not a number of game seconds"},
        {"nan press Fire1", "1: the time 'nan' is not a number of game seconds"},
        {"1 jump", "1: unknown action 'jump'"},
        {"1 press", "1: press takes NAME"},
        {"1 axis Horizontal fast", "1: axis takes a name and a number"},
        {"1 touch-down 10", "1: touch-down takes X Y [ID]"},
        {"1 touch-up x", "1: a touch id is a whole number"},
        {"1 wait-frames 0", "1: wait-frames takes a positive whole number"},
        {"1 end now", "1: end takes nothing more"},
        {"1 type", "1: type takes a text"},
        {"1", "1: expected TIME ACTION ARGS"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> errors;
        EXPECT_FALSE(parse_input_script(c.line, errors)) << c.line;
        ASSERT_EQ(errors.size(), 1u) << c.line;
        EXPECT_EQ(errors[0], c.message);
    }
    // Reading goes on after a bad line, so one pass reports both mistakes in file order. The valid
    // first line does not save the script.
    std::vector<std::string> errors;
    EXPECT_FALSE(parse_input_script("1 press Fire1\n2 bad\n3 worse\n", errors));
    EXPECT_EQ(errors, (std::vector<std::string>{"2: unknown action 'bad'", "3: unknown action 'worse'"}));
}

}  // namespace
}  // namespace astral
