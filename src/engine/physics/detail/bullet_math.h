/*
 * Copies components straight across between the two sets of types, with no change of scale or
 * axes; only vectors are converted back.
 */
#pragma once
// Conversions between the engine's maths types and Bullet's.

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

#include "engine/math/quat.h"
#include "engine/math/vec.h"

namespace astral::detail {

inline btVector3 to_bt(Vec3 v) { return {v.x, v.y, v.z}; }
// Bullet's constructor takes the scalar part w last.
inline btQuaternion to_bt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline btTransform to_bt(Quat rotation, Vec3 position) {
    return btTransform(to_bt(rotation), to_bt(position));
}
inline Vec3 from_bt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

}  // namespace astral::detail
