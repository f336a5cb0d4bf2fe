// The well and the stones: the new well, collisions with walls, floor and
// locked squares, turns, locking, and the squares drawn on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "display/services.h"
#include "game/commands.h"
#include "game/well.h"
#include "stone_model.h"
#include "test_support.h"

namespace {

// Sets up only the stone tables and the well. The machine is not started here, so a test that
// draws must call start_scratch_machine itself.
game_state new_game() {
    game_state game;
    fill_stone_tables(game);
    reset_well(game.well);
    return game;
}

// Expects four strings of at least four characters each, since they are indexed without a check.
// '#' becomes 1 and any other character 0.
stone_matrix matrix_of(const std::vector<std::string>& rows) {
    stone_matrix m{};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            m[r][c] = rows[r][c] == '#' ? 1 : 0;
        }
    }
    return m;
}

// Turns a matrix into one line of text, such as "..../.##./.##./...." for the block, so that a
// failed comparison prints both shapes and a std::set can hold them. Only the value 1 counts as a
// square.
std::string describe(const stone_matrix& m) {
    std::string text;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            text += m[r][c] == 1 ? '#' : '.';
        }
        text += r < 3 ? "/" : "";
    }
    return text;
}

// The turn is written into a separate matrix, so callers can write m = turned_once(m) without the
// source changing while it is still being read.
stone_matrix turned_once(const stone_matrix& m) {
    stone_matrix t{};
    rotate_stone(m, t);
    return t;
}

// The squares' smallest and largest matrix column and row.
struct extent {
    // The start values lie outside the matrix range 0 to 3, so the first square found replaces all
    // four. Without any square, left stays 4 and right stays -1.
    int left = 4, right = -1, top = 4, bottom = -1;
};

// For the straight stone as stored, "..../####/..../...." with the dots and squares of row 1 only,
// this gives left 0, right 3, top 1 and bottom 1.
extent extent_of(const stone_matrix& m) {
    extent e;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            if (m[r][c] == 1) {
                e.left = std::min(e.left, c);
                e.right = std::max(e.right, c);
                e.top = std::min(e.top, r);
                e.bottom = std::max(e.bottom, r);
            }
        }
    }
    return e;
}

// The screen with the given cells drawn as squares of their base colour on
// black, everything else 0.
std::vector<uint8_t> expected_squares(
    const std::vector<std::pair<std::pair<int, int>, int>>& cells) {
    // Each entry of cells is ((column, row), base colour). The squares are painted into a plain
    // buffer with paint_square, not draw_cell, and the tests compare that buffer with the real
    // screen.
    std::vector<uint8_t> pixels(320 * 200, 0);
    for (const auto& cell : cells) {
        paint_square(pixels, cell.first.first, cell.first.second, cell.second);
    }
    return pixels;
}

}  // namespace

TEST(well, reset_occupies_exactly_the_walls_and_the_floor) {
    game_state game;
    // Starting from a fully occupied well makes the test fail if the reset only sets the walls and
    // leaves old squares standing inside.
    for (auto& column : game.well) {
        column.fill(1);
    }
    reset_well(game.well);
    int occupied = 0;
    for (int x = 0; x < well_columns; ++x) {
        for (int y = 0; y < well_rows; ++y) {
            const bool wall = x <= 1 || x >= 12 || y == 22;
            EXPECT_EQ(game.well[x][y], wall ? 1 : 0) << "cell (" << x << ", " << y << ")";
            occupied += game.well[x][y];
        }
    }
    // Four wall columns of 23 rows give 92 cells, and the floor adds the 10 cells of row 22
    // between them. Adding up the cell values counts occupied cells because each is 0 or 1.
    EXPECT_EQ(occupied, 102);
    const std::pair<int, int> walls[] = {{0, 0}, {1, 21}, {12, 5}, {13, 22}, {7, 22}};
    for (const auto& cell : walls) {
        EXPECT_EQ(game.well[cell.first][cell.second], 1);
    }
    const std::pair<int, int> free_cells[] = {{2, 0}, {11, 21}, {6, 10}};
    for (const auto& cell : free_cells) {
        EXPECT_EQ(game.well[cell.first][cell.second], 0);
    }
}

TEST(well, no_stone_collides_at_the_spawn_position_of_a_new_well) {
    const game_state game = new_game();
    for (int s = 0; s < stone_count; ++s) {
        EXPECT_EQ(stone_collides(5, 0, game.stone_shapes[s], game.well), 0) << "stone " << s;
    }
}

