#pragma once
// The engine's HTTP client: form posts and plain GET requests that never block the frame. A request returns a
// Pending<HttpResponse> at once; the reply (or an error text) arrives on the main thread at step 1 of a later
// frame, when the world polls the client, and a routine awaiting it resumes at step 4 of that frame.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/routine.h"
#include "engine/core/world.h"

namespace astral {

class Settings;
class Log;

struct HttpResponse {
    long status = 0;    ///< the HTTP status, 0 when no reply came
    std::string body;   ///< the reply body (empty on an error)
    std::string error;  ///< empty on success; otherwise what went wrong, in the HTTP library's words

    bool ok() const { return error.empty(); }
};

/// The most a reply body may hold: a score service's reply is a few kilobytes, so anything larger is refused
/// as a failed request rather than kept in memory.
inline constexpr std::size_t MAX_REPLY_BYTES = 64 * 1024;

/// The error text of a reply refused for its size.
std::string reply_too_large_error();

/// At most the first 80 bytes of a reply, for a log line about a reply that could not be read, with its
/// full size when it was cut.
std::string reply_excerpt(std::string_view body);

/// A result that has already arrived: the failure `error`, with no reply.
Pending<HttpResponse> failed_response(std::string error);

/// One field of a form post.
struct FormField {
    std::string name;
    std::string value;
};

/// The fields URL-encoded as application/x-www-form-urlencoded, in the order given: name=value pairs joined
/// by
/// "&", unreserved characters (letters, digits, "*-._") kept, a blank as "+", every other byte as %XX.
std::string encode_form(const std::vector<FormField>& fields);

/// Connection and whole-request time-outs, in real seconds; a request that runs out of either fails.
struct HttpTimeouts {
    float connect_seconds = 5;
    float total_seconds = 15;
};

inline constexpr std::string_view CONNECT_TIMEOUT_SETTING = "http.connect_timeout";
inline constexpr std::string_view TOTAL_TIMEOUT_SETTING = "http.timeout";

/// The time-outs from the settings (seconds); a missing, malformed or non-positive value keeps the default,
/// the latter two with an error line.
HttpTimeouts http_timeouts(const Settings& settings, Log& log);

class HttpClient : public FramePoller {
public:
    /// Sends a GET to `url`; the result arrives later. Errors: connection or transfer failures, status >=
    /// 400.
    virtual Pending<HttpResponse> get(std::string url) = 0;
    /// Sends a GET to `url` (checked as a service address, so without a query of its own) with `query`
    /// form-encoded (encode_form) after a "?"; the errors of get().
    virtual Pending<HttpResponse> get(std::string url, const std::vector<FormField>& query) = 0;
    /// Posts `fields` form-encoded (encode_form) to `url`; the result arrives later, with the errors of
    /// get().
    virtual Pending<HttpResponse> post_form(std::string url, const std::vector<FormField>& fields) = 0;
};

/// The platform's client: libcurl on the desktop, the browser's fetch on the web.
std::unique_ptr<HttpClient> make_http_client(HttpTimeouts timeouts);

}  // namespace astral
