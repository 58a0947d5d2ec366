/*
 * Picks the service address from the command line or the environment, checks it and stores the
 * accepted form in the settings. The shorter overload only reads the environment variable and
 * passes it on.
 */
#include "online/scores_address.h"

#include <cstdlib>
#include <string>

#include "engine/core/log.h"
#include "engine/core/settings.h"
#include "engine/net/service_address.h"

namespace astral {

bool configure_scores_url(Settings& settings, Log& log, std::string_view from_command_line) {
    return configure_scores_url(settings, log, from_command_line, std::getenv(SCORES_URL_ENVIRONMENT));
}

bool configure_scores_url(Settings& settings, Log& log, std::string_view from_command_line,
                          const char* from_environment) {
    // Erasing first means that a missing or refused address leaves no earlier value in force.
    settings.erase(SCORES_URL_SETTING);
    std::string_view given = !from_command_line.empty() ? from_command_line
                             : from_environment         ? std::string_view(from_environment)
                                                        : std::string_view();
    // A variable that is set but empty counts as not given.
    if (given.empty()) {
        log.info("Online highscores are off: no --scores-url or " + std::string(SCORES_URL_ENVIRONMENT) +
                 " given.");
        return false;
    }
    AddressCheck check = check_service_address(given);
    if (!check.ok()) {
        log.error(check.error + " Online highscores are off.");
        return false;
    }
    settings.set(std::string(SCORES_URL_SETTING), check.address);
    return true;
}

}  // namespace astral
