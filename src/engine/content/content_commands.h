#pragma once
// The content commands of the `astral` executable. The engine knows no game types, so the caller hands in
// how a fresh world is made ready for content (its component types registered, its audio clips made).

#include <functional>
#include <ostream>
#include <string_view>

#include "engine/content/content_loader.h"

namespace astral {

class World;

/// Registers the component types in world.types() and adds the audio clips to world.assets().
using ContentSetup = std::function<void(World&)>;

/// The exit status of a run that found faults in the content.
inline constexpr int kContentErrorStatus = 2;

/// `--check-content [DIR]`: loads the content into a fresh world; prints every error to `err` as
/// FILE:LINE:COLUMN: message, or "content OK: N templates, M objects" to `out`. Error lines logged by `setup`
/// or while loading count as faults too. Returns 0, or 2 on errors.
int check_content(const ContentOptions& options, const ContentSetup& setup, std::ostream& out,
                  std::ostream& err);

/// `--dump-template NAME`: loads the content into a fresh world and prints the template as loaded to `out`.
/// Errors of the content go to `err`. Returns 0, or 2 when the content has errors or there is no such
/// template.
int dump_template_command(const ContentOptions& options, std::string_view name, const ContentSetup& setup,
                          std::ostream& out, std::ostream& err);

}  // namespace astral
