#include "game/registry.h"

#include "engine/core/type_info.h"

namespace astral {

void register_game_types(TypeRegistry&) {}

}  // namespace astral
