// Lines, points and levels after a lock: landing and line points, full
// rows removed from the well and from the screen, the level rule, the
// NEXT box and the score panel's figures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/platform/font.h"
#include "display/screens/panel.h"
#include "display/services.h"
#include "game/commands.h"
#include "game/lines.h"
#include "game/measure_speed.h"
#include "game/points_and_levels.h"
#include "game/score.h"
#include "game/well.h"
#include "test_support.h"

namespace {

game_state new_game() {
    game_state game;
    fill_stone_tables(game);
    reset_well(game.well);
    speed_count = 40;
    game.fall_delay = 10 * speed_count;
    return game;
}

// Fills row y of the playing columns, except the columns named in gaps.
void fill_row(game_state& game, int y, const std::string& gaps = "") {
    for (int x = 2; x <= 11; ++x) {
        if (gaps.find(static_cast<char>('0' + x - 2)) == std::string::npos) {
            game.well[x][y] = 1;
        }
    }
}

int well_count(const game_state& game) {
    int count = 0;
    for (int x = 2; x <= 11; ++x) {
        for (int y = 0; y <= 21; ++y) {
            count += game.well[x][y];
        }
    }
    return count;
}

// Empty when well cell (x, y) on the screen shows a square of `base`, or
// is all 0 for base < 0.
std::string cell_mismatch_on_screen(int x, int y, int base) {
    for (int dy = 0; dy < 8; ++dy) {
        for (int dx = 0; dx < 10; ++dx) {
            const int wanted = base < 0 ? 0 : ring_colour(base, dx, dy);
            const int px = 10 * x + 72 + dx;
            const int py = 8 * y + 12 + dy;
            if (get_pixel(px, py) != wanted) {
                return "cell (" + std::to_string(x) + ", " + std::to_string(y) + ") pixel (" +
                       std::to_string(px) + ", " + std::to_string(py) + ") is " +
                       std::to_string(get_pixel(px, py)) + ", not " + std::to_string(wanted);
            }
        }
    }
    return "";
}

// The figure's background at pixel row y of the panel, per figure row.
int score_shade(int y) {
    return 89 + (y - 24);
}
int lines_shade(int y) {
    return 93 + (47 - y);
}
int level_shade(int y) {
    return y == 56 ? 84 : 83 + (y - 57);
}

// A figure's band on the panel: pixel rows y0..y0 + 7 from x 262 to x_last,
// the figure's text from x 264.
struct figure {
    int y0;
    std::string text;
    int x_last;  // the band's right end
    int (*shade)(int);
};

bool in_band(const figure& f, int x, int y) {
    return y >= f.y0 && y < f.y0 + 8 && x >= 262 && x <= f.x_last;
}

// A pixel of the band: a letter pixel in 166, any other in the shade of
// its row.
int band_pixel(const figure& f, int x, int y) {
    const int k = (x - 264) / 8;
    bool letter = false;
    if (x >= 264 && k < static_cast<int>(f.text.size())) {
        const uint8_t row = glyph_rows(static_cast<unsigned char>(f.text[k]))[y - f.y0];
        letter = (row & (0x80 >> ((x - 264) % 8))) != 0;
    }
    return letter ? 166 : f.shade(y);
}

}  // namespace

