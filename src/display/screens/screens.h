// The fixed screens: border, intro pages, game screen, game over.
#pragma once

void draw_border(int base);
void show_intro();
// The option lights show BEEP and the new stones; NEXT's light is part of
// the options picture. The panel shows the three figures.
void draw_game_screen(int beep_on, int new_stones_on, int score, int lines, int level);
void show_game_over();
// Reads keys until one is the space character.
void wait_for_space();