TEST(well, stones_have_their_squares_and_colours) {
    const game_state game = new_game();
    for (int s = 0; s < stone_count; ++s) {
        const auto& rows = known_stones[s].rows;
        EXPECT_EQ(describe(game.stone_shapes[s]),
                  describe(matrix_of({rows[0], rows[1], rows[2], rows[3]})))
            << "stone " << s;
        EXPECT_EQ(game.stone_colours[s], known_stones[s].base) << "stone " << s;
    }
}

TEST(well, a_matrix_without_squares_never_collides_and_draws_nothing) {
    start_scratch_machine();
    game_state game = new_game();
    // With every cell occupied, and positions such as (40, 40) that lie wholly outside the well, a
    // result of 0 shows that only squares are tested, never the 4 x 4 box itself.
    for (auto& column : game.well) {
        column.fill(1);
    }
    const stone_matrix empty{};
    for (const auto& position :
         std::vector<std::pair<int, int>>{{0, 0}, {5, 0}, {-4, -4}, {12, 21}, {40, 40}}) {
        EXPECT_EQ(stone_collides(position.first, position.second, empty, game.well), 0);
    }
    draw_stone(4, 5, 5, empty, game.stone_colours);
    EXPECT_EQ(screen_pixels(), std::vector<uint8_t>(320 * 200, 0));
    // The screen is filled with colour 9 first because erasing on black would leave no trace. Here
    // even one wrongly cleared pixel shows.
    set_colour(9);
    draw_rectangle(filled, 0, 0, 319, 199);
    erase_stone(5, 5, empty);
    EXPECT_EQ(screen_pixels(), std::vector<uint8_t>(320 * 200, 9));
}

// Every stone in every turn, pushed against the left wall, the right wall
// and the floor: free where it touches, colliding one cell further.
TEST(well, walls_and_floor_stop_every_stone_in_every_turn) {
    const game_state game = new_game();
    for (int s = 0; s < stone_count; ++s) {
        stone_matrix m = game.stone_shapes[s];
        // The matrix is turned in the loop's step, so turn 0 tests the stone as stored and each
        // later pass tests the previous matrix turned once more.
        for (int turn = 0; turn < 4; ++turn, m = turned_once(m)) {
            const extent e = extent_of(m);
            const std::string what = "stone " + std::to_string(s) + " turn " + std::to_string(turn);
            // Puts the leftmost square in column 2, the first free one. The position itself may go
            // below 0: the straight stone standing in matrix column 2 gives left_x 0, and one cell
            // further is -1 with its squares in wall column 1.
            const int left_x = 2 - e.left;
            EXPECT_EQ(stone_collides(left_x, 5, m, game.well), 0) << what;
            EXPECT_EQ(stone_collides(left_x - 1, 5, m, game.well), 1) << what;
            // Column 11 is the last free one, so a stone reaching matrix column 3 stops at x 8.
            // Both side checks use y 5, where the matrix covers rows 5 to 8 and the floor cannot
            // cause the collision.
            const int right_x = 11 - e.right;
            EXPECT_EQ(stone_collides(right_x, 5, m, game.well), 0) << what;
            EXPECT_EQ(stone_collides(right_x + 1, 5, m, game.well), 1) << what;
            // Row 21 is the last above the floor. The lying straight stone has bottom 1 and so
            // rests at y 20. At x 5 the matrix covers columns 5 to 8, clear of both walls.
            const int floor_y = 21 - e.bottom;
            EXPECT_EQ(stone_collides(5, floor_y, m, game.well), 0) << what;
            EXPECT_EQ(stone_collides(5, floor_y + 1, m, game.well), 1) << what;
        }
    }
}

TEST(well, a_single_locked_square_under_one_square_is_a_collision) {
    game_state game = new_game();
    const stone_matrix cross =
        game.stone_shapes[7];  // squares (6,5) (5,6) (6,6) (7,6) (6,7) at (5, 5)
    const std::pair<int, int> cells[] = {{6, 5}, {5, 6}, {6, 6}, {7, 6}, {6, 7}};
    for (const auto& cell : cells) {
        // A fresh copy for each cell keeps exactly one locked square in the well, so a collision
        // can only come from that cell.
        game_state g = game;
        g.well[cell.first][cell.second] = 1;
        EXPECT_EQ(stone_collides(5, 5, cross, g.well), 1) << cell.first << "," << cell.second;
    }
    // Cells inside the 4 x 4 box but under no square do not count.
    const std::pair<int, int> beside[] = {{5, 5}, {7, 5}, {8, 6}, {5, 7}, {7, 7}, {8, 8}};
    // These cells catch a test of the whole box: (8, 6), for example, is matrix row 1, column 3,
    // which is empty in the cross.
    for (const auto& cell : beside) {
        game_state g = game;
        g.well[cell.first][cell.second] = 1;
        EXPECT_EQ(stone_collides(5, 5, cross, g.well), 0) << cell.first << "," << cell.second;
    }
}

