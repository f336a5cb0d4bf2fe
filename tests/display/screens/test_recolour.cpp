// Recolouring: exactly the pixels of a marker colour inside a box or a band
// of rows are repainted; option lights and shaded labels are built on it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/platform/font.h"
#include "display/screens/recolour.h"
#include "display/services.h"
#include "test_support.h"

namespace {

// Empty when the screen equals wanted; otherwise the first wrong pixel.
std::string screen_mismatch(const std::vector<uint8_t>& wanted) {
    return first_difference(screen_pixels(), wanted);
}

// Both corners belong to the box. They must be given in ascending order, since swapped ones match
// no pixel.
bool in_box(int x, int y, int x1, int y1, int x2, int y2) {
    return x >= x1 && x <= x2 && y >= y1 && y <= y2;
}

// Tells whether a text pixel is set in the font. Column and row count 8 x 8 cells from 1, so
// column 6, row 23 starts at pixel (40, 176).
bool letter_pixel(const std::string& text, int column, int row, int x, int y) {
    const int k = (x - 8 * (column - 1)) / 8;
    // The left edge needs its own test because division truncates towards zero: at x 39 with
    // column 6, k is -1 / 8 = 0, which looks like the first letter. The bound on k also protects
    // the access to text[k] below.
    if (x < 8 * (column - 1) || k >= static_cast<int>(text.size()) || y < 8 * (row - 1) ||
        y >= 8 * row) {
        return false;
    }
    const uint8_t bits = glyph_rows(static_cast<unsigned char>(text[k]))[y - 8 * (row - 1)];
    // The top bit is the leftmost pixel: for column 6, x 43 is offset 3 and tests mask 0x10.
    return (bits & (0x80 >> ((x - 8 * (column - 1)) % 8))) != 0;
}

// Over the pattern, the six light colours scattered across the options
// panel, inside the three boxes and around them.
void paint_light_colours() {
    const int colours[6] = {84, 86, 88, 92, 95, 100};
    for (int y = 170; y < 200; ++y) {
        for (int x = 210; x <= 305; ++x) {
            if ((x + 2 * y) % 3 == 0) {
                // At (218, 176) the sum is 109 + 176 = 285, remainder 3, which picks 92. The mix
                // puts on colours and off colours side by side.
                set_colour(colours[(x / 2 + y) % 6]);
                set_pixel(x, y);
            }
        }
    }
}

}  // namespace

TEST(recolour, label_letters_are_shaded_upwards_from_base_plus_6) {
    start_scratch_machine();
    draw_label(6, 23, 104, "Press SPACE to continue!");
    // From the bottom row upwards each shade is 2 higher: 104 + 6 = 110 at y 183, and 110 + 2 * 7
    // = 124 at y 176.
    const int colours[8] = {124, 122, 120, 118, 116, 114, 112, 110};  // y 176 .. 183
    int letters = 0;
    const auto pixels = screen_pixels();
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const bool letter = letter_pixel("Press SPACE to continue!", 6, 23, x, y);
            const int shade = y >= 176 && y <= 183 ? colours[y - 176] : -1;
            ASSERT_EQ(pixels[y * 320 + x], letter ? shade : 0)
                << "pixel (" << x << ", " << y << ")";
            letters += letter ? 1 : 0;
        }
    }
    // Guards against a font lookup that finds no letter pixels, in which case an empty screen
    // would pass the loop above.
    EXPECT_GT(letters, 100);
    // Ties letter_pixel to absolute coordinates: the first letter has to touch the left side of
    // the cell at x 40.
    EXPECT_TRUE(letter_pixel("Press SPACE to continue!", 6, 23, 40, 176) ||
                letter_pixel("Press SPACE to continue!", 6, 23, 41, 176));
}

