// One stone from its entry to its lock.
#pragma once

#include "game/game_state.h"

key_outcome run_stone(game_state& game);
