// Points and levels after every lock.
#pragma once

#include "game/game_state.h"

// The landing points, the full lines, the level rule and the new figures.
void finish_stone(game_state& game);
