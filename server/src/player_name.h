#pragma once
// The rules for a name on the highscore table. A name is stored exactly as given, so the rules keep out what
// could break the table's line format or a terminal: control characters, line separators and broken UTF-8.

#include <optional>
#include <string>
#include <string_view>

namespace astral::scores {

inline constexpr std::size_t MAX_NAME_CHARACTERS = 20;

/// Nothing when `name` is 1 to MAX_NAME_CHARACTERS printable characters of valid UTF-8; else a short reason.
std::optional<std::string> check_player_name(std::string_view name);

}  // namespace astral::scores
