#pragma once
// The advertising service's identifiers: a fixed prefix, the publisher's 16-digit number, a separator ("~"
// for the application, "/" for an ad unit) and a 10-digit number, e.g.
// "ca-app-pub-0000000000000000/0000000001".

#include <string>
#include <string_view>

namespace astral {

enum class AdIdentifierKind { application, ad_unit };

inline constexpr std::string_view AD_IDENTIFIER_PREFIX = "ca-app-pub-";

/// True when `identifier` has the service's format for `kind`.
bool is_valid_ad_identifier(std::string_view identifier, AdIdentifierKind kind);
/// What a valid identifier of `kind` looks like, for error messages.
std::string ad_identifier_format(AdIdentifierKind kind);

}  // namespace astral
