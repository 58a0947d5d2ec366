/*
 * Splits an address with libcurl's URL parser and copies each part into a string the caller owns,
 * freeing libcurl's handle and texts on the way.
 */
#include <curl/curl.h>

#include <memory>

#include "engine/net/detail/url_parts.h"

namespace astral::net_detail {
namespace {

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

/// One part of a parsed address, or "" when the address has none.
std::string part(CURLU* url, CURLUPart which) {
    char* text = nullptr;
    if (curl_url_get(url, which, &text, 0) != CURLUE_OK || !text) return {};
    std::string out = text;
    curl_free(text);
    return out;
}

}  // namespace

std::optional<UrlParts> parse_url(std::string_view url) {
    std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
    // With no flags set libcurl does not guess a scheme, so "example.com" gives nullopt. The copy
    // supplies the terminating zero that a string_view may lack.
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK) {
        return std::nullopt;
    }
    CURLU* u = parsed.get();
    return UrlParts{part(u, CURLUPART_SCHEME), part(u, CURLUPART_HOST), part(u, CURLUPART_QUERY),
                    part(u, CURLUPART_FRAGMENT), part(u, CURLUPART_URL)};
}

}  // namespace astral::net_detail
