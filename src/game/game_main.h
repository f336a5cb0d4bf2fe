// The game's entry routine: plays games until End or "X", and returns after
// the text display has been set again. A back end's main calls it on the
// game's thread.
#pragma once

#include "game/game_state.h"

void zantik_main();
// What every game starts from: an empty well, level 1, no score or lines,
// NEXT on, BEEP and new stones off.
void start_new_game(game_state& game);
