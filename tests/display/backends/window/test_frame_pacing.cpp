// When a frame is presented: a change waits for its slot unless a key
// came or a present is forced, and a picture that changes no pixel is
// no frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "display/backends/window/frame_pacing.h"

namespace {

TEST(frame_pacing, a_change_waits_for_its_slot_unless_a_key_came_or_a_present_is_forced) {
    struct pacing_case {
        const char* what;
        bool forced, key, framed_once;
        uint32_t changes;  // the picture shown is at counter 5, its frame at 1000 us
        int64_t now_us;
        present_step step;
        int64_t wait_us;
    };
    const pacing_case cases[] = {
        {"nothing new", false, false, true, 5, 1200, present_step::idle, 0},
        {"a key but nothing new yet", false, true, true, 5, 1200, present_step::idle, 0},
        {"a change 200 us after a frame", false, false, true, 6, 1200, present_step::wait_for_slot,
         16467},
        {"a change at the slot", false, false, true, 6, 17667, present_step::build, 0},
        {"a change after a key", false, true, true, 6, 1200, present_step::build, 0},
        {"a change before any frame", false, false, false, 6, 1200, present_step::build, 0},
        {"an expose", true, false, true, 5, 1200, present_step::build, 0},
    };
    for (const pacing_case& c : cases) {
        present_state present;
        present.forced = c.forced;
        present.key_since_frame = c.key;
        present.framed_once = c.framed_once;
        present.shown_changes = 5;
        present.last_frame_us = 1000;
        int64_t wait_us = -1;
        EXPECT_EQ(next_present_step(present, c.changes, c.now_us, 16667, wait_us), c.step)
            << c.what;
        EXPECT_EQ(wait_us, c.wait_us) << c.what;
    }
}

TEST(frame_pacing, a_picture_that_changes_no_pixel_is_no_frame) {
    present_state present;
    std::vector<uint8_t> screen(320 * 200, 0);
    std::vector<uint32_t> colours(256, 0xFF000000u);
    // The game draws its first page under a black palette: the window is
    // black already.
    for (int x = 0; x < 320; ++x)
        screen[100 * 320 + x] = 7;
    EXPECT_FALSE(take_picture(present, screen.data(), colours.data(), 3, 500));
    present.forced = false;  // drawn all the same, as the first present is
    EXPECT_EQ(present.shown_changes, 3u);
    EXPECT_FALSE(present.framed_once);
    int64_t wait_us = -1;
    EXPECT_EQ(next_present_step(present, 4, 600, 16667, wait_us), present_step::build);
    // The first visible fade step is a frame at once, and paces the next.
    colours[7] = 0xFF040404u;
    present.key_since_frame = true;
    EXPECT_TRUE(take_picture(present, screen.data(), colours.data(), 4, 700));
    EXPECT_TRUE(present.framed_once);
    EXPECT_FALSE(present.key_since_frame);
    EXPECT_EQ(present.last_frame_us, 700);
    EXPECT_EQ(present.shown_picture[100 * 320 + 160], 0xFF040404u);
    EXPECT_EQ(present.shown_picture[99 * 320 + 160], 0xFF000000u);
    EXPECT_EQ(next_present_step(present, 5, 800, 16667, wait_us), present_step::wait_for_slot);
    EXPECT_EQ(wait_us, 16567);
    // The same colours again (a fade's first load) neither count nor move
    // the slot.
    EXPECT_FALSE(take_picture(present, screen.data(), colours.data(), 5, 20000));
    EXPECT_EQ(present.last_frame_us, 700);
    EXPECT_EQ(present.shown_changes, 5u);
    // Indices changed to ones of the same colour: no frame either.
    colours[9] = 0xFF040404u;
    screen[100 * 320 + 5] = 9;
    EXPECT_FALSE(take_picture(present, screen.data(), colours.data(), 6, 21000));
    // One pixel of another colour in a row the colours did not touch.
    colours[9] = 0xFFFFFFFFu;
    EXPECT_TRUE(take_picture(present, screen.data(), colours.data(), 7, 22000));
    EXPECT_EQ(present.shown_picture[100 * 320 + 5], 0xFFFFFFFFu);
    screen[150 * 320 + 1] = 9;
    EXPECT_TRUE(take_picture(present, screen.data(), colours.data(), 8, 23000));
    EXPECT_EQ(present.shown_picture[150 * 320 + 1], 0xFFFFFFFFu);
    EXPECT_EQ(present.last_frame_us, 23000);
}

}  // namespace
