#pragma once
// An absolute URL taken apart by the platform's own URL parser (libcurl's on the desktop, the browser's on the
// web), for the checks of service addresses.

#include <optional>
#include <string>
#include <string_view>

namespace astral::net_detail {

struct UrlParts {
    std::string scheme;    ///< as written, e.g. "https"
    std::string host;      ///< as written; an IPv6 address in brackets
    std::string query;     ///< without "?"; empty when none
    std::string fragment;  ///< without "#"; empty when none
    std::string url;       ///< the whole URL as the parser writes it back
    bool page_origin = false;  ///< in a browser: the origin the page itself came from
};

/// The parts of `url`, or nullopt when it is not an absolute URL.
std::optional<UrlParts> parse_url(std::string_view url);

}  // namespace astral::net_detail
