#pragma once
// Serves the files of a built web page from one folder: GET and HEAD only, paths that stay inside the
// folder (no "..", no hidden files, no symbolic link leading out), the content type from the file name, a
// precompressed "NAME.gz" beside the file when the client accepts gzip, and validators (ETag,
// Last-Modified, "Cache-Control: no-cache") so that a browser checks for a new build on every load and
// downloads only what changed.

#include <filesystem>
#include <optional>
#include <string>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace astral::scores {

class StaticFiles {
public:
    /// Nothing, with `error` set, when `root` is not a readable folder.
    static std::optional<StaticFiles> open(const std::string& root, std::string& error);

    /// Answers `request` from the folder; false when no file there matches (the caller replies 404).
    bool serve(const httplib::Request& request, httplib::Response& response) const;

private:
    explicit StaticFiles(std::filesystem::path root) : root_(std::move(root)) {}
    /// The file inside the folder that `url_path` names, or nothing.
    std::optional<std::filesystem::path> resolve(const std::string& url_path) const;

    std::filesystem::path root_;  ///< canonical
};

/// The media type for a file name's extension ("application/octet-stream" when unknown).
std::string content_type_for(const std::filesystem::path& file);

}  // namespace astral::scores
