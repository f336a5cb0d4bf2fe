// The score panel's figures.
#pragma once

// Score, lines and level in their cells on the panel.
void draw_panel_figures(int score, int lines, int level);
// The level figure alone, on its shaded background.
void draw_level_figure(int level);
