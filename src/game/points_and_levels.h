// Points and levels after every lock.
#pragma once

#include "game/game_state.h"

// One level up: the fall step one speed count shorter, and ten lines fewer
// counted towards the next level (below zero after the "+" command's skip).
// Ten full lines and the "+" command both go up by it.
void raise_level(game_state& game);
// The landing points, the full lines, the level rule and the new figures.
void finish_stone(game_state& game);
