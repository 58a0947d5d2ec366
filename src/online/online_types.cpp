/*
 * Adds the online components to the type registry that the caller passes in.
 */
#include "engine/core/type_info.h"
#include "online/heroku_database.h"
#include "online/highscore.h"

namespace astral {

void register_online_types(TypeRegistry& registry) {
    registry.add<HerokuDatabase>();
    registry.add<Highscore>();
    registry.add<ScoreEntry>();
}

}  // namespace astral
