// The desktop's icons from the emblem: the background see-through, the
// emblem centred on a square, enlarged by whole multiples and averaged
// down by area. Expected values worked out by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "display/formats/icon_image.h"

namespace {

constexpr uint32_t black = 0xFF000000u, white = 0xFFFFFFFFu, red = 0xFFFF0000u;

emblem_picture emblem_of(int width, int height, const std::vector<uint32_t>& argb) {
    emblem_picture emblem;
    emblem.width = width;
    emblem.height = height;
    emblem.argb = argb;
    return emblem;
}

// r, g, b, alpha of an icon's pixel.
std::vector<int> pixel(const rgba_image& icon, int x, int y) {
    const uint8_t* p = &icon.rgba[(static_cast<size_t>(y) * icon.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

const std::vector<int> clear = {0, 0, 0, 0};
const std::vector<int> opaque_white = {255, 255, 255, 255};
const std::vector<int> opaque_red = {255, 0, 0, 255};

// A white dot in a black frame.
const emblem_picture dot = emblem_of(3, 3,
                                     {black, black, black,  //
                                      black, white, black,  //
                                      black, black, black});

TEST(icon, the_background_is_see_through_at_the_emblems_own_size) {
    rgba_image icon = icon_from_emblem(dot, 3);
    ASSERT_EQ(icon.width, 3);
    ASSERT_EQ(icon.height, 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(pixel(icon, x, y), x == 1 && y == 1 ? opaque_white : clear) << x << "," << y;
        }
    }
}

TEST(icon, a_whole_multiple_gives_each_pixel_a_block) {
    rgba_image icon = icon_from_emblem(dot, 6);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
            const bool centre = x >= 2 && x <= 3 && y >= 2 && y <= 3;
            EXPECT_EQ(pixel(icon, x, y), centre ? opaque_white : clear) << x << "," << y;
        }
    }
}

TEST(icon, smaller_sizes_average_by_area_weighted_by_alpha) {
    // Each of the 2 x 2 pixels covers 1.5 x 1.5 emblem pixels, a quarter of
    // the white one among see-through ones: alpha 255 / 9, colour white.
    rgba_image icon = icon_from_emblem(dot, 2);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(pixel(icon, x, y), (std::vector<int>{255, 255, 255, 28})) << x << "," << y;
    }
    // Between sizes: 3 emblem pixels, enlarged 2 times, into 4: each icon
    // pixel covers 1.5 enlarged pixels. Row 1 of the icon covers enlarged
    // rows 1.5 .. 3, of which 2 .. 3 are the dot's: two thirds, and of its
    // columns 1.5 .. 3 likewise: (2/3)^2 of the area is white.
    rgba_image between = icon_from_emblem(dot, 4);
    EXPECT_EQ(pixel(between, 1, 1), (std::vector<int>{255, 255, 255, 113}));
    EXPECT_EQ(pixel(between, 0, 0), clear);
}

TEST(icon, only_the_background_that_reaches_the_edge_is_see_through) {
    // A black centre inside a red ring stays black.
    std::vector<uint32_t> argb(25, black);
    for (int y = 1; y <= 3; ++y) {
        for (int x = 1; x <= 3; ++x)
            argb[y * 5 + x] = (x == 2 && y == 2) ? black : red;
    }
    rgba_image icon = icon_from_emblem(emblem_of(5, 5, argb), 5);
    EXPECT_EQ(pixel(icon, 2, 2), (std::vector<int>{0, 0, 0, 255}));
    EXPECT_EQ(pixel(icon, 1, 2), opaque_red);
    EXPECT_EQ(pixel(icon, 0, 2), clear);
    EXPECT_EQ(pixel(icon, 4, 4), clear);
}

TEST(icon, a_wide_emblem_stands_in_the_middle_of_the_square) {
    // 4 x 2: black, red, red, black in both rows; on a 4 x 4 square rows 1
    // and 2 hold it.
    rgba_image icon =
        icon_from_emblem(emblem_of(4, 2, {black, red, red, black, black, red, red, black}), 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const bool stone = (y == 1 || y == 2) && (x == 1 || x == 2);
            EXPECT_EQ(pixel(icon, x, y), stone ? opaque_red : clear) << x << "," << y;
        }
    }
}

}  // namespace
