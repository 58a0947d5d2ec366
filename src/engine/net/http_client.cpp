/*
 * Shared helpers for the HTTP clients: they encode form fields, build failure results and error
 * texts, and read the time-outs from the settings. The encoded text serves both as a request body
 * and as the query of a GET, so the two follow the same rules.
 */
#include "engine/net/http_client.h"

#include "engine/core/log.h"
#include "engine/core/settings.h"

namespace astral {
namespace {

void append_encoded(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    for (char c : text) {
        // The shift below needs an unsigned value: a byte such as 0xC3 in a signed char would give
        // a negative index into hex. As it is, 0xC3 becomes "%C3".
        auto byte = static_cast<unsigned char>(c);
        bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (alnum || c == '*' || c == '-' || c == '.' || c == '_') {
            out += c;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0x0F];
        }
    }
}

float positive_seconds(const Settings& settings, std::string_view key, float fallback, Log& log) {
    float seconds = settings.number(key, fallback, log);
    // The comparison is false for zero, negative numbers and NaN alike, so each of them falls
    // back.
    if (seconds > 0) return seconds;
    log.error("The setting " + std::string(key) +
              " must be a positive number of seconds; using the default.");
    return fallback;
}

constexpr std::size_t EXCERPT_BYTES = 80;

}  // namespace

std::string reply_too_large_error() {
    return "The reply is larger than " + std::to_string(MAX_REPLY_BYTES / 1024) + " KB; it was not read.";
}

std::string reply_excerpt(std::string_view body) {
    if (body.size() <= EXCERPT_BYTES) return std::string(body);
    // body[cut] is the first byte dropped. If it continues a UTF-8 character, the cut moves back
    // to that character's lead byte: a two-byte character at bytes 79 and 80 leaves 79 bytes.
    std::size_t cut = EXCERPT_BYTES;
    while (cut > 0 && (static_cast<unsigned char>(body[cut]) & 0xC0) == 0x80) --cut;  // whole characters only
    return std::string(body.substr(0, cut)) + "... (" + std::to_string(body.size()) + " bytes)";
}

Pending<HttpResponse> failed_response(std::string error) {
    Pending<HttpResponse> result;
    result.resolve({0, {}, std::move(error)});
    return result;
}

std::string encode_form(const std::vector<FormField>& fields) {
    std::string out;
    for (const FormField& field : fields) {
        // Every field adds at least "=", so an empty string here means the first field. Fields
        // a="1 2" and b="&" give "a=1+2&b=%26".
        if (!out.empty()) out += '&';
        append_encoded(out, field.name);
        out += '=';
        append_encoded(out, field.value);
    }
    return out;
}

HttpTimeouts http_timeouts(const Settings& settings, Log& log) {
    HttpTimeouts defaults;
    return {positive_seconds(settings, CONNECT_TIMEOUT_SETTING, defaults.connect_seconds, log),
            positive_seconds(settings, TOTAL_TIMEOUT_SETTING, defaults.total_seconds, log)};
}

}  // namespace astral