// On a screen of many colours: the text cells show letters and colour 0;
// in the band from the first column to x 310 every pixel of colour 22 is
// shaded, letters or not; past x 310 and outside the band 22 stays.
TEST(recolour, label_shading_takes_every_marker_pixel_of_its_band) {
    struct label {
        int column, row, base;
        std::string text;
    };
    // The second label starts at x 296 and ends at x 319, so its letters run past x 310 and their
    // last part must keep colour 22.
    const label labels[] = {
        {6, 23, 104, "Press SPACE to continue!"}, {38, 2, 40, "ABC"}, {1, 1, 7, "a b"}};
    for (const auto& l : labels) {
        start_scratch_machine();
        fill_screen_pattern();
        auto wanted = pattern_screen();
        const int x0 = 8 * l.column - 8;
        const int y_bottom = 8 * l.row - 1;
        const int x_end = x0 + 8 * static_cast<int>(l.text.size()) - 1;
        int marker_pixels_shaded = 0;
        for (int y = 8 * l.row - 8; y <= y_bottom; ++y) {
            // For base 40 in row 2 the shades run from 60 at y 8 down to 46 at y 15.
            const int shade = l.base + 6 + 2 * (y_bottom - y);
            for (int x = x0; x < 320; ++x) {
                uint8_t& pixel = wanted[y * 320 + x];
                if (x <= x_end) {
                    // The text is applied before the marker test, as the label draws first and
                    // shades afterwards. A 22 of the pattern inside a text cell is therefore gone
                    // unless a letter covers it.
                    pixel = letter_pixel(l.text, l.column, l.row, x, y) ? 22 : 0;
                }
                if (pixel == 22 && x <= 310) {
                    marker_pixels_shaded += x > x_end ? 1 : 0;
                    pixel = static_cast<uint8_t>(shade);
                }
            }
        }
        draw_label(l.column, l.row, l.base, l.text.c_str());
        EXPECT_EQ(screen_mismatch(wanted), "") << l.text;
        // Only the first label is asked for such pixels; the one at column 38 fills its rows to
        // the right edge and has none beside it.
        if (l.column == 6) {
            EXPECT_GT(marker_pixels_shaded, 0);  // the pattern's own 22s beside the text
        }
    }
}

TEST(recolour, rows_with_n_0_walk_the_first_row_alone) {
    for (const int step : {1, -1}) {
        start_scratch_machine();
        fill_screen_pattern();
        auto wanted = pattern_screen();
        // Taking the marker from the pattern itself guarantees at least one match in the row, at
        // (251, 100).
        const int from = pattern_pixel(251, 100);
        for (int x = 10; x <= 300; ++x) {
            if (wanted[100 * 320 + x] == from) {
                wanted[100 * 320 + x] = 200;
            }
        }
        // The ends are given right to left on purpose. With n 0 there is one row at place 0, so
        // neither the step nor the increment of 5 may have an effect.
        recolour_rows(300, 10, 100, 0, step, from, 200, 5);
        EXPECT_EQ(screen_mismatch(wanted), "") << "step " << step;
        EXPECT_EQ(get_pixel(251, 100), 200);
    }
}

// Each row walked takes base + inc x its place in the walk, also when an
// earlier row had nothing to change.
TEST(recolour, rows_take_their_colour_by_their_place_in_the_walk) {
    start_scratch_machine();
    set_colour(93);
    draw_rectangle(filled, 50, 60, 59, 60);
    draw_rectangle(filled, 50, 63, 59, 63);
    draw_rectangle(filled, 50, 66, 59, 66);       // one row past the walk
    // The count 5 means six rows, as the starting row is place 0.
    recolour_rows(50, 59, 65, 5, -1, 93, 10, 3);  // y 65, 64, ..., 60
    // Row 63 is place 2 and becomes 16, although rows 65 and 64 held no marker; row 60 is place 5
    // and becomes 25.
    EXPECT_EQ(get_pixel(50, 63), 10 + 3 * 2);
    EXPECT_EQ(get_pixel(59, 60), 10 + 3 * 5);
    EXPECT_EQ(get_pixel(55, 66), 93);
    EXPECT_EQ(get_pixel(55, 59), 0);
}

