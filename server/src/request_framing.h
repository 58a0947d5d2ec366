#pragma once
// Tells, from the bytes a connection has sent so far, whether a whole HTTP/1.1 request is there: the head up
// to its blank line and, when it declares a Content-Length within the body limit, that many bytes after it.
// A request that can never become acceptable (a head over its limits, a body over the limit, a chunked or
// unmeasured body) counts as whole too, so that it is handed on at once and refused with its status.

#include <cstddef>
#include <string_view>

namespace astral::scores {

struct FramingLimits {
    std::size_t max_head_bytes = 16 * 1024;
    std::size_t max_header_lines = 64;
    std::size_t max_body_bytes = 4096;
};

/// True when `received` holds a whole request, or one that is to be refused whatever follows.
bool request_is_whole(std::string_view received, const FramingLimits& limits);

}  // namespace astral::scores
