#pragma once
// Where the game's content is when `astral` starts from another folder: the folder asked for with --content,
// else `content` in the working folder, next to the executable (or above it, from a build folder), or in the
// installed data folder.

#include <optional>
#include <string>
#include <vector>

#include "app/cli/command_line.h"

namespace astral {

/// The folders looked in, in order, for an executable at `executable` (its path, possibly empty).
std::vector<std::string> content_candidates(const std::string& executable);
/// Points `options.content_dir` at the first of `candidates` that holds a scene, unless --content named one.
/// Returns an error text saying where it looked and how to point elsewhere when none does.
std::optional<std::string> locate_content(Options& options, const std::vector<std::string>& candidates);
/// The running executable's path, best effort (empty when unknown).
std::string executable_path(const char* argv0);

}  // namespace astral
