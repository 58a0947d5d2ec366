#include <emscripten.h>

#include <cstdlib>
#include <memory>

#include "engine/net/detail/url_parts.h"

namespace astral::net_detail {
namespace {

// The browser's URL parser: the parts joined by newlines (which a parsed URL cannot contain), or "" when the
// text is no absolute URL. The host is taken from the text as written (the parser writes it in lower case).
EM_JS(char*, parse_url_parts, (const char* text), {
    try {
        const url = new URL(UTF8ToString(text));
        const scheme = url.protocol.replace(/:$/, "");
        const written = UTF8ToString(text).substring(scheme.length + 3);
        const authority = written.split(/[/?#]/)[0];
        const hostAndPort = authority.substring(authority.lastIndexOf("@") + 1);
        const host = hostAndPort.startsWith("[") ? hostAndPort.substring(0, hostAndPort.indexOf("]") + 1)
                                                 : hostAndPort.split(":")[0];
        const pageOrigin = typeof location !== "undefined" && url.origin === location.origin ? "1" : "";
        const parts = [scheme, host, url.search.substring(1), url.hash.substring(1), UTF8ToString(text), pageOrigin];
        const out = parts.join("\n");
        const size = lengthBytesUTF8(out) + 1;
        const memory = _malloc(size);
        stringToUTF8(out, memory, size);
        return memory;
    } catch (e) {
        return 0;
    }
});

}  // namespace

std::optional<UrlParts> parse_url(std::string_view url) {
    std::unique_ptr<char, decltype(&std::free)> joined(parse_url_parts(std::string(url).c_str()), &std::free);
    if (!joined) return std::nullopt;
    std::string parts[6];
    size_t index = 0;
    for (const char* c = joined.get(); *c && index < 6; ++c) {
        if (*c == '\n') ++index;
        else parts[index] += *c;
    }
    if (parts[1].empty()) return std::nullopt;
    return UrlParts{parts[0], parts[1], parts[2], parts[3], parts[4], parts[5] == "1"};
}

}  // namespace astral::net_detail
