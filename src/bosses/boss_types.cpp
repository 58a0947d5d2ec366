#include "engine/core/type_info.h"

namespace astral {

void register_boss_types(TypeRegistry& registry) {
    (void)registry;
}

}  // namespace astral
