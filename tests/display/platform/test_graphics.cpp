// Tests of the drawing services: rectangles in either corner order, lines,
// clipping at the screen's edges, pixels, the colour registers and the
// screen clears.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "display/platform/machine.h"
#include "display/services.h"
#include "test_support.h"

namespace {

// Both corners belong to the shape, may come in either order and may lie off the screen; whoever
// reads them has to sort them first, as paint_model does. Any kind other than filled is described
// and modelled as an outline.
struct rect {
    int kind;
    int x1, y1, x2, y2;
};

// Labels a failed check with the corners in the order they were drawn, so the failing order can be
// told from its siblings.
std::string describe(const rect& r) {
    return std::string(r.kind == filled ? "filled" : "outline") + " (" + std::to_string(r.x1) +
           ", " + std::to_string(r.y1) + ")-(" + std::to_string(r.x2) + ", " +
           std::to_string(r.y2) + ")";
}

// Called at the start of a test, or of each case in a loop, so that no pixels, registers or
// colours carry over from the one before. The test that expects exactly one register load counts
// on it too.
void fresh_machine() {
    start_headless(headless_options{});
}

// The rectangle as a set of pixels: inside both corner ranges, and for an
// outline on one of the four edges; only pixels on the screen are kept.
void paint_model(std::vector<uint8_t>& pixels, const rect& r, int colour) {
    const int left = std::min(r.x1, r.x2);
    const int right = std::max(r.x1, r.x2);
    const int top = std::min(r.y1, r.y2);
    const int bottom = std::max(r.y1, r.y2);
    // Walking the screen rather than the rectangle does the clipping: coordinates such as -100000
    // are only ever compared, never used as an index.
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const bool inside = x >= left && x <= right && y >= top && y <= bottom;
            // The edges are those of the uncut rectangle, so a cut outline gets no line along the
            // screen's border. The outline (-10, -10)-(5, 5) leaves only its right and bottom
            // edges, 11 pixels. This test alone is also true beyond the corners, along the
            // extended edge lines, hence the check of inside as well.
            const bool edge = x == left || x == right || y == top || y == bottom;
            if (inside && (r.kind == filled || edge)) {
                pixels[y * 320 + x] = static_cast<uint8_t>(colour);
            }
        }
    }
}

// A recognisable register block, to see that no drawing spills into it.
std::vector<uint8_t> register_pattern() {
    std::vector<uint8_t> block(768);
    for (int i = 0; i < 768; ++i) {
        // The values stay within 0 to 63 and begin 1, 6, 11. As 5 and 64 share no factor, any 64
        // bytes in a row all differ, so a shifted or overwritten byte shows up.
        block[i] = static_cast<uint8_t>((i * 5 + 1) % 64);
    }
    return block;
}

std::vector<uint8_t> registers_now() {
    std::vector<uint8_t> block(768);
    copy_registers(block.data());
    return block;
}

// Compares position by position over the length of before, so after must be at least as long.
int changed_pixels(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after) {
    int count = 0;
    for (size_t i = 0; i < before.size(); ++i) {
        count += before[i] != after[i] ? 1 : 0;
    }
    return count;
}

}  // namespace

TEST(draw_rectangle, corners_in_any_order_draw_the_same_rectangle) {
    const rect cases[] = {
        {outline, 277, 104, 286, 104},  // the NEXT frame's line
        {outline, 20, 30, 60, 90},     {filled, 20, 30, 60, 90},      {outline, 5, 5, 6, 6},
        {filled, 100, 7, 100, 57},     {outline, 200, 150, 201, 190},
    };
    for (const rect& c : cases) {
        // The same two corners named in all four ways: as listed, x swapped, y swapped, both
        // swapped.
        const rect orders[] = {{c.kind, c.x1, c.y1, c.x2, c.y2},
                               {c.kind, c.x2, c.y1, c.x1, c.y2},
                               {c.kind, c.x1, c.y2, c.x2, c.y1},
                               {c.kind, c.x2, c.y2, c.x1, c.y1}};
        for (const rect& r : orders) {
            fresh_machine();
            fill_screen_pattern();
            set_colour(254);
            draw_rectangle(r.kind, r.x1, r.y1, r.x2, r.y2);
            // The model is painted from c, not from r, so all four orders are held to one and the
            // same picture.
            std::vector<uint8_t> wanted = pattern_screen();
            paint_model(wanted, c, 254);
            EXPECT_EQ(first_difference(screen_pixels(), wanted), "") << describe(r);
        }
    }
}

