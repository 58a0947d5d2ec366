#pragma once
// The game's flow may include every layer below it.
#include "combat/shot.h"
#include "engine/core/world.h"
