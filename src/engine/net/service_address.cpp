/*
 * Decides whether a text may serve as a service's base address. The platform's parser takes it
 * apart, then the checks run in order, and the first that fails supplies the error text. An
 * address that passes comes back without trailing slashes.
 */
#include "engine/net/service_address.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "engine/net/detail/url_parts.h"

namespace astral {
namespace {

std::string lower(std::string text) {
    // The unsigned char parameter matters: std::tolower is undefined for negative values other
    // than EOF.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool is_loopback(const std::string& host) {
    constexpr std::array<std::string_view, 3> loopback = {"127.0.0.1", "[::1]", "localhost"};
    return std::find(loopback.begin(), loopback.end(), lower(host)) != loopback.end();
}

AddressCheck refuse(std::string_view url, std::string_view why) {
    return {{}, "The service address '" + std::string(url) + "' " + std::string(why)};
}

}  // namespace

AddressCheck check_service_address(std::string_view url) {
    std::optional<net_detail::UrlParts> parsed = net_detail::parse_url(url);
    if (!parsed) return refuse(url, "is not a valid address; write it as https://host[:port].");
    std::string scheme = lower(parsed->scheme);
    const std::string& host = parsed->host;
    if (scheme != "https" && scheme != "http") return refuse(url, "must begin with https://.");
    if (host.empty()) return refuse(url, "has no host.");
    // A page in a browser talks to the origin it came from as it came (the browser holds it to that).
    if (scheme == "http" && !is_loopback(host) && !parsed->page_origin) {
        return refuse(url, "uses plain http:// for a host that is not this machine; use https://.");
    }
    if (!parsed->query.empty() || !parsed->fragment.empty()) {
        return refuse(url, "must not have a query or a fragment.");
    }
    std::string address = parsed->url;
    while (!address.empty() && address.back() == '/') address.pop_back();
    return {address, {}};
}

}  // namespace astral