TEST(draw_rectangle, one_pixel_wide_or_high_is_a_line) {
    struct line_case {
        rect r;
        // The count includes both ends: x from 277 to 286 is 10 pixels. The last case, 5 wide and
        // 2 high, has no inside, so its outline covers all 10.
        int pixels;
    };
    const line_case cases[] = {
        {{outline, 286, 104, 277, 104}, 10}, {{outline, 277, 104, 286, 104}, 10},
        {{filled, 286, 104, 277, 104}, 10},  {{outline, 50, 19, 50, 10}, 10},
        {{outline, 7, 7, 7, 7}, 1},          {{outline, 0, 0, 319, 0}, 320},
        {{outline, 319, 199, 319, 0}, 200},  {{outline, 10, 10, 14, 11}, 10},
    };
    for (const line_case& c : cases) {
        fresh_machine();
        fill_screen_pattern();
        const std::vector<uint8_t> before = screen_pixels();
        // The count below only sees pixels whose value changes, so it relies on the pattern having
        // no 0 under these shapes.
        set_colour(0);
        draw_rectangle(c.r.kind, c.r.x1, c.r.y1, c.r.x2, c.r.y2);
        const std::vector<uint8_t> after = screen_pixels();
        EXPECT_EQ(changed_pixels(before, after), c.pixels) << describe(c.r);
        // The count alone would accept the right number of pixels in the wrong place; the model
        // checks where they are.
        std::vector<uint8_t> wanted = before;
        paint_model(wanted, c.r, 0);
        EXPECT_EQ(first_difference(after, wanted), "") << describe(c.r);
    }
}

TEST(draw_rectangle, is_cut_at_every_edge_of_the_screen) {
    // The leading 0 only fills the kind field and is never read; the loop below supplies the kind.
    // Three shapes miss the screen entirely, and (-30, -30)-(400, 300) surrounds it: filled it
    // paints every pixel, as an outline none.
    const rect shapes[] = {
        {0, -10, -10, 5, 5},     {0, 310, 190, 330, 210}, {0, -5, 100, 3, 100},
        {0, 316, 50, 325, 60},   {0, -4, 60, 4, 70},      {0, 100, -20, 120, -1},
        {0, 100, 200, 120, 260}, {0, 320, 10, 400, 20},   {0, -30, -30, 400, 300},
        {0, 0, 0, 319, 199},     {0, 150, -3, 160, 202},  {0, -100000, 5, 100000, 6},
        {0, 319, 199, 320, 200}, {0, -1, -1, 0, 0},
    };
    for (const int kind : {outline, filled}) {
        for (const rect& shape : shapes) {
            const rect r{kind, shape.x1, shape.y1, shape.x2, shape.y2};
            fresh_machine();
            const std::vector<uint8_t> registers = register_pattern();
            // Loaded before drawing and compared afterwards, because a write that strays into the
            // registers would not show in the screen comparison.
            write_colour_registers(registers.data());
            fill_screen_pattern();
            set_colour(255);
            draw_rectangle(r.kind, r.x1, r.y1, r.x2, r.y2);
            std::vector<uint8_t> wanted = pattern_screen();
            paint_model(wanted, r, 255);
            EXPECT_EQ(first_difference(screen_pixels(), wanted), "") << describe(r);
            EXPECT_EQ(registers_now(), registers) << describe(r);
        }
    }
}

TEST(set_pixel, sets_one_pixel_in_the_drawing_colour_and_nothing_off_the_screen) {
    fresh_machine();
    const std::vector<uint8_t> registers = register_pattern();
    write_colour_registers(registers.data());
    fill_screen_pattern();
    // Collects every point as it is set; the whole screen is compared once, after the points
    // outside have been tried as well.
    std::vector<uint8_t> wanted = pattern_screen();
    const int points[][3] = {
        {0, 0, 17}, {319, 0, 255}, {0, 199, 0}, {319, 199, 128}, {160, 100, 3}};
    for (const auto& p : points) {
        set_colour(p[2]);
        set_pixel(p[0], p[1]);
        wanted[p[1] * 320 + p[0]] = static_cast<uint8_t>(p[2]);
        EXPECT_EQ(get_pixel(p[0], p[1]), p[2]) << p[0] << ", " << p[1];
    }
    set_colour(99);
    // Without a check of each coordinate some of these would land on real pixels: (320, 0) gives
    // offset 320, which is (0, 1), and (-1, 200) gives 63999, the last pixel. Reading outside must
    // give 0, not the 99 just set.
    const int outside[][2] = {{-1, 0}, {320, 0}, {0, -1}, {0, 200}, {320, 199}, {-1, 200}};
    for (const auto& p : outside) {
        set_pixel(p[0], p[1]);
        EXPECT_EQ(get_pixel(p[0], p[1]), 0) << p[0] << ", " << p[1];
    }
    EXPECT_EQ(first_difference(screen_pixels(), wanted), "");
    EXPECT_EQ(registers_now(), registers);
}

