// The fixed screens: border, intro pages, game screen, game over.
#pragma once

#include "game/game_state.h"

void draw_border(int base);
void show_intro();
void draw_game_screen(const game_state& game);
void show_game_over();
// Reads keys until one is the space character.
void wait_for_space();
