#pragma once
// Combat reaching up into the game's flow: refused. Its own folder and the engine are fine.
#include "game/game_manager.h"
#include "combat/enemy.h"
#include "engine/core/world.h"
