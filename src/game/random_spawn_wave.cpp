/*
 * Runs a wave as one routine per set: each scales its own copy of the set, creates objects at
 * intervals and finally destroys the wave's object. That destruction also stops the routines of
 * the other sets, so the set that finishes first decides how long the wave lasts.
 */
#include "game/random_spawn_wave.h"

#include "combat/asteroid.h"
#include "engine/core/world.h"

namespace astral {

ASTRAL_DEFINE_RECORD(RandomSpawnSet, ASTRAL_FIELD(number), ASTRAL_FIELD(interval), ASTRAL_FIELD(point),
                     ASTRAL_FIELD(width), ASTRAL_FIELD(objects));

ASTRAL_DEFINE_COMPONENT(RandomSpawnWave, ASTRAL_FIELD(randomSpawnSets));

namespace {
bool is_asteroid_set(const RandomSpawnSet& set) {
    // Only the first template is examined, so a mixed set counts as asteroids or not by its first
    // entry alone.
    const GameObject* first = set.objects.empty() ? nullptr : set.objects.front().get();
    return first && first->get_component<Asteroid>();
}
}  // namespace

void RandomSpawnWave::spawn(float difficulty) {
    for (const RandomSpawnSet& set : randomSpawnSets) start_routine(spawnSet(set, difficulty));
}

void RandomSpawnWave::scaleSet(RandomSpawnSet& set, float difficulty) const {
    if (isBoss || is_asteroid_set(set)) return;
    // Single precision on purpose: 5 x 1.3000001f gives 6.5000005, that is 6 objects.
    set.number = static_cast<int>(difficulty * static_cast<float>(set.number));
    // Dividing the interval by the factor that multiplies the count keeps the set's length about
    // the same: 4 objects every 2 seconds at difficulty 1.25 become 5 every 1.6, still 8 seconds.
    set.interval = set.interval / difficulty;
}

GameObject* RandomSpawnWave::spawnOne(const RandomSpawnSet& set, float difficulty) {
    Random& random = world().random();
    float x = random.range(set.point.x - set.width, set.point.x + set.width);
    int index = random.range(0, static_cast<int>(set.objects.size()));
    // The bounds check covers a set without templates, where no index is valid.
    const GameObject* original =
        index < static_cast<int>(set.objects.size()) ? set.objects[index].get() : nullptr;
    if (!original) return nullptr;
    GameObject& copy =
        world().instantiate(*original, {x, set.point.y, set.point.z}, original->transform().rotation());
    if (Damageable* damageable = copy.get_component<Damageable>()) damageable->SetDifficulty(difficulty);
    return &copy;
}

// The set is taken by value because the routine changes it and goes on using it across waits; the
// configured set stays unscaled.
Routine RandomSpawnWave::spawnSet(RandomSpawnSet set, float difficulty) {
    scaleSet(set, difficulty);
    Ref<GameObject> last;
    for (int i = 0; i < set.number; ++i) {
        // An empty template entry still uses up its turn and its wait, but leaves `last` on the
        // previous object.
        if (GameObject* copy = spawnOne(set, difficulty)) last = *copy;
        co_await wait_seconds(set.interval);
    }
    // A boss wave lasts as long as its last object, the boss.
    if (isBoss) {
        while (last.get()) co_await next_frame();
    }
    world().destroy(object());
}

}  // namespace astral