// One lock with rows already full: the landing points, then the line
// points at the level of the lock.
TEST(lines, points_bells_and_counts_of_one_lock) {
    struct lock_case {
        const char* what;
        int index;
        int next_shown;
        int level;
        int rows;
        int beep_on;
        int score;  // before
        int points;
        int bells;
    };
    const std::vector<lock_case> cases = {
        {"standard, NEXT off, level 1, one row", 0, -1, 1, 1, -1, 0, 59, 0},
        {"standard, NEXT on, level 1, four rows, BEEP on", 3, 1, 1, 4, 1, 0, 219, 4},
        {"standard, NEXT on, level 1, four rows, BEEP off", 3, 1, 1, 4, -1, 0, 219, 0},
        {"new stone, NEXT off, level 3, two rows", 8, -1, 3, 2, 1, 0, 234, 2},
        {"new stone, NEXT on, level 10, one row", 13, 1, 10, 1, -1, 0, 6 + 140, 0},
        {"standard, NEXT on, no row", 6, 1, 5, 0, 1, 0, 3, 0},
        {"new stone, NEXT off, no row", 7, -1, 5, 0, 1, 0, 10, 0},
        {"the score stops at 32767", 13, -1, 10, 4, -1, 32300, 467, 0},
        {"a score at 32767 stays there", 0, 1, 1, 1, -1, 32767, 0, 0},
    };
    for (const auto& c : cases) {
        start_scratch_machine();
        game_state game = new_game();
        game.current_index = static_cast<int16_t>(c.index);
        game.next_shown = static_cast<int16_t>(c.next_shown);
        game.beep_on = static_cast<int16_t>(c.beep_on);
        game.level = static_cast<int16_t>(c.level);
        game.score = static_cast<int16_t>(c.score);
        game.lines = 30;
        for (int k = 0; k < c.rows; ++k) {
            fill_row(game, 21 - k);
        }
        fill_row(game, 21 - c.rows, "3");  // a row that is not full stays
        finish_stone(game);
        EXPECT_EQ(game.score, c.score + c.points) << c.what;
        EXPECT_EQ(headless_counters().bells, c.bells) << c.what;
        EXPECT_EQ(game.lines, 30 + c.rows) << c.what;
        EXPECT_EQ(game.level_lines, c.rows) << c.what;
        EXPECT_EQ(well_count(game), 9) << c.what;
        for (int x = 2; x <= 11; ++x) {
            EXPECT_EQ(game.well[x][21], x == 5 ? 0 : 1) << c.what << " column " << x;
        }
    }
}

// Rows 18 to 21 drawn in four colours: 21 full, 20 not, 19 full, 18 not.
// One call removes both full rows; the screen and the well agree after.
TEST(lines, rows_21_and_19_go_in_one_call_and_the_screen_follows_the_well) {
    start_scratch_machine();
    game_state game = new_game();
    struct row_drawing {
        int y;
        std::string gaps;
        int base;
    };
    const row_drawing rows[] = {{21, "", 41}, {20, "56789", 104}, {19, "", 167}, {18, "0123", 188}};
    for (const auto& row : rows) {
        fill_row(game, row.y, row.gaps);
        for (int x = 2; x <= 11; ++x) {
            if (game.well[x][row.y] == 1) {
                draw_cell(row.base, x, row.y);
            }
        }
    }
    // Marks just outside the playing columns, which the screen move must not touch.
    set_colour(151);
    draw_rectangle(filled, 88, 8, 91, 191);
    draw_rectangle(filled, 192, 8, 195, 191);
    draw_rectangle(filled, 92, 188, 191, 191);
    set_colour(9);
    draw_rectangle(filled, 92, 8, 191, 11);
    const auto before = screen_pixels();

    clear_full_lines(game);
    EXPECT_EQ(game.lines, 2);
    EXPECT_EQ(game.level_lines, 2);
    EXPECT_EQ(game.score, 2 * 54);
    // Former row 20 in row 21, former row 18 in row 20, the rest empty.
    for (int y = 0; y <= 21; ++y) {
        for (int x = 2; x <= 11; ++x) {
            int base = -1;
            if (y == 21 && x <= 6) {
                base = 104;
            }
            if (y == 20 && x >= 6) {
                base = 188;
            }
            EXPECT_EQ(game.well[x][y], base < 0 ? 0 : 1) << "cell (" << x << ", " << y << ")";
            EXPECT_EQ(cell_mismatch_on_screen(x, y, base), "");
        }
    }
    const auto after = screen_pixels();
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            if (x >= 92 && x <= 191 && y >= 12 && y <= 187) {
                continue;
            }
            ASSERT_EQ(after[y * 320 + x], before[y * 320 + x])
                << "pixel (" << x << ", " << y << ")";
        }
    }
    // Walls and floor are not touched.
    for (int y = 0; y < 22; ++y) {
        EXPECT_EQ(game.well[0][y] + game.well[1][y] + game.well[12][y] + game.well[13][y], 4);
    }
    for (int x = 0; x < well_columns; ++x) {
        EXPECT_EQ(game.well[x][22], 1);
    }
}

