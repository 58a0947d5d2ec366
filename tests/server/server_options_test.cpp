/*
 * Checks how command line arguments become service settings and which texts mistakes produce.
 * `parse_server_options` fills the options it is given and returns an error text, or no value when
 * it accepts the arguments, so ASSERT_FALSE on its result means success. The last test covers
 * which addresses count as loopback.
 */
#include "server_options.h"

#include <gtest/gtest.h>

namespace astral::scores {
namespace {

TEST(ServerOptions, DefaultsAreLoopbackAndATableOfTen) {
    ServerOptions options;
    // Gives just the two required options, so the other values checked are the defaults.
    ASSERT_FALSE(parse_server_options({"--port", "8080", "--db", "scores.db"}, options));
    EXPECT_EQ(options.service.port, 8080);
    EXPECT_EQ(options.service.db_path, "scores.db");
    EXPECT_EQ(options.service.bind_address, "127.0.0.1");
    EXPECT_EQ(options.service.table_size, 10);
    EXPECT_EQ(options.service.reports_per_minute, 60u);
    EXPECT_TRUE(options.service.cert_file.empty());
}

TEST(ServerOptions, ReadsEveryOption) {
    ServerOptions options;
    ASSERT_FALSE(parse_server_options(
        {"--port", "0", "--db", "a.db", "--bind", "0.0.0.0", "--table-size", "25", "--cert", "c.pem", "--key",
         "k.pem", "--reports-per-minute", "600", "--threads", "4"},
        options));
    // Port 0 was given, so it must count as a value and not as a missing option.
    EXPECT_EQ(options.service.port, 0);
    EXPECT_EQ(options.service.bind_address, "0.0.0.0");
    EXPECT_EQ(options.service.table_size, 25);
    EXPECT_EQ(options.service.cert_file, "c.pem");
    EXPECT_EQ(options.service.key_file, "k.pem");
    EXPECT_EQ(options.service.reports_per_minute, 600u);
    EXPECT_EQ(options.service.threads, 4u);
}

TEST(ServerOptions, Mistakes) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // Each case has a single mistake and is otherwise complete, so the expected text does not
    // depend on the order of the checks. '80x' shows that a number with text after it is refused
    // as a whole instead of being read as 80.
    const Case cases[] = {
        {{"--db", "a.db"}, "--port is required (0 picks a free port)"},
        {{"--port", "1"}, "--db is required"},
        {{"--port", "65536", "--db", "a.db"}, "--port takes a whole number from 0 to 65535, not '65536'"},
        {{"--port", "80x", "--db", "a.db"}, "--port takes a whole number from 0 to 65535, not '80x'"},
        {{"--port", "1", "--db", "a.db", "--table-size", "0"},
         "--table-size takes a whole number from 1 to 1000, not '0'"},
        {{"--port", "1", "--db", "a.db", "--cert", "c.pem"}, "--cert and --key go together"},
        {{"--port", "1", "--db"}, "missing value after --db"},
        {{"--port", "1", "--db", "a.db", "--verbose"}, "unknown option '--verbose' (see --help)"},
    };
    for (const Case& c : cases) {
        // Fresh options for each case, so that a port or path from an earlier one cannot stand in
        // for a missing one.
        ServerOptions options;
        // Arguments accepted by mistake show up as "accepted" in the failure message.
        EXPECT_EQ(parse_server_options(c.args, options).value_or("accepted"), c.error);
    }
}

TEST(ServerOptions, LoopbackAddresses) {
    EXPECT_TRUE(is_loopback_address("127.0.0.1"));
    EXPECT_TRUE(is_loopback_address("127.1.2.3"));
    EXPECT_TRUE(is_loopback_address("::1"));
    // This address means all interfaces, so a server bound to it can be reached from other
    // machines.
    EXPECT_FALSE(is_loopback_address("0.0.0.0"));
    EXPECT_FALSE(is_loopback_address("192.168.1.5"));
}

}  // namespace
}  // namespace astral::scores
