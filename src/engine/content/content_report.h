#pragma once
// What loading content found: every error with its place in the files, and what was built.

#include <ostream>
#include <string>
#include <vector>

namespace astral {

/// One fault in a content file; line and column count from 1.
struct ContentError {
    std::string file;
    int line = 1;
    int column = 1;
    std::string message;

    bool operator==(const ContentError&) const = default;
};

/// "FILE:LINE:COLUMN: message", the form editors and build tools jump to.
std::string format_error(const ContentError& error);

struct ContentReport {
    std::vector<ContentError> errors;
    int meshes = 0;     ///< meshes added to the asset store
    int templates = 0;  ///< templates registered
    int objects = 0;    ///< scene objects built, children included

    bool ok() const { return errors.empty(); }
};

/// Writes every error on a line of its own, then a count of them; nothing for a report without errors.
void print_errors(const ContentReport& report, std::ostream& out);

}  // namespace astral
