/*
 * Prepares the type registry for the game: it first hands over the permitted value ranges of
 * selected fields, then lets each folder's function add its own component types. The ranges live
 * in one table, so a new limit needs only a new row there.
 */
#include "game/registry.h"

#include "engine/core/type_info.h"
#include "engine/engine_types.h"

namespace astral {

// Each folder registers its own component types.
void register_flow_types(TypeRegistry& registry);
void register_player_types(TypeRegistry& registry);
void register_combat_types(TypeRegistry& registry);
void register_boss_types(TypeRegistry& registry);
void register_presentation_types(TypeRegistry& registry);
void register_online_types(TypeRegistry& registry);
void register_ads_types(TypeRegistry& registry);

namespace {

// Ties a range to a field by type name and field name. Both are plain strings that the compiler
// cannot check, so renaming a component or field means changing its row too.
struct FieldRange {
    const char* type;
    const char* field;
    ValueRange range;
};

// Each range holds the lower limit, the upper limit and a wording of the quantity. Rows share
// these constants, so changing one moves the limit of every field that uses it.
constexpr ValueRange kHealth{0, 1e6, "health points"};
constexpr ValueRange kSeconds{0, kLongestLifetime, "a time in seconds"};
constexpr ValueRange kSpeed{0, kFastestSpeed, "a speed in units per second"};
constexpr ValueRange kRadius{0, kLargestWorldSize, "a radius in world units"};
constexpr ValueRange kCount{0, 1e6, "a count"};

// The game's fields that cannot be negative (or absurdly large) for any game to make sense of them.
constexpr FieldRange kGameRanges[] = {
    {"Damageable", "maxHealth", kHealth},
    {"DestroyByTime", "lifeTime", kSeconds},
    {"AreaOfEffect", "radius", kRadius},
    {"AreaOfEffect", "duration", kSeconds},
    {"PlayerController", "moveSpeed", kSpeed},
    {"PlayerController", "initialLife", kCount},
    {"PlayerController", "respawnDelay", kSeconds},
    {"PlayerController", "immuneDuration", kSeconds},
    {"PlayerController", "immuneBlinkInterval", kSeconds},
    {"EnemyWeapon", "shotInterval", kSeconds},
};

}  // namespace

void register_game_types(TypeRegistry& registry) {
    for (const FieldRange& r : kGameRanges) registry.set_range(r.type, r.field, r.range);
    // A further folder needs its function declared above and called here.
    register_flow_types(registry);
    register_player_types(registry);
    register_combat_types(registry);
    register_boss_types(registry);
    register_presentation_types(registry);
    register_online_types(registry);
    register_ads_types(registry);
}

}  // namespace astral
