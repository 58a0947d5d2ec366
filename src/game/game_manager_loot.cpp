/*
 * Turns an amount of experience, a weighted table of healing crystals or a list of supplies into
 * pickups scattered around a point. The three drop methods differ in how they choose a template,
 * and each chosen one goes through `place_in_disc`, which creates the copy. Empty lists and empty
 * entries are tolerated and lead to no drop.
 */
#include "game/game_manager.h"

#include "engine/core/world.h"
#include "player/powerup.h"

namespace astral {

namespace {
/// A copy of `original` at a point drawn uniformly in the disc of `radius` around `center` on its horizontal
/// plane, with the template's own rotation.
void place_in_disc(World& world, const GameObject& original, Vec3 center, float radius) {
    Vec2 point = world.random().inside_unit_circle();
    // The second coordinate of the drawn point becomes world Z, so the copy keeps the height of
    // `center`.
    Vec3 position = center + Vec3{point.x * radius, 0, point.y * radius};
    world.instantiate(original, position, original.transform().rotation());
}
}  // namespace

void GameManager::dropExperience(Vec3 center, float radius, int exp) {
    if (expCrystals.empty() || !expCrystals.front()) return;
    const int smallest = expCrystals.front()->experience;
    if (smallest < 1) {
        // Crystals worth nothing would never use the amount up.
        world().log().error("The smallest experience crystal must be worth at least 1.");
        return;
    }
    // Pays the amount out crystal by crystal. With crystals worth 1, 5 and 10 and an amount of 12,
    // any of the three may come first; after a 5, the remaining 7 allows only the first two. A
    // remainder below the smallest crystal is not dropped.
    while (exp >= smallest) {
        int largestFitting = 0;
        for (size_t i = 0; i < expCrystals.size(); ++i) {
            // Keeps the last index that fits, and the draw below covers everything up to it, so
            // `expCrystals` must be sorted by rising experience.
            if (expCrystals[i] && expCrystals[i]->experience <= exp) largestFitting = static_cast<int>(i);
        }
        const ExpCrystal* crystal = expCrystals[static_cast<size_t>(world().random().range(0, largestFitting + 1))].get();
        if (!crystal) continue;
        place_in_disc(world(), crystal->object(), center, radius);
        exp -= crystal->experience;
    }
}

void GameManager::dropHealing(Vec3 center, float radius) {
    std::vector<int> weights;
    weights.reserve(healCrystals.size());
    // An empty entry weighs 0 and so cannot be drawn, which is why the chosen entry is
    // dereferenced below without a check.
    for (const Ref<HealCrystal>& crystal : healCrystals) weights.push_back(crystal ? crystal->lootWeight : 0);
    int index = getIndexOfNonUniformRandom(weights);
    if (index == -1) return;
    place_in_disc(world(), healCrystals[static_cast<size_t>(index)]->object(), center, radius);
}

void GameManager::dropRandomSupply(Vec3 center, float radius) {
    if (objSupplies.empty()) return;
    int index = world().random().range(0, static_cast<int>(objSupplies.size()));
    if (const GameObject* supply = objSupplies[static_cast<size_t>(index)].get()) {
        place_in_disc(world(), *supply, center, radius);
    }
}

int GameManager::getIndexOfNonUniformRandom(const std::vector<int>& weights) {
    int sum = 0;
    for (int weight : weights) sum += weight;
    // Weights 1 and 3 give a draw from 1 to 4: 1 selects index 0, and 2 to 4 select index 1.
    // Starting at 1 keeps a leading zero weight from being selected.
    int draw = world().random().range(1, sum + 1);
    int total = 0;
    for (size_t i = 0; i < weights.size(); ++i) {
        total += weights[i];
        if (total >= draw) return static_cast<int>(i);
    }
    world().log().error("There is something wrong with the weights.");
    return -1;
}

}  // namespace astral
