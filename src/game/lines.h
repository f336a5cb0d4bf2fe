// Full lines: found bottom up, rung, scored and removed.
#pragma once

#include "game/game_state.h"

void clear_full_lines(game_state& game);
