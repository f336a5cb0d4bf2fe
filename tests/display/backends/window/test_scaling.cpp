// Where the picture goes in a window: 4:3, centred, enlarged by whole
// multiples, and the first window's size on the desktop.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "display/backends/window/scaling.h"

namespace {

struct layout_case {
    int width, height;
    screen_rect shown;
    int scale_x, scale_y;
};

TEST(scaling, the_picture_is_4_to_3_centred_and_enlarged_by_whole_multiples) {
    const std::vector<layout_case> cases = {
        {960, 720, {0, 0, 960, 720}, 3, 4},       {1920, 1080, {240, 0, 1440, 1080}, 5, 6},
        {320, 240, {0, 0, 320, 240}, 1, 2},       {1600, 1200, {0, 0, 1600, 1200}, 5, 6},
        {800, 400, {133, 0, 533, 400}, 2, 2},     {1000, 2000, {0, 625, 1000, 750}, 4, 4},
        {2560, 1440, {320, 0, 1920, 1440}, 6, 8}, {1280, 1024, {0, 32, 1280, 960}, 4, 5},
    };
    for (const layout_case& c : cases) {
        picture_layout layout = layout_picture(c.width, c.height);
        std::string name = std::to_string(c.width) + "x" + std::to_string(c.height);
        EXPECT_EQ(layout.shown.x, c.shown.x) << name;
        EXPECT_EQ(layout.shown.y, c.shown.y) << name;
        EXPECT_EQ(layout.shown.w, c.shown.w) << name;
        EXPECT_EQ(layout.shown.h, c.shown.h) << name;
        EXPECT_EQ(layout.scale_x, c.scale_x) << name;
        EXPECT_EQ(layout.scale_y, c.scale_y) << name;
    }
}

TEST(scaling, every_output_size_keeps_the_rules) {
    for (int w = 320; w <= 4000; w += 37) {
        for (int h = 240; h <= 3000; h += 41) {
            picture_layout layout = layout_picture(w, h);
            const screen_rect& r = layout.shown;
            std::string name = std::to_string(w) + "x" + std::to_string(h);
            ASSERT_TRUE(r.w == w || r.h == h) << name;  // fills one side
            ASSERT_LE(r.x + r.w, w) << name;
            ASSERT_LE(r.y + r.h, h) << name;
            ASSERT_LE(std::abs((w - r.w) - 2 * r.x), 1) << name;  // centred
            ASSERT_LE(std::abs((h - r.h) - 2 * r.y), 1) << name;
            ASSERT_LE(std::abs(r.w * 3 - r.h * 4), 4) << name;  // 4:3 to a pixel
            // The smallest whole multiple at least as large as shown: the
            // smoothing step then only ever shrinks, by less than 2.
            ASSERT_GE(320 * layout.scale_x, r.w) << name;
            ASSERT_LT(320 * (layout.scale_x - 1), r.w) << name;
            ASSERT_GE(200 * layout.scale_y, r.h) << name;
            ASSERT_LT(200 * (layout.scale_y - 1), r.h) << name;
        }
    }
}

TEST(scaling, the_first_window_fits_the_desktop) {
    struct size_case {
        int usable_w, usable_h, w, h;
    };
    const std::vector<size_case> cases = {
        {1920, 1040, 960, 720}, {960, 720, 960, 720}, {1024, 700, 640, 480},
        {800, 600, 640, 480},   {639, 479, 320, 240}, {200, 100, 320, 240},
    };
    for (const size_case& c : cases) {
        window_size size = initial_window_size(c.usable_w, c.usable_h);
        EXPECT_EQ(size.w, c.w) << c.usable_w << "x" << c.usable_h;
        EXPECT_EQ(size.h, c.h) << c.usable_w << "x" << c.usable_h;
    }
}

TEST(scaling, the_first_window_fits_the_desktop_with_its_frame) {
    struct frame_case {
        screen_rect usable;
        window_frame frame;
        screen_rect place;
    };
    const std::vector<frame_case> cases = {
        // 1280 x 720 under a 20-pixel title bar: 720 rows do not fit.
        {{0, 0, 1280, 720}, {20, 1, 1, 1}, {320, 129, 640, 480}},
        // A 1366 x 768 laptop with a 32-pixel panel at the top.
        {{0, 32, 1366, 736}, {24, 2, 2, 2}, {363, 171, 640, 480}},
        // Room enough: 960 x 720, centred with its frame.
        {{0, 0, 1280, 1024}, {20, 1, 1, 1}, {160, 161, 960, 720}},
        // Too small even for 320 x 240: that, centred, over the edges.
        {{10, 20, 300, 200}, {20, 1, 1, 1}, {0, 10, 320, 240}},
    };
    for (const frame_case& c : cases) {
        const screen_rect place = framed_window_place(c.usable, c.frame);
        EXPECT_EQ(place.x, c.place.x) << c.usable.w << "x" << c.usable.h;
        EXPECT_EQ(place.y, c.place.y) << c.usable.w << "x" << c.usable.h;
        EXPECT_EQ(place.w, c.place.w) << c.usable.w << "x" << c.usable.h;
        EXPECT_EQ(place.h, c.place.h) << c.usable.w << "x" << c.usable.h;
    }
}

// On each round until its frame is known, the first window waits for it,
// or is left as the player or the desktop made it.
TEST(scaling, the_first_window_waits_for_its_frame_unless_it_was_changed) {
    struct step_case {
        const char* name;
        window_size size;  // now; it was made 960 x 720
        bool fullscreen, frame_told;
        window_frame frame;
        bool waited_too_long;
        window_fit_step step;
    };
    const window_frame none{};
    const window_frame title_bar{20, 1, 1, 1};
    const std::vector<step_case> cases = {
        {"no frame yet", {960, 720}, false, true, none, false, window_fit_step::wait},
        {"the frame told", {960, 720}, false, true, title_bar, false, window_fit_step::frame_known},
        {"resized by the player",
         {800, 600},
         false,
         true,
         title_bar,
         false,
         window_fit_step::leave},
        // Fullscreen before the frame was known: the size may not have
        // changed yet when the frame comes.
        {"made fullscreen, its size still the first",
         {960, 720},
         true,
         true,
         title_bar,
         false,
         window_fit_step::leave},
        {"made fullscreen, no frame yet",
         {960, 720},
         true,
         true,
         none,
         false,
         window_fit_step::leave},
        {"a desktop that tells no frame",
         {960, 720},
         false,
         false,
         none,
         false,
         window_fit_step::leave},
        {"no frame within the wait", {960, 720}, false, true, none, true, window_fit_step::leave},
    };
    for (const step_case& c : cases) {
        first_window_now now;
        now.first = {960, 720};
        now.client = {100, 100, c.size.w, c.size.h};
        now.fullscreen = c.fullscreen;
        now.frame_told = c.frame_told;
        now.frame = c.frame;
        now.waited_too_long = c.waited_too_long;
        EXPECT_EQ(first_window_fit_step(now), c.step) << c.name;
    }
}

// Once the frame is known the window is given its place unless it is
// there already: of the place's size and, with its frame, wholly inside
// the usable area.
TEST(scaling, the_first_window_is_placed_unless_it_fits_already) {
    struct place_case {
        const char* name;
        screen_rect client;
        bool moved;
    };
    const screen_rect usable{0, 32, 1366, 736};
    const window_frame frame{24, 2, 2, 2};
    const screen_rect place = framed_window_place(usable, frame);  // 640 x 480
    const std::vector<place_case> cases = {
        {"in its place", place, false},
        {"its size, elsewhere inside", {100, 100, 640, 480}, false},
        {"its size, the title bar above the area", {100, 40, 640, 480}, true},
        {"its size, off the left edge", {1, 100, 640, 480}, true},
        {"its size, off the right edge", {725, 100, 640, 480}, true},
        {"its size, off the bottom", {100, 287, 640, 480}, true},
        {"its size, just inside at the bottom right", {724, 286, 640, 480}, false},
        {"too large, where the desktop put it", {2, 56, 960, 720}, true},
    };
    for (const place_case& c : cases) {
        EXPECT_EQ(window_off_its_place(c.client, frame, usable, place), c.moved) << c.name;
    }
}

}  // namespace

