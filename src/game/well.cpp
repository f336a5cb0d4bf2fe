// The well, the fourteen stones and drawing them. A well cell (X, Y) is
// the 10 x 8 pixel rectangle from (10X + 72, 8Y + 12) to (10X + 81, 8Y + 19).
#include "game/well.h"

#include "display/services.h"

namespace {

// Rows top first, one string per row, '#' a square.
struct stone_picture {
    // Each string must be at least four characters long, as fill_stone_tables reads columns 0 to 3
    // of every row.
    const char* rows[4];
    // draw_cell adds 6 to 15 to this, so base 41 paints with colours 47, 50, 53 and 56.
    int16_t base_colour;
};

// A stone's position here is its index in stone_shapes and stone_colours too, so reordering the
// rows renumbers the stones.
constexpr stone_picture stone_table[stone_count] = {
    {{"....", "##..", ".##.", "...."}, 41},   // 0
    {{"....", ".##.", "##..", "...."}, 188},  // 1
    {{"....", "###.", "#...", "...."}, 104},  // 2
    {{"....", "#...", "###.", "...."}, 167},  // 3
    {{"....", "####", "....", "...."}, 62},   // 4 straight
    {{"....", ".##.", ".##.", "...."}, 125},  // 5 block
    {{"....", ".#..", "###.", "...."}, 83},   // 6
    {{".#..", "###.", ".#..", "...."}, 20},   // 7 cross, first new stone
    {{"....", ".###", ".##.", "...."}, 209},  // 8
    {{"....", ".##.", ".###", "...."}, 41},   // 9
    {{"....", "..#.", "####", "...."}, 188},  // 10
    {{"....", ".#..", "####", "...."}, 146},  // 11
    {{"....", "#...", "####", "...."}, 83},   // 12
    {{"....", "#.#.", "###.", "...."}, 104},  // 13
};

}  // namespace

void fill_stone_tables(game_state& game) {
    for (int s = 0; s < stone_count; ++s) {
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                game.stone_shapes[s][r][c] = stone_table[s].rows[r][c] == '#' ? 1 : 0;
            }
        }
        game.stone_colours[s] = stone_table[s].base_colour;
    }
}

// The walls and floor are stored as occupied cells, so stone_collides needs no special case for
// them. Free play is left in columns 2 to 11 and rows 0 to 21.
void reset_well(well_cells& well) {
    for (auto& column : well) {
        column.fill(0);
    }
    for (int x = 0; x < well_columns; ++x) {
        well[x][22] = 1;
    }
    for (int y = 0; y < 22; ++y) {
        well[0][y] = well[1][y] = well[12][y] = well[13][y] = 1;
    }
}

// A cell outside the grid counts as occupied.
int stone_collides(int x, int y, const stone_matrix& matrix, const well_cells& well) {
    int result = 0;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // Empty squares are never tested, so the matrix may overhang a wall: the block (stone
            // 5) fits at x = 1, where its squares take columns 2 and 3 and its empty column 0 lies
            // over wall column 1.
            if (matrix[r][c] != 1) {
                continue;
            }
            const int wx = x + c;
            const int wy = y + r;
            // The range tests must stay ahead of the well lookup: the || stops at the first true
            // one, so the grid is never indexed outside.
            if (wx < 0 || wx >= well_columns || wy < 0 || wy >= well_rows || well[wx][wy] == 1) {
                result = 1;
            }
        }
    }
    return result;
}

void rotate_stone(const stone_matrix& matrix, stone_matrix& turned) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // A quarter turn clockwise: the straight stone's row 1 becomes column 2, as
            // matrix[1][0] lands in turned[0][2]. The two matrices must be different objects, or
            // squares would be overwritten before they are read.
            turned[r][c] = matrix[3 - c][r];
        }
    }
}

// There is no range check here, so the position must be one that stone_collides accepts.
void lock_stone(int x, int y, const stone_matrix& matrix, well_cells& well) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            if (matrix[r][c] == 1) {
                well[x + c][y + r] = 1;
            }
        }
    }
}

// Four nested rings, base + 6 outermost to base + 15 innermost.
void draw_cell(int base, int x, int y) {
    for (int i = 0; i < 4; ++i) {
        set_colour(base + 6 + 3 * i);
        // Each ring is one pixel further in, so the last, at i = 3, is 4 x 2 pixels and leaves no
        // gap in the 10 x 8 cell.
        draw_rectangle(outline, cell_left(x) + i, cell_top(y) + i, cell_right(x) - i,
                       cell_bottom(y) - i);
    }
}

// The index picks only the colour and the matrix gives the shape, so a turned stone keeps its
// colour. The well is not consulted, which lets the NEXT box use positions beyond its columns.
void draw_stone(int index, int x, int y, const stone_matrix& matrix,
                const std::array<int16_t, stone_count>& colours) {
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            if (matrix[r][c] == 1) {
                draw_cell(colours[index], x + c, y + r);
            }
        }
    }
}

void draw_falling_stone(const game_state& game) {
    draw_stone(game.current_index, game.stone_x, game.stone_y, game.current_matrix,
               game.stone_colours);
}

void erase_stone(int x, int y, const stone_matrix& matrix) {
    set_colour(0);
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            // Only the stone's own squares are cleared, so locked neighbours inside its 4 x 4 box
            // stay on screen.
            if (matrix[r][c] == 1) {
                draw_rectangle(filled, cell_left(x + c), cell_top(y + r), cell_right(x + c),
                               cell_bottom(y + r));
            }
        }
    }
}

bool fall_one_row(game_state& game) {
    game.stone_y = static_cast<int16_t>(game.stone_y + 1);
    if (stone_collides(game.stone_x, game.stone_y, game.current_matrix, game.well) == 1) {
        // Undoing the step matters to run_stone, which locks the stone at stone_y right after a
        // false.
        game.stone_y = static_cast<int16_t>(game.stone_y - 1);
        return false;
    }
    // Erase the old row before drawing: the two positions can overlap, and erasing afterwards
    // would cut holes in the new picture.
    erase_stone(game.stone_x, game.stone_y - 1, game.current_matrix);
    draw_falling_stone(game);
    return true;
}
