// The program's flow: games one after another (zantik_main, declared with
// the services), and what each game starts from.
#pragma once

#include "game/game_state.h"

// What every game starts from: an empty well, level 1, no score or lines,
// NEXT on, BEEP and new stones off.
void start_new_game(game_state& game);
