#pragma once

namespace astral {

class TypeRegistry;

/// What content values can mean at most: a size or radius far beyond the play area (about 26 x 48 world
/// units), a lifetime of an hour, a speed that crosses the play area a hundred times a second.
inline constexpr double kLargestWorldSize = 500;
inline constexpr double kLongestLifetime = 3600;
inline constexpr double kFastestSpeed = 5000;

/// Registers every component type of the engine (colliders, renderers, UI, audio) for content files, and the
/// ranges of their fields that the content must keep to.
void register_engine_types(TypeRegistry& registry);

}  // namespace astral
