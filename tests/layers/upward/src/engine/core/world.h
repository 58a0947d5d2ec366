#pragma once
// The engine's core reaching into one of the engine's systems: refused.
#include "engine/math/vec.h"
#include "engine/physics/physics_world.h"
