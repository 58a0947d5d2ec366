#pragma once
// Where the highscore service lives: its base address is a setting, given with --scores-url or the
// environment variable ASTRAL_SCORES_URL. Without a valid one the online features stay off.

#include <string_view>

namespace astral {

class Settings;
class Log;

inline constexpr std::string_view SCORES_URL_SETTING = "scores.url";
inline constexpr const char* SCORES_URL_ENVIRONMENT = "ASTRAL_SCORES_URL";

/// Takes the address from the command line or, when that is empty, from ASTRAL_SCORES_URL, and fills the
/// setting when it is valid (https://, or http:// to this machine). With no address the online features are
/// off (an information line); with an invalid one too, with an error line saying how to fix it. Returns
/// whether they are on.
bool configure_scores_url(Settings& settings, Log& log, std::string_view from_command_line);
/// The same with the environment's value given (null when the variable is not set).
bool configure_scores_url(Settings& settings, Log& log, std::string_view from_command_line,
                          const char* from_environment);

}  // namespace astral
