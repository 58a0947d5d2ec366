#pragma once
// Vector comparison within a tolerance, axis by axis.

#include <gtest/gtest.h>

#include "engine/math/vec.h"

namespace astral::testing {

inline void expect_near(Vec3 actual, Vec3 expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace astral::testing
