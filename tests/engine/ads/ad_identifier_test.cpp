/*
 * Checks the form of ad identifiers against a table: the text `ca-app-pub-`, sixteen digits, one
 * separator and ten digits. The separator belongs to the kind, `~` for an application and `/` for
 * an ad unit, so the same text is valid as one kind and invalid as the other.
 */
#include "engine/ads/ad_identifier.h"

#include <gtest/gtest.h>

namespace astral {
namespace {

TEST(AdIdentifier, PrefixSixteenDigitsSeparatorTenDigits) {
    using Kind = AdIdentifierKind;
    struct Case {
        const char* identifier;
        Kind kind;
        bool valid;
    };
    // Apart from the empty text, each rejected row departs from a valid one in a single place; the
    // leading space shows that the text is not trimmed first.
    const Case cases[] = {
        {"ca-app-pub-1234567890123456~1234567890", Kind::application, true},
        {"ca-app-pub-1234567890123456/1234567890", Kind::ad_unit, true},
        {"ca-app-pub-1234567890123456/1234567890", Kind::application, false},  // wrong separator
        {"ca-app-pub-1234567890123456~1234567890", Kind::ad_unit, false},
        {"ca-app-pub-123456789012345/1234567890", Kind::ad_unit, false},    // 15 digits
        {"ca-app-pub-12345678901234567/1234567890", Kind::ad_unit, false},  // 17 digits
        {"ca-app-pub-1234567890123456/123456789", Kind::ad_unit, false},    // 9 digits
        {"ca-app-pub-1234567890123456/12345678901", Kind::ad_unit, false},  // 11 digits
        {"ca-app-pub-12345678901234x6/1234567890", Kind::ad_unit, false},
        {"ca-app-pub-1234567890123456/12345 7890", Kind::ad_unit, false},
        {"xx-app-pub-1234567890123456/1234567890", Kind::ad_unit, false},
        {" ca-app-pub-1234567890123456/1234567890", Kind::ad_unit, false},
        {"", Kind::ad_unit, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_valid_ad_identifier(c.identifier, c.kind), c.valid) << c.identifier;
}

}  // namespace
}  // namespace astral
