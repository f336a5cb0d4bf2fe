// The player's commands during a fall step.
#pragma once

#include "game/game_state.h"

// Acts on the byte in game.last_key.
key_outcome handle_key(game_state& game);
