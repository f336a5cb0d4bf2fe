// The score.
#pragma once

#include "game/game_state.h"

// Every point goes through here: the score is a 16-bit number that stops
// at 32767 instead of wrapping to a negative value.
void add_points(game_state& game, int points);
