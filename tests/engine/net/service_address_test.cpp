/*
 * Runs a table of URLs through check_service_address: each row is either accepted, with the exact
 * address to expect, or refused with an error that quotes the URL.
 */
#include <gtest/gtest.h>

#include "engine/net/service_address.h"

namespace astral {
namespace {

TEST(ServiceAddress, HttpsForAnyHostPlainHttpOnlyForLoopback) {
    struct Case {
        const char* url;
        const char* accepted;  ///< nullptr: refused
    };
    // Three refused hosts only begin like loopback ones; in the one with "@", "localhost" is user
    // info and the host follows it.
    const Case cases[] = {
        {"https://scores.example.com", "https://scores.example.com"},
        {"https://scores.example.com:8443/api/", "https://scores.example.com:8443/api"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"http://[::1]:8080/", "http://[::1]:8080"},
        {"http://localhost", "http://localhost"},
        {"http://LocalHost:9000", "http://LocalHost:9000"},
        {"http://scores.example.com", nullptr},
        {"http://localhost.example.com", nullptr},
        {"http://localhost@scores.example.com", nullptr},
        {"http://127.0.0.1.example.com", nullptr},
        {"ftp://127.0.0.1", nullptr},
        {"scores.example.com", nullptr},
        {"https://scores.example.com/?page=1", nullptr},
        {"", nullptr},
    };
    // An accepted address keeps its port and capitals but loses a trailing slash: "/api/" comes
    // back as "/api".
    for (const Case& c : cases) {
        AddressCheck check = check_service_address(c.url);
        if (c.accepted) {
            EXPECT_TRUE(check.ok()) << c.url << ": " << check.error;
            EXPECT_EQ(check.address, c.accepted) << c.url;
        } else {
            EXPECT_FALSE(check.ok()) << c.url;
            EXPECT_NE(check.error.find(c.url), std::string::npos) << check.error;
        }
    }
}

}  // namespace
}  // namespace astral