TEST(well, four_turns_give_back_every_stone_through_four_different_matrices) {
    const game_state game = new_game();
    for (int s = 0; s < stone_count; ++s) {
        const stone_matrix start = game.stone_shapes[s];
        std::set<std::string> seen;
        stone_matrix m = start;
        for (int turn = 0; turn < 4; ++turn) {
            seen.insert(describe(m));
            m = turned_once(m);
        }
        EXPECT_EQ(describe(m), describe(start)) << "stone " << s;
        // Only the block, stone 5, looks the same after a turn. The others give four matrices even
        // where the shape repeats, because the turn also moves it within the 4 x 4 box: the
        // straight stone lies first in row 1, then in row 2.
        EXPECT_EQ(seen.size(), s == 5 ? 1u : 4u) << "stone " << s;
    }
}

TEST(well, turn_leaves_its_source_and_maps_the_block_onto_itself) {
    const game_state game = new_game();
    const stone_matrix block = game.stone_shapes[5];
    stone_matrix turned{};
    // The target starts with 7 in every cell. A square that the turn failed to write would keep
    // the 7, which describe shows as '.', and the comparison would fail.
    for (auto& row : turned) {
        row.fill(7);
    }
    rotate_stone(block, turned);
    EXPECT_EQ(describe(turned), describe(block));
    EXPECT_EQ(describe(block), "..../.##./.##./....");
}

TEST(well, the_straight_stone_turns_through_row_1_column_2_row_2_column_1) {
    const game_state game = new_game();
    const std::vector<std::vector<std::string>> positions = {
        {"....", "####", "....", "...."},
        {"..#.", "..#.", "..#.", "..#."},
        {"....", "....", "####", "...."},
        {".#..", ".#..", ".#..", ".#.."},
    };
    // The turn takes row r, column c to row c, column 3 - r. Row 1 therefore becomes column 2,
    // column 2 becomes row 2, row 2 becomes column 1, and the fourth turn leads back to row 1.
    stone_matrix m = game.stone_shapes[4];
    for (const auto& rows : positions) {
        EXPECT_EQ(describe(m), describe(matrix_of(rows)));
        m = turned_once(m);
    }
    EXPECT_EQ(describe(m), describe(game.stone_shapes[4]));
}

TEST(well, the_cross_moves_right_down_left_up) {
    const game_state game = new_game();
    // Centre of the cross in the matrix after 0, 1, 2, 3 and 4 turns.
    const std::pair<int, int> centres[] = {{1, 1}, {1, 2}, {2, 2}, {2, 1}, {1, 1}};
    // The centres are given as (row, column), the reverse of the (column, row) pairs used for well
    // cells in the other tests.
    stone_matrix m = game.stone_shapes[7];
    for (const auto& centre : centres) {
        stone_matrix cross{};
        const int r = centre.first;
        const int c = centre.second;
        // The centre's row and column are always 1 or 2, so the four arms stay inside the matrix.
        cross[r][c] = cross[r - 1][c] = cross[r + 1][c] = cross[r][c - 1] = cross[r][c + 1] = 1;
        EXPECT_EQ(describe(m), describe(cross)) << "centre " << r << "," << c;
        m = turned_once(m);
    }
}

// The straight stone lying in the bottom row asks, turned, for a cell
// below the floor; the floor cell it also meets refuses the turn.
TEST(well, the_straight_stone_cannot_turn_on_the_bottom_row) {
    start_scratch_machine();
    game_state game = new_game();
    // handle_key is called here without run_stone, so the stone's index, matrix and position have
    // to be set by hand and must agree with each other.
    game.current_index = 4;
    game.current_matrix = game.stone_shapes[4];
    game.stone_x = 5;
    game.stone_y = 20;
    EXPECT_EQ(stone_collides(5, 20, game.current_matrix, game.well), 0);
    // Turned, the squares stand in matrix column 2, which is well column 7, rows 20 to 23. Row 22
    // is the floor and row 23 is outside the well.
    EXPECT_EQ(stone_collides(5, 20, turned_once(game.current_matrix), game.well), 1);

    // The stone is drawn before the keys are handled so that a refused turn which still erased or
    // redrew it differently would change the screen.
    draw_stone(4, 5, 20, game.current_matrix, game.stone_colours);
    const auto before = screen_pixels();
    for (const uint8_t key : {uint8_t{' '}, uint8_t{13}, uint8_t{'5'}}) {
        game.last_key = key;
        EXPECT_EQ(handle_key(game), key_outcome::go_on);
        EXPECT_EQ(describe(game.current_matrix), describe(game.stone_shapes[4]));
        EXPECT_EQ(game.stone_x, 5);
        EXPECT_EQ(game.stone_y, 20);
        EXPECT_EQ(first_difference(screen_pixels(), before), "");
    }
    // Two rows higher the turned stone stands on the floor: the turn is made.
    EXPECT_EQ(stone_collides(5, 18, turned_once(game.current_matrix), game.well), 0);
    // At y 18 the turned stone fills rows 18 to 21 of column 7, ending just above the floor in row
    // 22.
    game.stone_y = 18;
    game.last_key = '5';
    EXPECT_EQ(handle_key(game), key_outcome::go_on);
    EXPECT_EQ(describe(game.current_matrix), describe(turned_once(game.stone_shapes[4])));
    EXPECT_EQ(game.stone_y, 18);
}

