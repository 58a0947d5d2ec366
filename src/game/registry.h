#pragma once

namespace astral {

class TypeRegistry;

/// Registers every component type of the game for content files.
void register_game_types(TypeRegistry& registry);

}  // namespace astral
