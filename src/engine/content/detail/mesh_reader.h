#pragma once
// Reads a mesh file: a list of parts, each a primitive or explicit triangles, placed and coloured.

#include <memory>
#include <vector>

#include "engine/content/content_loader.h"
#include "engine/render/mesh.h"

namespace astral::content_detail {

/// The mesh of `file`, named after it; null when the file is not a mesh at all. Faults of single parts are
/// reported and those parts left out.
std::unique_ptr<Mesh> read_mesh(const ContentFile& file, std::vector<ContentError>& errors);

}  // namespace astral::content_detail
