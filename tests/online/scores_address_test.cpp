/*
 * Checks how the address of the score service is chosen and stored in the settings. The command
 * line wins over the environment; https is accepted, while plain http is accepted for the local
 * machine but not for a remote host. A refused or absent address turns the online features off,
 * logged as an error or as info.
 */
#include "online/scores_address.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/settings.h"

namespace astral {
namespace {

TEST(ScoresAddress, CommandLineFirstThenEnvironmentAndOnlySafeAddresses) {
    struct Case {
        const char* command_line;
        const char* environment;
        const char* setting;  ///< nullptr: online features off
        // LogLevel::off means that no line may be logged.
        LogLevel logged;
    };
    const Case cases[] = {
        {"https://scores.example.com/", nullptr, "https://scores.example.com", LogLevel::off},
        {"", "http://127.0.0.1:8080", "http://127.0.0.1:8080", LogLevel::off},
        {"https://a.example.com", "https://b.example.com", "https://a.example.com", LogLevel::off},
        {"http://scores.example.com", nullptr, nullptr, LogLevel::error},
        {"", "scores.example.com", nullptr, LogLevel::error},
        {"", nullptr, nullptr, LogLevel::info},
    };
    for (const Case& c : cases) {
        Settings settings;
        // An address from before must be replaced, or removed when the online features are off, so
        // it can never stay in use.
        settings.set(std::string(SCORES_URL_SETTING), "https://stale.example.com");
        Log log;
        log.set_stream(nullptr);
        bool on = configure_scores_url(settings, log, c.command_line, c.environment);
        EXPECT_EQ(on, c.setting != nullptr)
            << c.command_line << " / " << (c.environment ? c.environment : "-");
        EXPECT_EQ(settings.has(SCORES_URL_SETTING), on);
        if (c.setting) {
            EXPECT_EQ(settings.get(SCORES_URL_SETTING), c.setting);
        }
        ASSERT_EQ(log.lines().size(), c.logged == LogLevel::off ? 0u : 1u);
        if (c.logged != LogLevel::off) {
            EXPECT_EQ(log.lines()[0].level, c.logged);
        }
    }
}

}  // namespace
}  // namespace astral
