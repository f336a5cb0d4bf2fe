// Tests of text in 8 x 8 cells: whole cells painted, newline, carriage
// return, the wrap after column 40, the scroll on row 25, blanks over a
// word and the clamped text position.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/platform/machine.h"
#include "display/services.h"
#include "test_support.h"

namespace {

// Called before every screen a test checks, so that pixels, colours and the text position left by
// an earlier case play no part.
void fresh_machine() {
    start_headless(headless_options{});
}

// Rows and columns count from 1 and pixels from 0: row 7, column 11 is x 80 to 87 and y 48 to 55.
bool in_cell(int x, int y, int row, int column) {
    return x / 8 == column - 1 && y / 8 == row - 1;
}

// Pixels outside the listed cells that no longer hold the pattern.
std::string pattern_outside(const std::vector<std::pair<int, int>>& cells) {
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            bool listed = false;
            for (const auto& cell : cells) {
                listed = listed || in_cell(x, y, cell.first, cell.second);
            }
            if (!listed && get_pixel(x, y) != pattern_pixel(x, y)) {
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") changed";
            }
        }
    }
    return "";
}

}  // namespace

// Whatever was in a cell, it ends up holding the text colour on the
// letter's pixels and 0 elsewhere.
TEST(output_text, paints_whole_cells_in_text_colour_or_0) {
    // Colour 0 is among them because letter and background are then the same: the whole cell must
    // still lose the pattern.
    const int colours[] = {58, 166, 255, 1, 0};
    for (const int colour : colours) {
        fresh_machine();
        fill_screen_pattern();
        set_text_colour(colour);
        set_text_position(7, 11);
        output_text("Ag# .W");
        const std::string text = "Ag# .W";
        std::vector<std::pair<int, int>> cells;
        for (int i = 0; i < static_cast<int>(text.size()); ++i) {
            // Plain char may be signed, so the cast keeps a character code from turning negative.
            // The text includes a blank, whose cell must be painted with 0 like any other
            // background.
            EXPECT_EQ(cell_mismatch(7, 11 + i, static_cast<unsigned char>(text[i]), colour), "")
                << "colour " << colour;
            cells.push_back({7, 11 + i});
        }
        EXPECT_EQ(pattern_outside(cells), "") << "colour " << colour;
    }
}

TEST(output_text, newline_moves_to_column_1_of_the_next_row_and_paints_nothing) {
    fresh_machine();
    fill_screen_pattern();
    set_text_colour(61);
    set_text_position(4, 20);
    output_text("AB\n");
    EXPECT_EQ(cell_mismatch(4, 20, 'A', 61), "");
    EXPECT_EQ(cell_mismatch(4, 21, 'B', 61), "");
    EXPECT_EQ(pattern_outside({{4, 20}, {4, 21}}), "");
    // The first newline left the position at row 5, column 1, where C goes. The two newlines then
    // lead over row 6 to row 7, and the check of the pattern shows that row 6 stayed as it was.
    output_text("C\n\nD");
    EXPECT_EQ(cell_mismatch(5, 1, 'C', 61), "");
    EXPECT_EQ(cell_mismatch(7, 1, 'D', 61), "");
    EXPECT_EQ(pattern_outside({{4, 20}, {4, 21}, {5, 1}, {7, 1}}), "");
}

TEST(output_text, carriage_return_goes_back_to_column_1_of_the_same_row) {
    fresh_machine();
    fill_screen_pattern();
    set_text_colour(33);
    set_text_position(9, 5);
    // The three letters fill columns 5 to 7 and X lands in column 1. The letters must survive,
    // since the return moves the position and wipes nothing.
    output_text("abc\rX");
    EXPECT_EQ(cell_mismatch(9, 1, 'X', 33), "");
    EXPECT_EQ(cell_mismatch(9, 5, 'a', 33), "");
    EXPECT_EQ(cell_mismatch(9, 6, 'b', 33), "");
    EXPECT_EQ(cell_mismatch(9, 7, 'c', 33), "");
    EXPECT_EQ(pattern_outside({{9, 1}, {9, 5}, {9, 6}, {9, 7}}), "");
}

TEST(output_text, a_character_after_column_40_goes_to_column_1_of_the_next_row) {
    fresh_machine();
    fill_screen_pattern();
    set_text_colour(90);
    set_text_position(3, 39);
    // Column 39 takes x, column 40 takes y, and z has to move to row 4.
    output_text("xyz");
    EXPECT_EQ(cell_mismatch(3, 39, 'x', 90), "");
    EXPECT_EQ(cell_mismatch(3, 40, 'y', 90), "");
    EXPECT_EQ(cell_mismatch(4, 1, 'z', 90), "");
    EXPECT_EQ(pattern_outside({{3, 39}, {3, 40}, {4, 1}}), "");

    // A whole row of 40 fills the row and nothing more.
    fresh_machine();
    fill_screen_pattern();
    set_text_colour(90);
    set_text_position(10, 1);
    const std::string row(40, 'M');
    output_text(row.c_str());
    std::vector<std::pair<int, int>> cells;
    for (int c = 1; c <= 40; ++c) {
        EXPECT_EQ(cell_mismatch(10, c, 'M', 90), "");
        cells.push_back({10, c});
    }
    EXPECT_EQ(pattern_outside(cells), "");
}

