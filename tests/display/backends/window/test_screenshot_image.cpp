// Screenshots: each pixel 5 wide and 6 high, and shot names that take
// the first free number and overwrite nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "display/backends/window/screenshot_image.h"
#include "test_support.h"

namespace {

// The screen is 320 by 200 bytes, one colour index per pixel, so the shot must come out at 320 * 5
// by 200 * 6.
TEST(frame, a_shot_makes_each_pixel_5_wide_and_6_high) {
    std::vector<uint8_t> screen(320 * 200);
    // Pixels side by side differ by 7 and pixels one above the other by 193 (mod 256), so a copy
    // shifted by one column or row cannot match.
    for (int i = 0; i < 320 * 200; ++i)
        screen[i] = static_cast<uint8_t>(i * 7 + i / 320);
    std::vector<uint8_t> shot(shot_width * shot_height);
    enlarge_for_shot(screen.data(), shot.data());
    EXPECT_EQ(shot_width, 1600);
    EXPECT_EQ(shot_height, 1200);
    for (int y = 0; y < shot_height; ++y) {
        for (int x = 0; x < shot_width; ++x) {
            // Integer division leads each shot pixel back to its source: x 1599, y 1199 must show
            // column 319 of row 199.
            ASSERT_EQ(shot[y * shot_width + x], screen[(y / 6) * 320 + x / 5]) << x << "," << y;
        }
    }
}

TEST(frame, shot_names_take_the_first_free_number_and_overwrite_nothing) {
    std::string folder = make_scratch_folder();
    EXPECT_EQ(reserve_shot_name(folder), folder + "/zantik-0001.png");
    write_file(folder + "/zantik-0001.png", {1, 2, 3});
    write_file(folder + "/zantik-0003.png", {4, 5});
    EXPECT_EQ(reserve_shot_name(folder), folder + "/zantik-0002.png");
    // Nothing was written under 0002, yet it is not given out again: reserving a name already
    // takes it.
    EXPECT_EQ(reserve_shot_name(folder), folder + "/zantik-0004.png");
    EXPECT_EQ(read_file(folder + "/zantik-0001.png"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(read_file(folder + "/zantik-0003.png"), (std::vector<uint8_t>{4, 5}));
    // A folder that does not exist gives an empty name.
    EXPECT_EQ(reserve_shot_name(folder + "/no-such-folder"), "");
}

}  // namespace
