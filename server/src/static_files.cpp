/*
 * Maps a URL path to a regular file below one root folder and answers with its content or with 304
 * when the client's copy is current. `serve` resolves the plain file first, then looks for a ".gz"
 * neighbour, and derives the validators from whichever of the two it will send. Only then does it
 * compare them with the request and, if needed, read the body. The root is the only stored state:
 * files are looked up on disk for each request, so a new build shows without a restart.
 */
#include "static_files.h"

#include <httplib.h>

#include <sys/stat.h>

#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

namespace astral::scores {
namespace fs = std::filesystem;
namespace {

// Holds the time twice: whole seconds for the HTTP date headers, which carry no fraction, and
// nanoseconds for the entity tag, so that two builds within one second still differ.
struct FileFacts {
    fs::path path;
    std::uintmax_t size = 0;
    std::time_t modified = 0;
    std::int64_t modified_ns = 0;
};

// Folders, devices and missing files all give nothing, so a folder's URL without its final slash
// is not served.
std::optional<FileFacts> facts_of(const fs::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return FileFacts{path, static_cast<std::uintmax_t>(status.st_size), status.st_mtim.tv_sec,
                     static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

std::string http_date(std::time_t time) {
    std::tm parts{};
    gmtime_r(&time, &parts);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &parts);
    return text;
}

// The whole text must match this one form; trailing characters or another date style give nothing,
// and the client then gets the full file. `timegm` reads the fields as UTC, where `mktime` would
// apply the local time zone.
std::optional<std::time_t> parse_http_date(const std::string& text) {
    std::tm parts{};
    const char* end = strptime(text.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &parts);
    if (!end || *end != '\0') return std::nullopt;
    return timegm(&parts);
}

// Size and time are in hexadecimal: 255 bytes changed at 16 ns gives "ff-10", and the packed form
// "ff-10-gz". The quotes are part of the tag, so the plain tag is not found inside the packed one.
std::string entity_tag(const FileFacts& facts, bool gzip) {
    char text[64];
    std::snprintf(text, sizeof text, "\"%jx-%llx%s\"", facts.size,
                  static_cast<unsigned long long>(facts.modified_ns), gzip ? "-gz" : "");
    return text;
}

bool accepts_gzip(const httplib::Request& request) {
    std::string accepted = request.get_header_value("Accept-Encoding");
    for (std::size_t at = accepted.find("gzip"); at != std::string::npos;
         at = accepted.find("gzip", at + 1)) {
        std::string rest = accepted.substr(at + 4);
        std::size_t end = rest.find(',');
        // Looks only as far as the next comma, so another encoding's parameters do not count for
        // gzip. Without a comma, `end` is `npos` and the rest of the header is taken.
        std::string parameters = rest.substr(0, end);
        // "gzip;q=0" means "not gzip"
        if (parameters.find("q=0") == std::string::npos || parameters.find("q=0.") != std::string::npos)
            return true;
    }
    return false;
}

/// The client's copy, named by `If-None-Match` or dated by `If-Modified-Since`, is still this file.
bool client_has_it(const httplib::Request& request, const FileFacts& facts, const std::string& tag) {
    // When this header is present it decides alone, even if the date would match, because the tag
    // also notices changes within one second. Searching for the quoted tag handles lists and weak
    // `W/` tags.
    if (request.has_header("If-None-Match")) {
        std::string wanted = request.get_header_value("If-None-Match");
        return wanted == "*" || wanted.find(tag) != std::string::npos;
    }
    if (!request.has_header("If-Modified-Since")) return false;
    std::optional<std::time_t> since = parse_http_date(request.get_header_value("If-Modified-Since"));
    return since && facts.modified <= *since;
}

std::optional<std::string> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

std::string content_type_for(const fs::path& file) {
    static const std::map<std::string, std::string> types = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".wasm", "application/wasm"},
        {".data", "application/octet-stream"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".ttf", "font/ttf"},
        {".woff2", "font/woff2"},
        {".txt", "text/plain; charset=utf-8"},
        {".webmanifest", "application/manifest+json"},
    };
    // The match is case-sensitive, so "a.PNG" gets the fallback type.
    auto type = types.find(file.extension().string());
    return type == types.end() ? "application/octet-stream" : type->second;
}

std::optional<StaticFiles> StaticFiles::open(const std::string& root, std::string& error) {
    std::error_code failure;
    // The root is made canonical so that `resolve` can compare it with canonical file paths; a
    // link left in it would make every comparison fail.
    fs::path canonical = fs::canonical(root, failure);
    if (failure || !fs::is_directory(canonical, failure)) {
        error = "--web-root '" + root + "' is not a folder";
        return std::nullopt;
    }
    return StaticFiles(canonical);
}

std::optional<fs::path> StaticFiles::resolve(const std::string& url_path) const {
    if (url_path.empty() || url_path[0] != '/' || url_path.find('\0') != std::string::npos ||
        url_path.find('\\') != std::string::npos)
        return std::nullopt;
    // The leading slash is removed because joining an absolute path to the root would replace the
    // root.
    fs::path relative = fs::path(url_path.substr(1));
    // "/" becomes "index.html" and "/docs/" becomes "docs/index.html"; without this, the empty
    // last part would be refused below.
    if (url_path.back() == '/') relative /= "index.html";
    for (const fs::path& part : relative) {
        std::string name = part.string();
        if (name.empty() || name[0] == '.') return std::nullopt;  // "..", "." and hidden files
    }
    std::error_code failure;
    fs::path file = fs::canonical(root_ / relative, failure);
    if (failure) return std::nullopt;
    // A symbolic link may point anywhere: what it leads to must still be inside the folder.
    auto [root_end, file_at] = std::mismatch(root_.begin(), root_.end(), file.begin(), file.end());
    // The comparison goes by whole path parts, so with root "/srv/web" the file
    // "/srv/web-old/a.js" is outside, though its text begins the same way.
    if (root_end != root_.end()) return std::nullopt;
    return file;
}

bool StaticFiles::serve(const httplib::Request& request, httplib::Response& response) const {
    std::optional<fs::path> file = resolve(request.path);
    std::optional<FileFacts> plain = file ? facts_of(*file) : std::nullopt;
    if (!plain) return false;
    // "/app.js" looks for "/app.js.gz" and "/" for "/index.html.gz". The packed path passes
    // through the same checks as the plain one.
    std::optional<fs::path> packed =
        resolve(request.path + (request.path.back() == '/' ? "index.html.gz" : ".gz"));
    std::optional<FileFacts> gzipped = packed ? facts_of(*packed) : std::nullopt;
    bool use_gzip = gzipped && accepts_gzip(request);
    const FileFacts& sent = use_gzip ? *gzipped : *plain;
    std::string tag = entity_tag(sent, use_gzip);

    response.set_header("Cache-Control", "no-cache");
    response.set_header("ETag", tag);
    response.set_header("Last-Modified", http_date(sent.modified));
    // Set even when the plain file is sent, so that a shared cache does not give one client's form
    // to another that asked differently.
    if (gzipped) response.set_header("Vary", "Accept-Encoding");
    if (client_has_it(request, sent, tag)) {
        response.status = 304;
        return true;
    }
    std::optional<std::string> body = read_file(sent.path);
    if (!body) return false;
    if (use_gzip) response.set_header("Content-Encoding", "gzip");
    response.status = 200;
    // A content provider with a known length is sent as it is: the HTTP library compresses only bodies
    // it holds itself, and must not compress a precompressed file again.
    auto shared = std::make_shared<std::string>(std::move(*body));
    // The library calls the provider after `serve` has returned, so the lambda shares ownership of
    // the body. The type comes from the plain file's name, since ".gz" would give the fallback
    // type.
    response.set_content_provider(shared->size(), content_type_for(*file).c_str(),
                                  [shared](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                      return sink.write(shared->data() + offset, length);
                                  });
    return true;
}

}  // namespace astral::scores
