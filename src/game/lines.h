// Lines, points and levels after every lock, and the score panel figures.
#pragma once

#include "game/game_state.h"

void finish_stone(game_state& game);
void clear_full_lines(game_state& game);
void draw_panel_figures(int score, int lines, int level);
// The level figure alone, on its shaded background.
void draw_level_figure(int level);
// Every point goes through here: the score is a 16-bit number that stops
// at 32767 instead of wrapping to a negative value.
void add_points(game_state& game, int points);
