#pragma once
// What identifies the game's build to a replay: the version and a hash of every content file (the scene, the
// templates, the sounds), so that a recording made with other content never passes for one of this build.

#include <string>

namespace astral {

/// "VERSION-HASH", HASH 16 hex digits of a 64-bit FNV-1a over each file's path below `content_dir` and its
/// bytes, in path order; empty when the folder cannot be read.
std::string build_identity(const std::string& content_dir);

}  // namespace astral