TEST(well, lock_marks_exactly_the_squares) {
    game_state game = new_game();
    // The copy supplies the wanted value for every cell under no square, so the walls and the
    // floor are checked for change as well.
    const well_cells before = game.well;
    lock_stone(3, 10, game.stone_shapes[13], game.well);  // squares ".... #.#. ###."
    const std::set<std::pair<int, int>> squares = {{3, 11}, {5, 11}, {3, 12}, {4, 12}, {5, 12}};
    for (int x = 0; x < well_columns; ++x) {
        for (int y = 0; y < well_rows; ++y) {
            const int wanted = squares.count({x, y}) ? 1 : before[x][y];
            EXPECT_EQ(game.well[x][y], wanted) << "cell (" << x << ", " << y << ")";
        }
    }
}

TEST(well, draw_cell_paints_four_rings_pixel_exact) {
    // The cells are two opposite corners of the playing area, one in its middle, and (16, 12),
    // which lies outside the well where the NEXT box draws.
    const std::pair<int, int> cells[] = {{2, 0}, {11, 21}, {7, 9}, {16, 12}};
    for (const auto& cell : cells) {
        start_scratch_machine();
        draw_cell(41, cell.first, cell.second);
        const auto wanted = expected_squares({{cell, 41}});
        EXPECT_EQ(first_difference(screen_pixels(), wanted), "")
            << "cell (" << cell.first << ", " << cell.second << ")";
    }
    // The rings of one square: outer edge 47, then 50, 53, and a solid 4 x 2 core of 56.
    start_scratch_machine();
    draw_cell(41, 2, 0);
    // A square is 10 pixels wide and 8 high, with its corner at (10 * column + 72, 8 * row + 12).
    // Cell (2, 0) thus spans (92, 12) to (101, 19), and three one-pixel rings leave the 4 x 2
    // core.
    EXPECT_EQ(get_pixel(92, 12), 47);
    EXPECT_EQ(get_pixel(101, 19), 47);
    EXPECT_EQ(get_pixel(93, 13), 50);
    EXPECT_EQ(get_pixel(94, 14), 53);
    for (int x = 95; x <= 98; ++x) {
        EXPECT_EQ(get_pixel(x, 15), 56);
        EXPECT_EQ(get_pixel(x, 16), 56);
    }
}

TEST(well, draw_stone_paints_only_its_squares_and_erase_clears_only_them) {
    start_scratch_machine();
    game_state game = new_game();
    draw_stone(7, 5, 0, game.stone_shapes[7], game.stone_colours);
    const auto cross =
        expected_squares({{{6, 0}, 20}, {{5, 1}, 20}, {{6, 1}, 20}, {{7, 1}, 20}, {{6, 2}, 20}});
    EXPECT_EQ(first_difference(screen_pixels(), cross), "");

    // Erasing leaves neighbouring squares, even inside the stone's 4 x 4 box.
    draw_cell(125, 5, 0);
    // Cells (5, 0) and (7, 2) are corners of the cross's shape where it has no square, so erasing
    // the whole box would remove them.
    draw_cell(125, 7, 2);
    erase_stone(5, 0, game.stone_shapes[7]);
    const auto left = expected_squares({{{5, 0}, 125}, {{7, 2}, 125}});
    EXPECT_EQ(first_difference(screen_pixels(), left), "");
}

TEST(well, the_next_box_stone_stays_inside_the_area_cleared_after_a_lock) {
    game_state game = new_game();
    for (int s = 0; s < stone_count; ++s) {
        // Each stone gets a fresh screen, so any pixel that is not 0 belongs to the stone being
        // tested.
        start_scratch_machine();
        draw_stone(s, next_box_x, next_box_y, game.stone_shapes[s], game.stone_colours);
        const auto pixels = screen_pixels();
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 320; ++x) {
                if (pixels[y * 320 + x] != 0) {
                    ASSERT_TRUE(x >= 230 && x <= 280 && y >= 107 && y <= 138)
                        << "stone " << s << " pixel (" << x << ", " << y << ")";
                }
            }
        }
    }
}