TEST(recolour, swapped_corners_cover_the_same_pixels) {
    const int from = pattern_pixel(228, 185);
    start_scratch_machine();
    fill_screen_pattern();
    recolour_box(218, 175, 238, 195, from, 250);
    // This result serves as the reference for the swapped calls, so the loop below first checks it
    // pixel by pixel against the untouched pattern.
    const auto wanted = screen_pixels();
    int changed = 0;
    const auto pattern = pattern_screen();
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const bool inside = in_box(x, y, 218, 175, 238, 195);
            const int i = y * 320 + x;
            ASSERT_EQ(wanted[i], inside && pattern[i] == from ? 250 : pattern[i])
                << "pixel (" << x << ", " << y << ")";
            changed += wanted[i] != pattern[i] ? 1 : 0;
        }
    }
    // The marker was sampled inside the box, which ensures one change; asking for more shows that
    // the box was really searched.
    EXPECT_GT(changed, 1);
    const int corners[][4] = {{238, 195, 218, 175}, {218, 195, 238, 175}, {238, 175, 218, 195}};
    for (const auto& c : corners) {
        // Each order of corners needs a fresh pattern, because a finished recolouring leaves no
        // marker in the box for the next call.
        start_scratch_machine();
        fill_screen_pattern();
        recolour_box(c[0], c[1], c[2], c[3], from, 250);
        EXPECT_EQ(screen_mismatch(wanted), "") << c[0] << "," << c[1] << " " << c[2] << "," << c[3];
    }
    // Rows 18 to 38 walked from either end of x 199..309.
    auto rows = pattern;
    for (int y = 18; y <= 38; ++y) {
        for (int x = 199; x <= 309; ++x) {
            if (rows[y * 320 + x] == from) {
                rows[y * 320 + x] = static_cast<uint8_t>(83 + (y - 18));
            }
        }
    }
    // Without a marker in these rows, a recolour_rows that did nothing would pass.
    ASSERT_NE(rows, pattern);
    for (const int x1 : {199, 309}) {
        start_scratch_machine();
        fill_screen_pattern();
        // 508 is 199 + 309, so the second argument is always the opposite end. The count 20 covers
        // the 21 rows from 18 to 38.
        recolour_rows(x1, 508 - x1, 18, 20, 1, from, 83, 1);
        EXPECT_EQ(screen_mismatch(rows), "") << "from x " << x1;
    }
}

TEST(recolour, an_absent_marker_changes_nothing) {
    start_scratch_machine();
    fill_screen_pattern();
    const auto pattern = pattern_screen();
    // The test relies on 0, 252 and 255 not occurring in the pattern; a change to the pattern's
    // colours means choosing other markers.
    recolour_box(0, 0, 319, 199, 0, 9);
    recolour_box(0, 0, 319, 199, 252, 9);
    recolour_rows(0, 319, 0, 199, 1, 255, 1, 0);
    recolour_rows(0, 319, 199, 199, -1, 0, 1, 1);
    recolour_box(218, 175, 238, 195, 150, 9);  // the box holds 1..71 and 242..251
    EXPECT_EQ(screen_mismatch(pattern), "");
}

TEST(recolour, option_lights_replace_three_colours_inside_their_box_only) {
    for (int slot = 1; slot <= 3; ++slot) {
        for (const int state : {1, -1}) {
            start_scratch_machine();
            fill_screen_pattern();
            paint_light_colours();
            auto wanted = screen_pixels();
            // Slots are 30 pixels apart and 21 wide: the boxes begin at x 218, 248 and 278, and
            // the last ends at x 298.
            const int x1 = 218 + 30 * (slot - 1);
            int changed = 0;
            for (int y = 175; y <= 195; ++y) {
                for (int x = x1; x <= x1 + 20; ++x) {
                    uint8_t& p = wanted[y * 320 + x];
                    // Each pair is the off colour, then the on colour. No colour occurs twice, so
                    // the order of the replacements cannot matter and a pixel changes at most
                    // once.
                    const int pairs[3][2] = {{88, 100}, {86, 95}, {84, 92}};
                    for (const auto& pair : pairs) {
                        const int off = pair[0];
                        const int on = pair[1];
                        if (state == 1 && p == off) {
                            p = static_cast<uint8_t>(on);
                            ++changed;
                            break;
                        }
                        if (state == -1 && p == on) {
                            p = static_cast<uint8_t>(off);
                            ++changed;
                            break;
                        }
                    }
                }
            }
            // Shows that the box held colours to replace for this slot and state.
            ASSERT_GT(changed, 0);
            show_option(state, slot);
            EXPECT_EQ(screen_mismatch(wanted), "") << "slot " << slot << " state " << state;
        }
    }
}

