// Recolouring: repaint exactly the pixels of one marker colour inside a
// box or a band of rows, with one colour or a ramp of one colour per row.
#pragma once

void recolour_box(int x1, int y1, int x2, int y2, int from, int to);
void recolour_rows(int x1, int x2, int y0, int n, int step, int from, int base, int inc);
// Switches option light slot (1 new stones, 2 NEXT, 3 BEEP) on for +1 and
// off for -1.
void show_option(int state, int slot);
// Writes text at (column, row) in the marker colour 22 and shades its
// letters from base + 6 at the bottom pixel row to base + 20 at the top.
void draw_label(int column, int row, int base, const char* text);
