#include "engine/net/service_address.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>

namespace astral {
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

std::string lower(std::string text) {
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
    std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK) {
        return refuse(url, "is not a valid address; write it as https://host[:port].");
    }
    std::string scheme = lower(part(parsed.get(), CURLUPART_SCHEME));
    std::string host = part(parsed.get(), CURLUPART_HOST);
    if (scheme != "https" && scheme != "http") return refuse(url, "must begin with https://.");
    if (host.empty()) return refuse(url, "has no host.");
    if (scheme == "http" && !is_loopback(host)) {
        return refuse(url, "uses plain http:// for a host that is not this machine; use https://.");
    }
    if (!part(parsed.get(), CURLUPART_QUERY).empty() || !part(parsed.get(), CURLUPART_FRAGMENT).empty()) {
        return refuse(url, "must not have a query or a fragment.");
    }
    std::string address = part(parsed.get(), CURLUPART_URL);
    while (!address.empty() && address.back() == '/') address.pop_back();
    return {address, {}};
}

}  // namespace astral
