#pragma once

namespace astral {

class TypeRegistry;

/// Registers every component type of the engine (colliders, renderers, UI, audio) for content files.
void register_engine_types(TypeRegistry& registry);

}  // namespace astral