TEST(lines, a_full_row_0_is_never_examined) {
    start_scratch_machine();
    game_state game = new_game();
    fill_row(game, 0);
    for (int x = 2; x <= 11; ++x) {
        draw_cell(62, x, 0);
    }
    const auto before = screen_pixels();
    const well_cells well = game.well;
    clear_full_lines(game);
    EXPECT_EQ(game.lines, 0);
    EXPECT_EQ(game.score, 0);
    EXPECT_EQ(game.well, well);
    EXPECT_EQ(screen_pixels(), before);
}

// Row 0 holds squares when a row is removed: they move down into row 1,
// and row 0 is empty in the well and on the screen, every pixel of it.
TEST(lines, squares_in_row_0_move_down_and_leave_row_0_empty) {
    start_scratch_machine();
    game_state game = new_game();
    fill_row(game, 21);
    for (int x = 2; x <= 11; ++x) {
        draw_cell(41, x, 21);
    }
    const int row_0_columns[] = {2, 6, 11};
    for (const int x : row_0_columns) {
        game.well[x][0] = 1;
        draw_cell(167, x, 0);
    }
    clear_full_lines(game);
    EXPECT_EQ(game.lines, 1);
    for (int x = 2; x <= 11; ++x) {
        const bool square = x == 2 || x == 6 || x == 11;
        EXPECT_EQ(game.well[x][0], 0) << "cell (" << x << ", 0)";
        EXPECT_EQ(cell_mismatch_on_screen(x, 0, -1), "");
        EXPECT_EQ(game.well[x][1], square ? 1 : 0) << "cell (" << x << ", 1)";
        EXPECT_EQ(cell_mismatch_on_screen(x, 1, square ? 167 : -1), "");
    }
}

// A row that comes down into a place just emptied is examined again.
TEST(lines, a_run_of_full_rows_goes_in_one_call) {
    start_scratch_machine();
    game_state game = new_game();
    fill_row(game, 21);
    fill_row(game, 20);
    fill_row(game, 19, "9");
    fill_row(game, 18);
    fill_row(game, 17, "0");
    clear_full_lines(game);
    EXPECT_EQ(game.lines, 3);
    EXPECT_EQ(well_count(game), 18);
    for (int x = 2; x <= 11; ++x) {
        EXPECT_EQ(game.well[x][21], x == 11 ? 0 : 1);
        EXPECT_EQ(game.well[x][20], x == 2 ? 0 : 1);
        EXPECT_EQ(game.well[x][19], 0);
    }
}

TEST(lines, level_rule_raises_one_level_at_most_and_none_past_10) {
    struct level_case {
        const char* what;
        int level;
        int level_lines;
        int rows;
        int new_level;
        int new_level_lines;
        int points;  // line points use the level before the rule
    };
    const std::vector<level_case> cases = {
        {"9 and four rows", 1, 9, 4, 2, 3, 5 + 4 * 54},
        {"9 and one row: scored with the old level", 4, 9, 1, 5, 0, 5 + 66},
        {"8 and one row", 4, 8, 1, 4, 9, 5 + 66},
        {"level 10, 8 and two rows", 10, 8, 2, 10, 0, 5 + 2 * 90},
        {"after a skip, 9 short of the next level", 2, -1, 1, 2, 0, 5 + 58},
        {"no rows at all", 3, 12, 0, 4, 2, 5},
    };
    for (const auto& c : cases) {
        start_scratch_machine();
        game_state game = new_game();
        game.next_shown = -1;
        game.level = static_cast<int16_t>(c.level);
        game.level_lines = static_cast<int16_t>(c.level_lines);
        game.fall_delay = (11 - c.level) * speed_count;
        for (int k = 0; k < c.rows; ++k) {
            fill_row(game, 21 - k);
        }
        finish_stone(game);
        EXPECT_EQ(game.level, c.new_level) << c.what;
        EXPECT_EQ(game.level_lines, c.new_level_lines) << c.what;
        EXPECT_EQ(game.fall_delay, (11 - c.new_level) * speed_count) << c.what;
        EXPECT_EQ(game.score, c.points) << c.what;
    }
}

