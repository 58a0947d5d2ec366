/*
 * Checks the shape of an advertising identifier by prefix, length, digits and separator, and
 * describes that shape in words; whether the service knows the identifier is not tested.
 */
#include "engine/ads/ad_identifier.h"

#include <algorithm>

namespace astral {
namespace {

constexpr size_t kPublisherDigits = 16;
constexpr size_t kNumberDigits = 10;

char separator(AdIdentifierKind kind) {
    return kind == AdIdentifierKind::application ? '~' : '/';
}

bool all_digits(std::string_view text, size_t count) {
    return text.size() == count &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool is_valid_ad_identifier(std::string_view identifier, AdIdentifierKind kind) {
    if (!identifier.starts_with(AD_IDENTIFIER_PREFIX)) return false;
    identifier.remove_prefix(AD_IDENTIFIER_PREFIX.size());
    // The exact length, 16 + 1 + 10 = 27 characters after the prefix, is settled first, which
    // keeps the index and substr() calls below in range.
    if (identifier.size() != kPublisherDigits + 1 + kNumberDigits) return false;
    return all_digits(identifier.substr(0, kPublisherDigits), kPublisherDigits) &&
           identifier[kPublisherDigits] == separator(kind) &&
           all_digits(identifier.substr(kPublisherDigits + 1), kNumberDigits);
}

std::string ad_identifier_format(AdIdentifierKind kind) {
    // The digit counts are spelled out in this text, so they must change together with the
    // constants above.
    return std::string(AD_IDENTIFIER_PREFIX) + " followed by 16 digits, \"" + separator(kind) +
           "\" and 10 digits";
}

}  // namespace astral
