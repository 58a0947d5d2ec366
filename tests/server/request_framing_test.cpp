/*
 * Feeds the bytes received so far to `request_is_whole` and checks whether the request may be
 * handed on. True has two meanings: the request has arrived in full, or what is there already
 * settles that it will be refused, so waiting for more is pointless. False means that more bytes
 * are needed.
 */
#include "request_framing.h"

#include <gtest/gtest.h>

#include <string>

namespace astral::scores::testing {
namespace {

// Leaves out the blank line that ends a head, so the caller decides whether the head is finished.
std::string header_lines(int count) {
    std::string lines;
    for (int i = 0; i < count; ++i) lines += "X-" + std::to_string(i) + ": 1\r\n";
    return lines;
}

TEST(RequestFraming, AWholeRequestOrOneToRefuseIsHandedOn) {
    const std::string post = "POST /SubmitPlayerData.php HTTP/1.1\r\nHost: a\r\n";
    struct Case {
        const char* what;
        std::string received;
        bool whole;
    };
    // The body "score=" has 6 bytes, so a length of 10 still waits for 4 and a length of 6 is
    // complete. A declared 4097 is settled before any body byte comes. With 64 header lines the
    // blank line may still follow, while a 65th settles it without one.
    const Case cases[] = {
        {"nothing yet", "", false},
        {"half a request line", "GET /GetHigh", false},
        {"a head without its blank line", "GET /GetHighscore.php HTTP/1.1\r\nHost: a\r\n", false},
        {"a GET", "GET /GetHighscore.php HTTP/1.1\r\nHost: a\r\n\r\n", true},
        {"a body still coming", post + "Content-Length: 10\r\n\r\nscore=", false},
        {"a body in full", post + "content-length: 6\r\n\r\nscore=", true},
        {"a body over the limit, declared", post + "Content-Length: 4097\r\n\r\n", true},
        {"a length that is no number", post + "Content-Length: 1e3\r\n\r\n", true},
        {"a chunked body", post + "Transfer-Encoding: chunked\r\n\r\n", true},
        {"a POST without a length", post + "\r\nscore=1", true},
        {"too many header lines", "GET / HTTP/1.1\r\n" + header_lines(65), true},
        {"as many header lines as allowed, and the end", "GET / HTTP/1.1\r\n" + header_lines(64) + "\r\n",
         true},
        {"as many header lines as allowed, more to come", "GET / HTTP/1.1\r\n" + header_lines(64), false},
        {"a head over its size", "GET / HTTP/1.1\r\nX-Big: " + std::string(16 * 1024, 'b'), true},
    };
    for (const Case& c : cases) EXPECT_EQ(request_is_whole(c.received, FramingLimits{}), c.whole) << c.what;
}

}  // namespace
}  // namespace astral::scores::testing