namespace {

// "sharp": whole steps c by r, r / c near 1.2, the largest that fits.
TEST(scaling, sharp_steps_are_whole_and_the_largest_that_fit) {
    const struct {
        int width, height;
        screen_rect shown;
        int c, r;
    } cases[] = {
        {320, 200, {0, 0, 320, 200}, 1, 1},         {960, 720, {160, 160, 640, 400}, 2, 2},
        {960, 800, {0, 0, 960, 800}, 3, 4},         {1280, 1024, {0, 12, 1280, 1000}, 4, 5},
        {1600, 1200, {0, 0, 1600, 1200}, 5, 6},     {1920, 1080, {320, 40, 1280, 1000}, 4, 5},
        {3840, 2160, {640, 80, 2560, 2000}, 8, 10}, {200, 100, {-60, -50, 320, 200}, 1, 1},
    };
    for (const auto& c : cases) {
        const picture_layout layout = layout_sharp_picture(c.width, c.height);
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_EQ(layout.scale_x, c.c);
        EXPECT_EQ(layout.scale_y, c.r);
        EXPECT_EQ(layout.shown.x, c.shown.x);
        EXPECT_EQ(layout.shown.y, c.shown.y);
        EXPECT_EQ(layout.shown.w, c.shown.w);
        EXPECT_EQ(layout.shown.h, c.shown.h);
    }
}

// A remembered window on the screens there are now.
TEST(scaling, a_remembered_window_is_kept_inside_the_screens) {
    const std::vector<screen_rect> screens = {{0, 0, 1280, 1024}, {1280, 0, 1920, 1080}};
    const struct {
        screen_rect remembered;
        bool on_a_screen;
        screen_rect place;
    } cases[] = {
        {{100, 50, 800, 600}, true, {100, 50, 800, 600}},
        {{1000, 900, 800, 600}, true, {480, 424, 800, 600}},      // off the first one's edge
        {{1500, 100, 1600, 1000}, true, {1500, 80, 1600, 1000}},  // on the second
        {{100, 100, 3000, 2000}, true, {0, 0, 1280, 1024}},       // larger than its screen
        {{4000, 100, 800, 600}, false, {4000, 100, 800, 600}},    // a screen that is gone
        {{-900, 100, 800, 600}, false, {-900, 100, 800, 600}},
    };
    for (const auto& c : cases) {
        screen_rect place;
        EXPECT_EQ(restored_window_place(c.remembered, screens, place), c.on_a_screen)
            << c.remembered.x;
        EXPECT_EQ(place.x, c.place.x) << c.remembered.x;
        EXPECT_EQ(place.y, c.place.y) << c.remembered.x;
        EXPECT_EQ(place.w, c.place.w) << c.remembered.x;
        EXPECT_EQ(place.h, c.place.h) << c.remembered.x;
    }
}

}  // namespace