// "+" at level 1 makes level_lines -10: the next level comes with line 20.
TEST(lines, after_a_level_skip_from_1_level_3_comes_at_20_lines) {
    start_scratch_machine();
    game_state game = new_game();
    game.last_key = '+';
    handle_key(game);
    ASSERT_EQ(game.level, 2);
    for (int lock = 1; lock <= 20; ++lock) {
        fill_row(game, 21);
        finish_stone(game);
        EXPECT_EQ(game.lines, lock);
        EXPECT_EQ(game.level, lock < 20 ? 2 : 3) << "after line " << lock;
    }
    EXPECT_EQ(game.level_lines, 0);
    EXPECT_EQ(game.fall_delay, 8 * speed_count);
}

TEST(lines, the_next_box_is_cleared_after_every_lock) {
    for (const int next_shown : {1, -1}) {
        start_scratch_machine();
        game_state game = new_game();
        game.next_shown = static_cast<int16_t>(next_shown);
        set_colour(77);
        draw_rectangle(filled, 200, 90, 300, 160);
        finish_stone(game);
        for (int y = 90; y <= 160; ++y) {
            for (int x = 200; x <= 300; ++x) {
                const bool box = x >= 230 && x <= 280 && y >= 107 && y <= 138;
                ASSERT_EQ(get_pixel(x, y), box ? 0 : 77)
                    << "NEXT " << next_shown << " pixel (" << x << ", " << y << ")";
            }
        }
    }
}

// On a black screen: the letters in 166, every other pixel of the three
// bands in the colour of its row, nothing else drawn.
TEST(lines, panel_figures_stand_on_the_panel_gradient) {
    start_scratch_machine();
    draw_panel_figures(12345, 1234, 10);
    const auto pixels = screen_pixels();
    const figure figures[] = {{24, "12345", 307, score_shade},
                              {40, "1234", 292, lines_shade},
                              {56, "10", 282, level_shade}};
    std::vector<bool> seen(320 * 200, false);
    for (const auto& f : figures) {
        for (int y = f.y0; y < f.y0 + 8; ++y) {
            for (int x = 262; x <= f.x_last; ++x) {
                seen[y * 320 + x] = true;
                ASSERT_EQ(pixels[y * 320 + x], band_pixel(f, x, y))
                    << f.text << " pixel (" << x << ", " << y << ")";
            }
        }
    }
    // Letter pixels of a figure past its band: the fourth digit of lines
    // keeps its last three background columns, x 293..295, in colour 0.
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            if (seen[y * 320 + x]) {
                continue;
            }
            int wanted = 0;
            if (y >= 40 && y < 48 && x >= 293 && x <= 295) {
                const uint8_t row = glyph_rows('4')[y - 40];
                wanted = (row & (0x80 >> (x - 288))) != 0 ? 166 : 0;
            }
            ASSERT_EQ(pixels[y * 320 + x], wanted) << "pixel (" << x << ", " << y << ")";
        }
    }
    int unshaded = 0;
    for (int y = 40; y < 48; ++y) {
        for (int x = 293; x <= 295; ++x) {
            unshaded += pixels[y * 320 + x] == 0 ? 1 : 0;
        }
    }
    EXPECT_GT(unshaded, 0);
}

TEST(lines, a_lock_writes_the_new_figures) {
    start_scratch_machine();
    game_state game = new_game();
    game.current_index = 0;
    game.next_shown = -1;
    fill_row(game, 21);
    draw_panel_figures(0, 0, 1);
    finish_stone(game);
    ASSERT_EQ(game.score, 59);
    const auto after = screen_pixels();
    const figure figures[] = {
        {24, "59", 307, score_shade}, {40, "1", 292, lines_shade}, {56, "1", 282, level_shade}};
    for (int y = 24; y < 64; ++y) {
        for (int x = 262; x <= 307; ++x) {
            int wanted = 0;
            for (const auto& f : figures) {
                wanted = in_band(f, x, y) ? band_pixel(f, x, y) : wanted;
            }
            ASSERT_EQ(after[y * 320 + x], wanted) << "pixel (" << x << ", " << y << ")";
        }
    }
}

TEST(lines, points_stop_at_32767) {
    game_state game = new_game();
    const int cases[][3] = {{0, 5, 5}, {32760, 7, 32767}, {32760, 8, 32767}, {32767, 100, 32767}};
    for (const auto& c : cases) {
        game.score = static_cast<int16_t>(c[0]);
        add_points(game, c[1]);
        EXPECT_EQ(game.score, c[2]) << c[0] << " + " << c[1];
    }
}
