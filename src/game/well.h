// The well and the stones.
#pragma once

#include "game/game_state.h"

void fill_stone_tables(game_state& game);
void reset_well(well_cells& well);
int stone_collides(int x, int y, const stone_matrix& matrix, const well_cells& well);
void rotate_stone(const stone_matrix& matrix, stone_matrix& turned);
void lock_stone(int x, int y, const stone_matrix& matrix, well_cells& well);
// Well cell (x, y) covers the 10 x 8 pixels from (cell_left(x), cell_top(y))
// to (cell_right(x), cell_bottom(y)).
constexpr int cell_left(int x) {
    return 10 * x + 72;
}
constexpr int cell_right(int x) {
    return cell_left(x) + 9;
}
constexpr int cell_top(int y) {
    return 8 * y + 12;
}
constexpr int cell_bottom(int y) {
    return cell_top(y) + 7;
}

void draw_cell(int base, int x, int y);
void draw_stone(int index, int x, int y, const stone_matrix& matrix,
                const std::array<int16_t, stone_count>& colours);
void erase_stone(int x, int y, const stone_matrix& matrix);
// The falling stone where it stands.
void draw_falling_stone(const game_state& game);
// Moves the falling stone one row down and draws it there; false, with the
// stone left where it was, when the row below is blocked.
bool fall_one_row(game_state& game);

// Where the NEXT box shows the coming stone, in well coordinates.
constexpr int next_box_x = 16;
constexpr int next_box_y = 12;
