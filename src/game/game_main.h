// The program's flow: games one after another (zantik_main, declared with
// the services), and what each game starts from.
#pragma once

#include "game/game_state.h"

// What every game starts from: an empty well, no stone, level 1, no score
// or lines (none counted towards the next level), NEXT on, BEEP and new
// stones off. Only what lasts the whole run stays: the stone tables, the
// top ten and whether the intro was shown.
void start_new_game(game_state& game);