TEST(output_text, newline_on_row_25_moves_the_screen_up_one_text_row) {
    struct scroll_case {
        const char* name;
        int row, column;
        const char* text;
    };
    // Two ways to leave row 25: a newline, and a second character after the one in column 40.
    const scroll_case cases[] = {
        {"newline", 25, 17, "\n"},
        {"wrap", 25, 40, "ab"},
    };
    for (const scroll_case& c : cases) {
        fresh_machine();
        fill_screen_pattern();
        set_text_colour(12);
        set_text_position(c.row, c.column);
        output_text(c.text);
        // The expected screen is built from the pattern: pixel rows 0 to 191 hold what stood 8
        // lower, and the last 8 rows are 0.
        std::vector<uint8_t> wanted(320 * 200, 0);
        for (int y = 0; y < 192; ++y) {
            for (int x = 0; x < 320; ++x) {
                wanted[y * 320 + x] = pattern_pixel(x, y + 8);
            }
        }
        if (std::string(c.name) == "wrap") {
            // 'a' was painted on row 25 before the scroll took it to row 24.
            const std::vector<uint8_t> pixels = screen_pixels();
            EXPECT_EQ(cell_mismatch(24, 40, 'a', 12), "");
            EXPECT_EQ(cell_mismatch(25, 1, 'b', 12), "");
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 8; ++x) {
                    wanted[(184 + y) * 320 + 312 + x] = pixels[(184 + y) * 320 + 312 + x];
                    wanted[(192 + y) * 320 + x] = pixels[(192 + y) * 320 + x];
                }
            }
        }
        EXPECT_EQ(screen_pixels(), wanted) << c.name;
        // The text position stays on row 25.
        output_text("\rQ");
        EXPECT_EQ(cell_mismatch(25, 1, 'Q', 12), "") << c.name;
    }
}

TEST(output_text, blanks_over_pause_leave_the_cells_in_colour_0) {
    fresh_machine();
    set_colour(125);
    // The five cells from row 3, column 16 cover x 120 to 159 and y 16 to 23. This rectangle
    // reaches past them on all four sides, and the second one below their lower edge, so both the
    // wiped and the spared part can be seen.
    draw_rectangle(filled, 112, 12, 161, 27);  // a stone's squares under the text
    set_colour(41);
    draw_rectangle(filled, 140, 20, 149, 27);
    set_text_colour(58);
    set_text_position(3, 16);
    output_text("PAUSE");
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(cell_mismatch(3, 16 + i, "PAUSE"[i], 58), "");
    }
    set_text_position(3, 16);
    output_text("     ");
    for (int y = 16; y <= 23; ++y) {
        for (int x = 120; x <= 159; ++x) {
            // ASSERT_EQ ends the test at the first wrong pixel instead of reporting up to 320 of
            // them.
            ASSERT_EQ(get_pixel(x, y), 0) << x << ", " << y;
        }
    }
    // Around the five cells the drawing is untouched.
    EXPECT_EQ(get_pixel(119, 16), 125);
    EXPECT_EQ(get_pixel(160, 23), 125);
    EXPECT_EQ(get_pixel(140, 24), 41);
    EXPECT_EQ(get_pixel(130, 15), 125);
}

TEST(set_text_position, takes_a_place_outside_the_grid_as_the_nearest_cell) {
    struct clamp_case {
        int row, column;
        int cell_row, cell_column;
    };
    // Row and column are limited separately: -5, 50 becomes row 1, column 40. The places inside
    // the grid must come through unchanged.
    const clamp_case cases[] = {
        {0, 0, 1, 1},    {-5, 50, 1, 40},  {30, 20, 25, 20}, {26, 41, 25, 40},
        {12, -3, 12, 1}, {25, 40, 25, 40}, {1, 1, 1, 1},     {-100000, 100000, 1, 40},
    };
    for (const clamp_case& c : cases) {
        fresh_machine();
        fill_screen_pattern();
        set_text_colour(200);
        set_text_position(c.row, c.column);
        output_text("#");
        EXPECT_EQ(cell_mismatch(c.cell_row, c.cell_column, '#', 200), "")
            << c.row << ", " << c.column;
        // Also shows that a character in row 25, column 40 does not scroll the screen by itself,
        // as that would move the pattern.
        EXPECT_EQ(pattern_outside({{c.cell_row, c.cell_column}}), "") << c.row << ", " << c.column;
    }
}
