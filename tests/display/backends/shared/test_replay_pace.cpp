// The pace of a replay in real time: its controls and the clock it gives
// the processor's pacing.
#include <gtest/gtest.h>

#include "display/backends/shared/replay_pace.h"

TEST(replay_pace, the_keys_are_the_controls) {
    struct key_case {
        int key;
        replay_control control;
    };
    const key_case cases[] = {
        {'p', replay_control::pause},     {'P', replay_control::pause},
        {'+', replay_control::faster},    {'-', replay_control::slower},
        {'n', replay_control::next_game}, {'N', replay_control::next_game},
        {'X', replay_control::end},       {'x', replay_control::none},
        {'4', replay_control::none},      {' ', replay_control::none},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(replay_control_of(c.key), c.control) << c.key;
    }
}

// + doubles the speed up to 8x and - halves it down to 1x; from each
// change on, a real second is that many emulated seconds.
TEST(replay_pace, the_speed_goes_1_2_4_8_and_back) {
    replay_pace pace;
    const replay_control presses[] = {replay_control::faster, replay_control::faster,
                                      replay_control::faster, replay_control::faster,
                                      replay_control::slower, replay_control::slower,
                                      replay_control::slower, replay_control::slower};
    const int speeds[] = {2, 4, 8, 8, 4, 2, 1, 1};
    int64_t real = 0;
    int64_t emulated = 0;
    for (int i = 0; i < 8; ++i) {
        apply_replay_control(pace, presses[i], real, emulated, 1);
        EXPECT_EQ(pace.speed, speeds[i]) << i;
        EXPECT_EQ(replay_paced_now_ns(pace, real + 1'000'000'000),
                  emulated + speeds[i] * int64_t{1'000'000'000});
        EXPECT_EQ(replay_real_moment_ns(pace, emulated + speeds[i] * int64_t{500'000'000}),
                  real + 500'000'000);
        real += 3'000'000'000;
        emulated += 5'000'000'000;
    }
}

TEST(replay_pace, p_pauses_and_goes_on_and_n_runs_to_the_next_game) {
    replay_pace pace;
    apply_replay_control(pace, replay_control::pause, 10, 20, 1);
    EXPECT_TRUE(pace.paused);
    apply_replay_control(pace, replay_control::pause, 99, 20, 1);
    EXPECT_FALSE(pace.paused);
    // Going on, the paused time is not made up for.
    EXPECT_EQ(replay_paced_now_ns(pace, 100), 21);

    apply_replay_control(pace, replay_control::next_game, 100, 21, 2);
    EXPECT_TRUE(replay_skipping(pace, 2));
    EXPECT_FALSE(replay_skipping(pace, 3));
}
