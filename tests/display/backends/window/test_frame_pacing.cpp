// When a frame is presented: a change waits for its slot unless it
// answers a key or a present is forced, an answer is shown only whole and
// a change waiting for its slot takes no answer's turn, and a picture that
// changes no pixel is no frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "display/backends/window/frame_pacing.h"

namespace {

TEST(frame_pacing, a_change_waits_for_its_slot_unless_a_key_came_or_a_present_is_forced) {
    struct pacing_case {
        const char* what;
        bool forced;
        key_answers answers;  // the answers shown: 3
        bool framed_once;
        uint32_t changes;  // the picture shown is at counter 5, its frame at 1000 us
        int64_t now_us;
        present_step step;
        int64_t wait_us;
    };
    const key_answers none_new{false, 3};
    const key_answers one_done{false, 4};
    const key_answers drawing{true, 3};
    const key_answers drawing_the_next{true, 4};
    const pacing_case cases[] = {
        {"nothing new", false, none_new, true, 5, 1200, present_step::idle, 0},
        {"an answer done that changed nothing", false, one_done, true, 5, 1200, present_step::idle,
         0},
        {"a change 200 us after a frame", false, none_new, true, 6, 1200,
         present_step::wait_for_slot, 16467},
        {"a change at the slot", false, none_new, true, 6, 17667, present_step::build, 0},
        {"a key's answer done", false, one_done, true, 6, 1200, present_step::build, 0},
        {"a key's answer being drawn", false, drawing, true, 6, 1200, present_step::idle, 0},
        {"a key's answer being drawn, at the slot", false, drawing, true, 6, 17667,
         present_step::idle, 0},
        {"an answer done and the next being drawn", false, drawing_the_next, true, 6, 1200,
         present_step::idle, 0},
        {"a change before any frame", false, none_new, false, 6, 1200, present_step::build, 0},
        {"an expose", true, none_new, true, 5, 1200, present_step::build, 0},
        {"an expose while an answer is drawn", true, drawing, true, 6, 1200, present_step::build,
         0},
    };
    for (const pacing_case& c : cases) {
        present_state present;
        present.forced = c.forced;
        present.answers_shown = 3;
        present.framed_once = c.framed_once;
        present.shown_changes = 5;
        present.last_frame_us = 1000;
        int64_t wait_us = -1;
        EXPECT_EQ(next_present_step(present, c.changes, c.answers, c.now_us, 16667, wait_us),
                  c.step)
            << c.what;
        EXPECT_EQ(wait_us, c.wait_us) << c.what;
    }
}

// A change waiting for its slot when a key comes does not take the key's
// turn: it waits on, and the answer, once done, is shown at once.
TEST(frame_pacing, a_change_waiting_for_its_slot_takes_no_answers_turn) {
    present_state present;
    std::vector<uint8_t> screen(320 * 200, 0);
    std::vector<uint32_t> colours(256, 0xFF000000u);
    colours[1] = 0xFF101010u;
    screen[0] = 1;
    const key_answers before{false, 0};
    int64_t wait_us = -1;
    ASSERT_EQ(next_present_step(present, 1, before, 100, 16667, wait_us), present_step::build);
    present_due_answers(present, before);
    ASSERT_TRUE(take_picture(present, screen.data(), colours.data(), 1, 100));
    present.forced = false;  // as the window does after its first present
    // A change of the game's own, then a key whose answer is drawn.
    EXPECT_EQ(next_present_step(present, 2, before, 300, 16667, wait_us),
              present_step::wait_for_slot);
    const key_answers drawing{true, 0};
    EXPECT_EQ(next_present_step(present, 3, drawing, 400, 16667, wait_us), present_step::idle);
    const key_answers done{false, 1};
    EXPECT_EQ(next_present_step(present, 4, done, 500, 16667, wait_us), present_step::build);
    present_due_answers(present, done);
    screen[1] = 1;
    ASSERT_TRUE(take_picture(present, screen.data(), colours.data(), 4, 500));
    // The next change of the game's own waits for its slot again.
    EXPECT_EQ(next_present_step(present, 5, done, 600, 16667, wait_us),
              present_step::wait_for_slot);
    EXPECT_EQ(wait_us, 16567);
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
    const key_answers none;
    EXPECT_EQ(next_present_step(present, 4, none, 600, 16667, wait_us), present_step::build);
    // The first visible fade step is a frame at once, and paces the next.
    colours[7] = 0xFF040404u;
    EXPECT_TRUE(take_picture(present, screen.data(), colours.data(), 4, 700));
    EXPECT_TRUE(present.framed_once);
    EXPECT_EQ(present.last_frame_us, 700);
    EXPECT_EQ(present.shown_picture[100 * 320 + 160], 0xFF040404u);
    EXPECT_EQ(present.shown_picture[99 * 320 + 160], 0xFF000000u);
    EXPECT_EQ(next_present_step(present, 5, none, 800, 16667, wait_us),
              present_step::wait_for_slot);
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
