// One stone from its entry to its lock, and the speed measurement that
// times its fall.
#pragma once

#include "game/game_state.h"

key_outcome run_stone(game_state& game);
void measure_speed();
