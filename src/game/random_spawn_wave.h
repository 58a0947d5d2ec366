#pragma once
// The one kind of wave: sets of enemies or asteroids created at intervals along a line across the top of the
// play field. All sets run side by side on the wave's own component, so the wave ends (and cuts the others
// short) when its first set is done.

#include <vector>

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/type_info.h"
#include "engine/math/vec.h"
#include "game/wave.h"

namespace astral {

class GameObject;

/// One set of objects created at intervals; each copy is scaled by the wave's difficulty.
struct RandomSpawnSet {
    ASTRAL_RECORD(RandomSpawnSet)
    /// How many objects, before scaling.
    int number = 0;
    /// Wait after each created object, before scaling.
    float interval = 0;
    /// Centre of the creation line.
    Vec3 point;
    /// Half-width of the creation line along X.
    float width = 0;
    /// Templates to choose from; the first decides whether this is an asteroid set.
    std::vector<Ref<GameObject>> objects;
};

class RandomSpawnWave : public Wave {
    ASTRAL_COMPONENT(RandomSpawnWave, Wave)
public:
    std::vector<RandomSpawnSet> randomSpawnSets;

    /// Starts every set, each on its own copy of the set.
    void spawn(float difficulty) override;

private:
    Routine spawnSet(RandomSpawnSet set, float difficulty);
    /// More and faster objects at higher difficulty; asteroid sets and boss waves keep their numbers.
    void scaleSet(RandomSpawnSet& set, float difficulty) const;
    /// A copy of one of the set's templates, chosen at random, on the set's line; nullptr for an empty entry.
    GameObject* spawnOne(const RandomSpawnSet& set, float difficulty);
};

}  // namespace astral
