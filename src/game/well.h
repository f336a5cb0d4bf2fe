// The well and the stones.
#pragma once

#include "game/game_state.h"

void fill_stone_tables(game_state& game);
void reset_well(well_cells& well);
int stone_collides(int x, int y, const stone_matrix& matrix, const well_cells& well);
void rotate_stone(const stone_matrix& matrix, stone_matrix& turned);
void lock_stone(int x, int y, const stone_matrix& matrix, well_cells& well);
void draw_cell(int base, int x, int y);
void draw_stone(int index, int x, int y, const stone_matrix& matrix,
                const std::array<int16_t, stone_count>& colours);
void erase_stone(int x, int y, const stone_matrix& matrix);
// Moves the falling stone one row down and draws it there; false, with the
// stone left where it was, when the row below is blocked.
bool fall_one_row(game_state& game);

// Where the NEXT box shows the coming stone, in well coordinates.
constexpr int next_box_x = 16;
constexpr int next_box_y = 12;
