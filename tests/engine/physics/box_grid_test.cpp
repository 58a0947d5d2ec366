/*
 * Checks BoxGrid against a brute-force search over seeded random scenes. Each scene builds a
 * shuffled list of boxes, hands it to the grid, and compares the pairs found with those of
 * every_pair, which tests each two boxes directly.
 */
#include "engine/physics/detail/box_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <vector>

namespace astral::detail {
namespace {

using Box = BoxGrid::Box;

// Bounds are inclusive: boxes that only touch, or two of no size at one point, overlap.
bool overlap(const Box& a, const Box& b) {
    for (int i = 0; i < 3; ++i) {
        if (a.max[i] < b.min[i] || b.max[i] < a.min[i]) return false;
    }
    return true;
}

// The layer test must hold both ways. Walking i, then j above it, yields pairs already sorted and
// with the lower index first, which the comparison below relies on.
std::vector<BoxGrid::Pair> every_pair(const std::vector<Box>& boxes) {
    std::vector<BoxGrid::Pair> out;
    for (uint32_t i = 0; i < boxes.size(); ++i) {
        for (uint32_t j = i + 1; j < boxes.size(); ++j) {
            bool layers =
                (boxes[i].pairs_with & boxes[j].layer_bit) && (boxes[j].pairs_with & boxes[i].layer_bit);
            if (layers && overlap(boxes[i], boxes[j])) out.emplace_back(i, j);
        }
    }
    return out;
}

struct Scene {
    const char* label;
    int small, medium, large;
    float spread;         ///< boxes are placed in [-spread, spread] on X and Z
    float small_size;     ///< largest side of a small box; a medium box's is four times that
    bool unpaired_layer;  ///< layer 1 does not pair with itself
};

// Every centre has Y = 0 and every box contains its centre, so boxes always overlap on Y and only
// X and Z decide.
Box random_box(std::mt19937& random, float spread, float size, uint32_t layer, bool unpaired) {
    std::uniform_real_distribution<float> place(-spread, spread), side(0, size);
    float centre[3] = {place(random), 0, place(random)};
    Box box{};
    for (int i = 0; i < 3; ++i) {
        float half = side(random) / 2;
        box.min[i] = centre[i] - half;
        box.max[i] = centre[i] + half;
    }
    box.layer_bit = 1u << layer;
    // ~2u clears bit 1, which is the bit of layer 1 itself (1u << 1 = 2); the layer still pairs
    // with the others.
    box.pairs_with = unpaired && layer == 1 ? ~2u : ~0u;
    return box;
}

const Scene kScenes[] = {
    {"dense small boxes", 3000, 0, 0, 10, 0.4f, false},
    {"small boxes with large ones among them", 2000, 0, 12, 20, 0.4f, false},
    {"small boxes among boxes spanning a few cells", 2000, 150, 0, 10, 0.4f, true},
    {"a layer that does not pair with itself", 2000, 0, 5, 10, 0.6f, true},
    {"boxes of no size at the same few points", 300, 0, 0, 0.5f, 0, false},
    {"boxes beyond the grid's reach", 400, 0, 20, 1e7f, 0.5f, false},
    {"one box", 1, 0, 0, 1, 1, false},
};

TEST(BoxGridTest, FindsExactlyTheOverlappingPairsWhoseLayersPairEachOnce) {
    // The scenes share the grid and the result vector, so anything left from a larger scene would
    // show up in the next.
    BoxGrid grid;
    std::vector<BoxGrid::Pair> found;
    for (const Scene& scene : kScenes) {
        SCOPED_TRACE(scene.label);
        std::mt19937 random(7);
        std::vector<Box> boxes;
        for (int i = 0; i < scene.small; ++i) {
            boxes.push_back(random_box(random, scene.spread, scene.small_size, i % 2, scene.unpaired_layer));
        }
        for (int i = 0; i < scene.medium; ++i) {
            boxes.push_back(
                random_box(random, scene.spread, 4 * scene.small_size, i % 3, scene.unpaired_layer));
        }
        for (int i = 0; i < scene.large; ++i) {
            boxes.push_back(random_box(random, scene.spread, scene.spread, 0, scene.unpaired_layer));
        }
        std::shuffle(boxes.begin(), boxes.end(), random);
        // Rounding gathers the centres: with a spread of 0.5, 0.3 and -0.2 both become 0, and all
        // boxes there pair with each other.
        if (scene.small_size == 0) {  // the boxes fall on a few points
            for (Box& b : boxes) {
                b.min[0] = b.max[0] = std::round(b.min[0]);
                b.min[2] = b.max[2] = std::round(b.min[2]);
            }
        }

        grid.find_pairs(boxes, found);
        // The set sorts the pairs, so the grid may report them in any order, and drops repeats,
        // which the size check then reveals.
        std::set<BoxGrid::Pair> unique(found.begin(), found.end());
        EXPECT_EQ(unique.size(), found.size()) << "a pair was reported twice";
        std::vector<BoxGrid::Pair> expected = every_pair(boxes);
        EXPECT_EQ(std::vector<BoxGrid::Pair>(unique.begin(), unique.end()), expected);
        EXPECT_TRUE(std::all_of(found.begin(), found.end(), [](auto p) { return p.first < p.second; }));
    }
}

}  // namespace
}  // namespace astral::detail
