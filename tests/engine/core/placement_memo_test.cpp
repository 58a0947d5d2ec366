#include "engine/core/placement_memo.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "support/test_world.h"

namespace astral {
namespace {

class PlacementMemoTest : public testing::WorldTest {};

// The memo stands in for the transform's own world placement: it must agree to the bit, rotations and
// uneven scales included, for siblings that share an ancestor and for roots.
TEST_F(PlacementMemoTest, AgreesWithTheTransformToTheBit) {
    GameObject& root = world.create_object("Root");
    root.transform().set_local_position({3.25f, -1.5f, 0.75f});
    root.transform().set_local_rotation(Quat::angle_axis(37, {0.3f, 1, 0.2f}));
    root.transform().set_local_scale({1.5f, 0.7f, 2});
    GameObject& panel = world.create_object("Panel", &root);
    panel.transform().set_local_position({-0.4f, 2.2f, 1.1f});
    panel.transform().set_local_rotation(Quat::angle_axis(-71, {1, 0.1f, 0.5f}));
    panel.transform().set_local_scale({0.3f, 1.9f, 1.1f});
    GameObject& first = world.create_object("First", &panel);
    first.transform().set_local_position({7.1f, 0.2f, -3});
    first.transform().set_local_scale({2.5f, 0.5f, 1});
    GameObject& second = world.create_object("Second", &panel);
    second.transform().set_local_position({-0.9f, 4.4f, 0.6f});

    PlacementMemo memo;
    for (const GameObject* object : {&first, &second, &panel, &root, &first}) {
        const PlacementMemo::Spot spot = memo.spot_of(object->transform());
        EXPECT_EQ(spot.position, object->transform().position()) << object->name();
        EXPECT_EQ(spot.scale, object->transform().lossy_scale()) << object->name();
    }
}

}  // namespace
}  // namespace astral
