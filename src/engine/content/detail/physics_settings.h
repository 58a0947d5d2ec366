#pragma once
// The scene's physics settings: named layers and the layer pairs whose triggers do not pair.
//
//   physics:
//     layers: [PlayerShots, EnemyShots]
//     unpaired_layers: [[PlayerShots, PlayerShots], [EnemyShots, EnemyShots]]
//
// They are read before the templates, which may put their objects on the named layers.

#include "engine/content/detail/yaml_reader.h"

namespace astral {
class CollisionLayers;
}

namespace astral::content_detail {

/// Resets `layers` to the defaults, then applies the `physics` entry of the scene's entries, if any.
void read_physics_settings(YamlReader& reader, std::span<const MapEntry> scene, CollisionLayers& layers);

}  // namespace astral::content_detail
