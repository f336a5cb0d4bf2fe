// Full lines. The well holds only occupied or free; the
// colours of locked squares exist only on the screen, so a full row is
// removed by moving the screen block above it down one well row (8 pixels)
// and shifting the well's cells the same way.
#include "game/lines.h"

#include <vector>

#include "display/services.h"
#include "game/score.h"
#include "game/well.h"

namespace {

bool row_is_full(const well_cells& well, int row) {
    int count = 0;
    for (int x = 2; x <= 11; ++x) {
        if (well[x][row] == 1) {
            ++count;
        }
    }
    return count == 10;
}

// Well rows 0 to row - 1 of the playing columns move down by 8 pixels;
// row 0 becomes empty.
void move_screen_down(int row) {
    const int left = cell_left(2);
    const int right = cell_right(11);
    std::vector<uint8_t> buffer(image_size(left, cell_top(0), right, cell_bottom(row - 1)));
    get_image(left, cell_top(0), right, cell_bottom(row - 1), buffer.data());
    put_image(left, cell_top(1), buffer.data());
    set_colour(0);
    draw_rectangle(filled, left, cell_top(0), right, cell_bottom(0));
}

void shift_well_down(well_cells& well, int row) {
    for (int k = row; k >= 1; --k) {
        for (int x = 2; x <= 11; ++x) {
            well[x][k] = well[x][k - 1];
        }
    }
    for (int x = 2; x <= 11; ++x) {
        well[x][0] = 0;
    }
}

}  // namespace

// Bottom up from row 21; a removed row is examined again, since it now
// holds what was above it. Row 0 is never examined.
void clear_full_lines(game_state& game) {
    int row = 21;
    while (row > 0) {
        if (!row_is_full(game.well, row)) {
            --row;
            continue;
        }
        if (game.beep_on == 1) {
            sound_bell();
        }
        add_points(game, 50);
        add_points(game, 4 * game.level);
        if (is_new_stone(game)) {
            add_points(game, 50);
        }
        game.lines = static_cast<int16_t>(game.lines + 1);
        game.level_lines = static_cast<int16_t>(game.level_lines + 1);
        move_screen_down(row);
        shift_well_down(game.well, row);
    }
}