// The NEXT light switched on: exactly the three recolourings over
// (248, 175)-(268, 195).
TEST(recolour, next_light_on_is_three_box_recolourings) {
    start_scratch_machine();
    fill_screen_pattern();
    paint_light_colours();
    auto wanted = screen_pixels();
    for (int y = 175; y <= 195; ++y) {
        for (int x = 248; x <= 268; ++x) {
            uint8_t& p = wanted[y * 320 + x];
            // The chain looks at the old value once, so 84 becomes 92 and is not replaced again.
            p = p == 88 ? 100 : p == 86 ? 95 : p == 84 ? 92 : p;
        }
    }
    show_option(1, 2);
    const auto by_option = screen_pixels();
    EXPECT_EQ(screen_mismatch(wanted), "");
    for (const int colour : {88, 86, 84}) {
        for (int y = 175; y <= 195; ++y) {
            for (int x = 248; x <= 268; ++x) {
                ASSERT_NE(by_option[y * 320 + x], colour) << "pixel (" << x << ", " << y << ")";
            }
        }
    }
}

TEST(recolour, lights_switched_twice_or_to_their_own_state_are_unchanged) {
    for (int slot = 1; slot <= 3; ++slot) {
        start_scratch_machine();
        fill_screen_pattern();
        paint_light_colours();
        // This first call is needed for the round trip below: a pixel that began as 100 would come
        // back from on and off as 88. Once only off colours remain, the two switches undo each
        // other exactly.
        show_option(-1, slot);  // the light off: no on colours left in its box
        const auto off = screen_pixels();
        show_option(-1, slot);
        EXPECT_EQ(screen_mismatch(off), "") << "off again, slot " << slot;
        show_option(1, slot);
        const auto on = screen_pixels();
        EXPECT_NE(on, off);
        show_option(1, slot);
        EXPECT_EQ(screen_mismatch(on), "") << "on again, slot " << slot;
        show_option(-1, slot);
        EXPECT_EQ(screen_mismatch(off), "") << "on and off, slot " << slot;
    }
}

// The score panel: fill colour 93, a caption pixel of another colour, and
// 93 just outside the panel. The first pass grades rows 18 to 38; after
// all three every row has its colour and row 38 keeps 103.
TEST(recolour, score_panel_gradient_passes) {
    start_scratch_machine();
    set_colour(93);
    draw_rectangle(filled, 199, 18, 309, 69);
    // Columns 198 and 310 carry the marker right beside the panel, so a pass that is one pixel too
    // wide shows up.
    draw_rectangle(filled, 198, 17, 198, 70);
    draw_rectangle(filled, 310, 17, 310, 70);
    set_colour(7);
    draw_rectangle(filled, 216, 24, 240, 30);
    const auto panel = screen_pixels();

    // Row 28 receives 83 + 10 = 93, the marker itself. It keeps that colour only because the later
    // passes do not reach above row 38.
    recolour_rows(199, 309, 18, 20, 1, 93, 83, 1);
    auto wanted = panel;
    for (int y = 18; y <= 38; ++y) {
        for (int x = 199; x <= 309; ++x) {
            if (wanted[y * 320 + x] == 93) {
                wanted[y * 320 + x] = static_cast<uint8_t>(83 + (y - 18));
            }
        }
    }
    EXPECT_EQ(screen_mismatch(wanted), "");
    EXPECT_EQ(get_pixel(199, 38), 103);
    // Row 39 is the first below this pass and must still hold the marker for the next one.
    EXPECT_EQ(get_pixel(309, 39), 93);

    // This pass climbs from row 57 to row 38. Row 39 gets 83 + 18 = 101; row 38 would get 102 but
    // has no marker left, so its 103 stays.
    recolour_rows(199, 309, 57, 19, -1, 93, 83, 1);
    recolour_rows(199, 309, 58, 11, 1, 93, 84, 1);
    for (int y = 18; y <= 69; ++y) {
        // The three branches follow the three passes: 83 to 103 going down to row 38, 101 to 83
        // for rows 39 to 57, and 84 to 95 for rows 58 to 69.
        const int colour = y <= 38 ? 83 + (y - 18) : y <= 57 ? 83 + (57 - y) : 84 + (y - 58);
        for (int x = 199; x <= 309; ++x) {
            const bool caption = in_box(x, y, 216, 24, 240, 30);
            ASSERT_EQ(get_pixel(x, y), caption ? 7 : colour) << "pixel (" << x << ", " << y << ")";
        }
        EXPECT_EQ(get_pixel(198, y), 93);
        EXPECT_EQ(get_pixel(310, y), 93);
    }
}