TEST(set_pixel, drawing_colour_and_text_colour_are_kept_apart) {
    fresh_machine();
    set_colour(7);
    set_text_colour(9);
    set_text_position(1, 1);
    output_text("#");
    EXPECT_EQ(cell_mismatch(1, 1, '#', 9), "");
    // Drawn after the text, so a text colour that leaked into drawing would show as 9 here.
    set_pixel(100, 100);
    EXPECT_EQ(get_pixel(100, 100), 7);
    draw_rectangle(filled, 10, 20, 11, 21);
    EXPECT_EQ(get_pixel(11, 21), 7);
    // The other direction: a new drawing colour must leave the next character, one column on, in
    // colour 9.
    set_colour(8);
    output_text("#");
    EXPECT_EQ(cell_mismatch(1, 2, '#', 9), "");
}

TEST(remap_palette, sets_one_register_from_red_green_and_blue) {
    struct remap_case {
        int index;
        int red, green, blue;
    };
    const remap_case cases[] = {{0, 0, 0, 0},   {1, 63, 0, 0},     {2, 0, 63, 0},   {3, 0, 0, 63},
                                {200, 1, 2, 3}, {255, 63, 63, 63}, {128, 17, 40, 9}};
    for (const remap_case& c : cases) {
        fresh_machine();
        std::vector<uint8_t> wanted = register_pattern();
        write_colour_registers(wanted.data());
        // Red is the lowest byte, then green, then blue: 17, 40, 9 makes 17 + 10240 + 589824 =
        // 600081. For register 128 these become bytes 384 to 386, and comparing the whole block
        // shows that the other registers kept theirs.
        remap_palette(c.index, c.red + 256 * c.green + 65536 * c.blue);
        wanted[3 * c.index] = static_cast<uint8_t>(c.red);
        wanted[3 * c.index + 1] = static_cast<uint8_t>(c.green);
        wanted[3 * c.index + 2] = static_cast<uint8_t>(c.blue);
        EXPECT_EQ(registers_now(), wanted) << "register " << c.index;
    }
}

TEST(remap_palette, all_registers_black_darkens_the_screen_but_keeps_the_indices) {
    fresh_machine();
    const std::vector<uint8_t> registers = register_pattern();
    write_colour_registers(registers.data());
    fill_screen_pattern();
    set_colour(255);
    draw_rectangle(filled, 40, 40, 80, 80);
    const std::vector<uint8_t> drawn = screen_pixels();
    for (int i = 0; i < 256; ++i) {
        remap_palette(i, 0);
    }
    const std::vector<uint8_t> now = registers_now();
    EXPECT_EQ(now, std::vector<uint8_t>(768, 0));
    // Pixels hold register numbers, not colours, so blackening the registers must leave them as
    // drawn. Of the points below, (60, 60) is in the rectangle and the other two are in the
    // pattern.
    EXPECT_EQ(screen_pixels(), drawn);
    EXPECT_EQ(get_pixel(60, 60), 255);
    EXPECT_EQ(get_pixel(10, 20), pattern_pixel(10, 20));
    EXPECT_EQ(get_pixel(319, 199), pattern_pixel(319, 199));
}

TEST(write_colour_registers, loads_every_register_from_its_three_bytes) {
    fresh_machine();
    fill_screen_pattern();
    std::vector<uint8_t> block(768);
    for (int i = 0; i < 256; ++i) {
        // Register 200 gets 8, 55, 50. Red and blue together differ for every register, so a
        // swapped or skipped one is noticed.
        block[3 * i] = static_cast<uint8_t>(i % 64);
        block[3 * i + 1] = static_cast<uint8_t>(63 - i % 64);
        block[3 * i + 2] = static_cast<uint8_t>(i / 4);
    }
    write_colour_registers(block.data());
    EXPECT_EQ(registers_now(), block);
    EXPECT_EQ(first_difference(screen_pixels(), pattern_screen()), "");
    // The whole block counts as one load, not as 256.
    EXPECT_EQ(headless_counters().register_loads, 1);
}

TEST(clear_screen, paints_colour_0_and_puts_the_text_position_home) {
    fresh_machine();
    fill_screen_pattern();
    // Moved away from home first, so that the W at (1, 1) proves the clear moved it back; the text
    // colour 44 must survive the clear.
    set_text_position(20, 30);
    set_text_colour(44);
    clear_screen();
    EXPECT_EQ(screen_pixels(), std::vector<uint8_t>(320 * 200, 0));
    output_text("W");
    EXPECT_EQ(cell_mismatch(1, 1, 'W', 44), "");
}

TEST(set_video_mode, mode_19_starts_with_a_clear_screen_at_text_position_home) {
    fresh_machine();
    fill_screen_pattern();
    set_text_position(12, 12);
    set_video_mode(19);
    EXPECT_EQ(screen_pixels(), std::vector<uint8_t>(320 * 200, 0));
    set_text_colour(5);
    output_text("M");
    EXPECT_EQ(cell_mismatch(1, 1, 'M', 5), "");
    // Stops the test here if the log is empty, since there would be no last entry to read. That
    // entry must still be the mode change, so the text written after it may not add one.
    ASSERT_FALSE(headless_log().empty());
    EXPECT_EQ(headless_log().back(), "mode 19");
}
