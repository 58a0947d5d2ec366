/*
 * Describes component types to the engine field by field and fills a world with what content tests
 * need. prepare_content_world goes first in a test, since content can name only types and assets
 * the world already holds.
 */
#include "content_test_types.h"

#include "engine/core/world.h"
#include "engine/engine_types.h"

namespace astral {

ASTRAL_DEFINE_COMPONENT(Armament, ASTRAL_FIELD(cooldown));
ASTRAL_DEFINE_COMPONENT(Gun, ASTRAL_FIELD(level), ASTRAL_FIELD(side), ASTRAL_METHOD(fire));
ASTRAL_DEFINE_RECORD(SpawnSet, ASTRAL_FIELD(enemy), ASTRAL_FIELD(count), ASTRAL_FIELD(delay));
// SpawnSet is a record, not a component, so it is never added to the registry below; it comes in
// as the element type of waves.
ASTRAL_DEFINE_COMPONENT(Craft, ASTRAL_FIELD(title), ASTRAL_FIELD(armed), ASTRAL_FIELD(bounds),
                        ASTRAL_FIELD(offset), ASTRAL_FIELD(tint), ASTRAL_FIELD(speed), ASTRAL_FIELD(engine),
                        ASTRAL_FIELD(gun), ASTRAL_FIELD(spare), ASTRAL_FIELD(bullet), ASTRAL_FIELD(waves),
                        ASTRAL_FIELD(guns), ASTRAL_FIELD(weights), ASTRAL_FIELD(Clip_Fire),
                        ASTRAL_FIELD(hull), ASTRAL_METHOD(launch));

void prepare_content_world(World& world) {
    register_engine_types(world.types());
    world.types().add<Armament>();
    world.types().add<Gun>();
    world.types().add<Craft>();
    auto laser = std::make_unique<AudioClip>();
    laser->name = "laser";
    laser->samples.assign(100, 0.0f);
    world.assets().add(std::move(laser));
}

}  // namespace astral
