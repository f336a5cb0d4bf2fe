// Tests of the image copies: the buffer size, copying a rectangle out and
// back, overlapping source and target (the line removal's move down) and
// clipping at the screen's edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "display/platform/machine.h"
#include "display/services.h"
#include "test_support.h"

namespace {

void fresh_machine() {
    start_headless(headless_options{});
}

// Copies the rectangle (left, top) w x h of source to (x, y) of target,
// keeping only the pixels that land on the screen.
void copy_model(const std::vector<uint8_t>& source, std::vector<uint8_t>& target, int left, int top,
                int w, int h, int x, int y) {
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            const int tx = x + i;
            const int ty = y + j;
            if (tx >= 0 && tx < 320 && ty >= 0 && ty < 200) {
                target[ty * 320 + tx] = source[(top + j) * 320 + left + i];
            }
        }
    }
}

}  // namespace

TEST(image_size, depends_on_width_and_height_only) {
    for (const int y : {12, 19, 100, 187, 199}) {
        EXPECT_EQ(image_size(12, 12, 111, y), image_size(92, 12, 191, y)) << "y " << y;
        EXPECT_EQ(image_size(12, 12, 111, y), image_size(111, y, 12, 12)) << "y " << y;
        EXPECT_EQ(image_size(12, 12, 111, y), image_size(0, 0, 99, y - 12)) << "y " << y;
    }
    EXPECT_EQ(image_size(0, 0, 0, 0), image_size(319, 199, 319, 199));
    EXPECT_EQ(image_size(0, 0, 319, 199), image_size(319, 199, 0, 0));
    EXPECT_GE(image_size(0, 0, 319, 199), 320 * 200);
    EXPECT_GE(image_size(5, 5, 5, 5), 1);
}

// get_image writes no more than image_size bytes, whatever the rectangle.
TEST(get_image, fills_at_most_image_size_bytes) {
    const int rects[][4] = {{0, 0, 0, 0},     {12, 12, 111, 187}, {92, 12, 191, 171},
                            {0, 0, 319, 199}, {319, 199, 0, 0},   {300, 3, 310, 4}};
    for (const auto& r : rects) {
        fresh_machine();
        fill_screen_pattern();
        const int size = image_size(r[0], r[1], r[2], r[3]);
        std::vector<uint8_t> buffer(size + 64, 0xCD);
        get_image(r[0], r[1], r[2], r[3], buffer.data());
        for (int i = size; i < size + 64; ++i) {
            ASSERT_EQ(buffer[i], 0xCD) << "byte " << i << " past the size of (" << r[0] << ", "
                                       << r[1] << ")-(" << r[2] << ", " << r[3] << ")";
        }
    }
}

TEST(put_image, puts_a_copied_rectangle_back_at_any_place) {
    struct move_case {
        int x1, y1, x2, y2;  // the copied rectangle, corners as given
        int x, y;            // where it is put
    };
    const move_case cases[] = {
        {10, 20, 49, 29, 200, 150}, {49, 29, 10, 20, 200, 150},  // corners in either order
        {0, 0, 319, 199, 0, 0},     {5, 5, 5, 5, 318, 1},       {100, 100, 139, 139, 60, 30},
    };
    for (const move_case& c : cases) {
        fresh_machine();
        fill_screen_pattern();
        const std::vector<uint8_t> before = screen_pixels();
        std::vector<uint8_t> buffer(image_size(c.x1, c.y1, c.x2, c.y2));
        get_image(c.x1, c.y1, c.x2, c.y2, buffer.data());
        EXPECT_EQ(screen_pixels(), before) << "get_image changed the screen";
        put_image(c.x, c.y, buffer.data());
        std::vector<uint8_t> wanted = before;
        const int left = std::min(c.x1, c.x2);
        const int top = std::min(c.y1, c.y2);
        copy_model(before, wanted, left, top, std::abs(c.x2 - c.x1) + 1, std::abs(c.y2 - c.y1) + 1,
                   c.x, c.y);
        EXPECT_EQ(first_difference(screen_pixels(), wanted), "")
            << "(" << c.x1 << ", " << c.y1 << ")-(" << c.x2 << ", " << c.y2 << ") to (" << c.x
            << ", " << c.y << ")";
    }
}

// Source and target overlap: the well block above a full row moved down by
// one well row, and the same block moved up or sideways.
TEST(put_image, source_and_target_may_overlap) {
    struct overlap_case {
        int x1, y1, x2, y2, x, y;
    };
    const overlap_case cases[] = {
        {92, 12, 191, 171, 92, 20},  // down 8 pixels, as a line removal does
        {92, 20, 191, 179, 92, 12},  // up 8
        {50, 50, 150, 90, 53, 50},   // right 3
        {50, 50, 150, 90, 47, 51},   // left 3, down 1
    };
    for (const overlap_case& c : cases) {
        fresh_machine();
        fill_screen_pattern();
        const std::vector<uint8_t> before = screen_pixels();
        std::vector<uint8_t> buffer(image_size(c.x1, c.y1, c.x2, c.y2));
        get_image(c.x1, c.y1, c.x2, c.y2, buffer.data());
        put_image(c.x, c.y, buffer.data());
        std::vector<uint8_t> wanted = before;
        copy_model(before, wanted, c.x1, c.y1, c.x2 - c.x1 + 1, c.y2 - c.y1 + 1, c.x, c.y);
        EXPECT_EQ(first_difference(screen_pixels(), wanted), "")
            << "(" << c.x1 << ", " << c.y1 << ")-(" << c.x2 << ", " << c.y2 << ") to (" << c.x
            << ", " << c.y << ")";
    }
}

TEST(put_image, is_cut_at_the_edges_of_the_screen) {
    const int targets[][2] = {{-10, -10}, {310, 190}, {315, 100}, {-19, 50},
                              {100, -19}, {100, 195}, {320, 0},   {0, 200}};
    std::vector<uint8_t> registers(768);
    for (int i = 0; i < 768; ++i) {
        registers[i] = static_cast<uint8_t>((i * 11) % 64);
    }
    for (const auto& t : targets) {
        fresh_machine();
        write_colour_registers(registers.data());
        fill_screen_pattern();
        const std::vector<uint8_t> before = screen_pixels();
        std::vector<uint8_t> buffer(image_size(30, 40, 49, 59));
        get_image(30, 40, 49, 59, buffer.data());
        put_image(t[0], t[1], buffer.data());
        std::vector<uint8_t> wanted = before;
        copy_model(before, wanted, 30, 40, 20, 20, t[0], t[1]);
        EXPECT_EQ(first_difference(screen_pixels(), wanted), "") << t[0] << ", " << t[1];
        std::vector<uint8_t> now(768);
        copy_registers(now.data());
        EXPECT_EQ(now, registers) << t[0] << ", " << t[1];
    }
}
