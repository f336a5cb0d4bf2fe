// One stone from its entry to its lock, and the speed measurement that
// times its fall.
#pragma once

#include "game/game_state.h"

key_outcome run_stone(game_state& game);
// Moves the falling stone one row down and draws it there; false, with the
// stone left where it was, when the row below is blocked.
bool fall_one_row(game_state& game);
void measure_speed();
