#include "engine/core/serial_index.h"

#include <gtest/gtest.h>

#include <vector>

namespace astral {
namespace {

/// Stand-ins for objects: only their addresses are kept.
GameObject* fake(size_t i) {
    static char objects[200];
    return reinterpret_cast<GameObject*>(&objects[i]);
}

std::vector<GameObject*> walk(const SerialIndex& index) {
    std::vector<GameObject*> out;
    for (GameObject* object : index) out.push_back(object);
    return out;
}

TEST(SerialIndex, WalksOldestFirstThroughRemovalsReplacementsAndLateArrivals) {
    SerialIndex index;
    for (size_t i = 1; i <= 100; ++i) index.insert(i * 10, fake(i));
    for (size_t i = 1; i <= 100; ++i)
        if (i % 3 != 0) index.erase(i * 10);  // enough gaps to be closed on the way
    index.erase(30);
    index.erase(30);              // twice is harmless
    index.erase(12345);           // never there
    index.insert(60, fake(150));  // the same serial replaced
    index.insert(35, fake(151));  // an older serial comes back (a retagged object)
    index.insert(40, fake(152));  // into a gap
    index.insert(2000, fake(153));

    std::vector<GameObject*> expected = {fake(151), fake(152), fake(150)};
    for (size_t i = 9; i <= 100; i += 3) expected.push_back(fake(i));
    expected.push_back(fake(153));
    EXPECT_EQ(walk(index), expected);
    EXPECT_EQ(index.size(), expected.size());

    for (size_t serial : {35, 40, 60, 2000}) index.erase(serial);
    for (size_t i = 9; i <= 100; i += 3) index.erase(i * 10);
    EXPECT_TRUE(index.empty());
    EXPECT_TRUE(walk(index).empty());
}

}  // namespace
}  // namespace astral
