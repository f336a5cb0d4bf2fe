// The stone loop against the counted clock and the scripted keyboard: the
// speed measurement, the length of a fall step in polls, the stones'
// entry, locking and piling up, and the game's end at a blocked entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "display/services.h"
#include "game/measure_speed.h"
#include "game/stone_loop.h"
#include "game/well.h"
#include "stone_model.h"
#include "test_support.h"

namespace {

// A game whose next stone is `first`, with the given fall delay and a
// random sequence started from seed 1.
game_state loop_game(int first, int fall_delay) {
    game_state game;
    fill_stone_tables(game);
    reset_well(game.well);
    game.next_index = static_cast<int16_t>(first);
    game.fall_delay = fall_delay;
    seed_random(1);
    return game;
}

// A headless machine with a script and shots written into a scratch folder.
std::string start_with_shots(const std::string& script) {
    headless_options options;
    options.dir = make_scratch_folder();
    options.shots_dir = options.dir;
    options.script = script_of(script);
    start_headless(options);
    return options.dir;
}

// The topmost well row that shows any pixel in the playing columns, or -1.
int top_row_shown(const std::vector<uint8_t>& pixels) {
    for (int row = 0; row <= 21; ++row) {
        for (int y = 8 * row + 12; y <= 8 * row + 19; ++y) {
            for (int x = 92; x <= 191; ++x) {
                if (pixels[y * 320 + x] != 0) {
                    return row;
                }
            }
        }
    }
    return -1;
}

// True when a known stone at well position (x, y) has a square on an
// occupied cell of the well or outside it.
bool overlaps(const well_cells& well, const known_stone& stone, int x, int y) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            if (!has_square(stone, r, c)) {
                continue;
            }
            const int wx = x + c;
            const int wy = y + r;
            if (wx < 0 || wx > 13 || wy < 0 || wy > 22 || well[wx][wy] == 1) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

// Whichever call of the counted clock the measurement starts at, it waits
// for a new second and then counts the N - 2 reads still in it.
TEST(stone_loop, measurement_counts_ticks_minus_2) {
    for (const int ticks : {3, 4, 10, 100, 999}) {
        for (const int earlier_reads : {0, 1, 2, ticks / 2, ticks - 1, ticks, ticks + 1}) {
            start_scratch_machine("", ticks);
            for (int k = 0; k < earlier_reads; ++k) {
                current_time();
            }
            speed_count = -5;
            measure_speed();
            ASSERT_EQ(speed_count, ticks - 2)
                << "ticks " << ticks << ", " << earlier_reads << " reads before";
            EXPECT_EQ(headless_counters().polls, 0);
        }
    }
}

// Stone 2 falls from row 0 to row 19: 19 falls and a last fall step that
// finds it blocked, each of ceil(fall_delay / 2) polls.
TEST(stone_loop, a_fall_step_takes_half_the_fall_delay_in_polls_rounded_up) {
    for (const int delay : {0, 1, 2, 3, 8, 9, 980, 3000}) {
        start_scratch_machine();
        game_state game = loop_game(2, delay);
        EXPECT_EQ(run_stone(game), key_outcome::go_on);
        EXPECT_EQ(game.stone_y, 19) << "fall_delay " << delay;
        EXPECT_EQ(headless_counters().polls, 20 * ((delay + 1) / 2)) << "fall_delay " << delay;
    }
}

// fall_delay 7: four polls per step. Shots taken at the start of polls 4,
// 5, 8 and 9 show the stone before and after its first two falls.
TEST(stone_loop, the_stone_falls_right_after_the_last_poll_of_its_step) {
    const std::string dir =
        start_with_shots("<wait 3><shot p4><wait 1><shot p5><wait 3><shot p8><wait 1><shot p9>");
    game_state game = loop_game(2, 7);
    run_stone(game);
    const std::pair<const char*, int> shots[] = {{"p4", 0}, {"p5", 1}, {"p8", 1}, {"p9", 2}};
    for (const auto& shot : shots) {
        const auto pixels = read_shot_pixels(dir + "/" + shot.first + ".png");
        ASSERT_EQ(pixels.size(), 320u * 200u) << shot.first;
        // Stone 2's squares lie in matrix rows 1 and 2.
        EXPECT_EQ(top_row_shown(pixels), shot.second + 1) << shot.first;
    }
}

TEST(stone_loop, a_stone_enters_at_5_0_and_is_drawn_there) {
    for (int s = 0; s < stone_count; ++s) {
        start_scratch_machine("X");
        game_state game = loop_game(s, 100);
        EXPECT_EQ(run_stone(game), key_outcome::quit);
        EXPECT_EQ(game.current_index, s);
        EXPECT_EQ(game.stone_x, 5);
        EXPECT_EQ(game.stone_y, 0);
        EXPECT_EQ(headless_counters().polls, 1);
        std::vector<uint8_t> wanted(320 * 200, 0);
        paint_stone(wanted, 5, 0, known_stones[s]);
        EXPECT_EQ(first_difference(well_area(screen_pixels()), well_area(wanted)), "")
            << "stone " << s;
    }
}

// The NEXT box shows the stone chosen at entry, in its own colour, at well
// position (16, 12).
TEST(stone_loop, the_next_stone_is_shown_at_entry_only_with_next_on) {
    for (const int next_shown : {1, -1}) {
        start_scratch_machine("X");
        game_state game = loop_game(3, 100);
        game.next_shown = static_cast<int16_t>(next_shown);
        run_stone(game);
        ASSERT_GE(game.next_index, 0);
        ASSERT_LT(game.next_index, 7);
        std::vector<uint8_t> wanted(320 * 200, 0);
        if (next_shown == 1) {
            paint_stone(wanted, 16, 12, known_stones[game.next_index]);
        }
        EXPECT_EQ(next_box_area(screen_pixels()), next_box_area(wanted))
            << "NEXT " << next_shown << ", stone " << game.next_index;
    }
}

// The first stone comes from the game's start (chosen from 7), the second
// is chosen when the first enters, before any key: both are standard
// stones even when "s" is pressed at once. The third may be a new stone.
TEST(stone_loop, the_first_two_stones_are_standard_stones) {
    int new_third_stones = 0;
    for (int seed = 0; seed < 200; ++seed) {
        start_scratch_machine("s");
        game_state game;
        fill_stone_tables(game);
        reset_well(game.well);
        game.fall_delay = 2;
        seed_random(seed);
        game.next_index = static_cast<int16_t>(random_number() % 7);
        ASSERT_EQ(run_stone(game), key_outcome::go_on);
        EXPECT_LT(game.current_index, first_new_stone) << "seed " << seed;
        EXPECT_EQ(game.stone_choices, 14);
        ASSERT_EQ(run_stone(game), key_outcome::go_on);
        EXPECT_LT(game.current_index, first_new_stone) << "seed " << seed;
        ASSERT_EQ(run_stone(game), key_outcome::go_on);
        new_third_stones += game.current_index >= first_new_stone ? 1 : 0;
    }
    EXPECT_GT(new_third_stones, 50);
    EXPECT_LT(new_third_stones, 150);
}

// Without keys every stone falls straight down from (5, 0) onto the one
// before, until one cannot enter. That one earns nothing, changes nothing
// in the well and is not drawn; only the NEXT box shows the stone after it.
TEST(stone_loop, stones_pile_up_until_one_cannot_enter) {
    start_scratch_machine();
    game_state game = loop_game(0, 2);
    // The well's squares as they should show: every stone where it stopped.
    std::vector<uint8_t> wanted_screen(320 * 200, 0);
    int stones = 0;
    for (;;) {
        const well_cells well = game.well;
        const auto screen = screen_pixels();
        const int score = game.score;
        const key_outcome outcome = run_stone(game);
        const known_stone& stone = known_stones[game.current_index];
        if (outcome == key_outcome::game_over) {
            EXPECT_TRUE(overlaps(game.well, stone, 5, 0));
            EXPECT_EQ(game.well, well);
            EXPECT_EQ(game.score, score);
            const auto after = screen_pixels();
            for (int y = 0; y < 200; ++y) {
                for (int x = 0; x < 320; ++x) {
                    const bool next_box = x >= 230 && x <= 280 && y >= 107 && y <= 138;
                    if (!next_box) {
                        ASSERT_EQ(after[y * 320 + x], screen[y * 320 + x])
                            << "pixel (" << x << ", " << y << ")";
                    }
                }
            }
            break;
        }
        ASSERT_EQ(outcome, key_outcome::go_on);
        ++stones;
        ASSERT_LT(stones, 40);
        EXPECT_EQ(game.stone_x, 5);
        EXPECT_EQ(game.score, score + 3);
        // The well gained exactly the stone's squares where it stopped, on
        // something in the row below.
        well_cells wanted = well;
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                if (has_square(stone, r, c)) {
                    wanted[5 + c][game.stone_y + r] = 1;
                }
            }
        }
        EXPECT_EQ(game.well, wanted) << "stone " << stones;
        EXPECT_FALSE(overlaps(well, stone, 5, game.stone_y)) << "stone " << stones;
        EXPECT_TRUE(overlaps(well, stone, 5, game.stone_y + 1)) << "stone " << stones;
        paint_stone(wanted_screen, 5, game.stone_y, stone);
        EXPECT_EQ(first_difference(well_area(screen_pixels()), well_area(wanted_screen)), "")
            << "stone " << stones;
    }
    EXPECT_GE(stones, 5);
    EXPECT_LE(stones, 11);
}

// Stone 4 enters in row 1 above locked squares in row 2: it does not
// collide, so it is drawn and waits a whole fall step before it locks.
TEST(stone_loop, a_stone_entering_on_locked_squares_waits_one_fall_step) {
    start_scratch_machine();
    game_state game = loop_game(4, 10);
    for (int x = 5; x <= 8; ++x) {
        game.well[x][2] = 1;
    }
    EXPECT_EQ(run_stone(game), key_outcome::go_on);
    EXPECT_EQ(headless_counters().polls, 5);
    EXPECT_EQ(game.stone_y, 0);
    for (int x = 5; x <= 8; ++x) {
        EXPECT_EQ(game.well[x][1], 1);
    }
    EXPECT_EQ(game.score, 3);
}

// Moved off its support during that step, it falls at the step's end.
TEST(stone_loop, a_resting_stone_moved_over_free_cells_falls_on) {
    start_scratch_machine("66");
    game_state game = loop_game(4, 10);
    game.well[5][2] = game.well[6][2] = 1;
    EXPECT_EQ(run_stone(game), key_outcome::go_on);
    EXPECT_EQ(game.stone_x, 7);
    EXPECT_EQ(game.stone_y, 20);
    EXPECT_EQ(headless_counters().polls, 21 * 5);
}

// Level 9 with speed_count 10: fall_delay 20, ten polls a step. A "+" read
// at poll k leaves fall_delay 10, so the first step ends after poll
// max(k, 5); the later ones take five polls.
TEST(stone_loop, a_level_skip_below_the_poll_count_ends_the_step_after_that_poll) {
    for (const int k : {1, 3, 5, 6, 7, 10}) {
        const std::string dir =
            start_with_shots("<wait " + std::to_string(k - 1) + ">+<shot next_poll>");
        speed_count = 10;
        game_state game = loop_game(2, 20);
        game.level = 9;
        EXPECT_EQ(run_stone(game), key_outcome::go_on);
        EXPECT_EQ(game.level, 10);
        EXPECT_EQ(game.fall_delay, 10);
        EXPECT_EQ(headless_counters().polls, std::max(k, 5) + 19 * 5) << "+ at poll " << k;
        const auto pixels = read_shot_pixels(dir + "/next_poll.png");
        ASSERT_EQ(pixels.size(), 320u * 200u);
        EXPECT_EQ(top_row_shown(pixels), k >= 5 ? 2 : 1) << "+ at poll " << k;
    }
}

// Commands neither restart nor stop the count: turns and bytes of no
// command at the first polls leave every fall step at its ten polls.
TEST(stone_loop, commands_do_not_delay_the_fall) {
    start_scratch_machine("5 5x<enter>Q5");
    game_state game = loop_game(5, 20);
    EXPECT_EQ(run_stone(game), key_outcome::go_on);
    EXPECT_EQ(game.stone_y, 19);
    EXPECT_EQ(headless_counters().polls, 20 * 10);
    EXPECT_EQ(headless_log().size(), 7u);
}

TEST(stone_loop, a_drop_locks_at_once) {
    start_scratch_machine("<wait 3>2");
    game_state game = loop_game(2, 20);
    game.next_shown = -1;
    EXPECT_EQ(run_stone(game), key_outcome::go_on);
    EXPECT_EQ(headless_counters().polls, 4);
    EXPECT_EQ(game.stone_y, 19);
    EXPECT_EQ(game.score, 19 + 5);
    EXPECT_EQ(game.well[5][20] + game.well[6][20] + game.well[7][20] + game.well[5][21], 4);
}

// "t": the game ends with the stone drawn where it is, neither locked nor
// scored.
TEST(stone_loop, end_of_game_command_leaves_the_stone_unlocked) {
    start_scratch_machine("<wait 12>t");
    game_state game = loop_game(6, 6);
    const well_cells well = game.well;
    EXPECT_EQ(run_stone(game), key_outcome::game_over);
    EXPECT_EQ(game.stone_y, 4);
    EXPECT_EQ(game.well, well);
    EXPECT_EQ(game.score, 0);
    EXPECT_EQ(top_row_shown(screen_pixels()), 5);
}

// Stone 4 would lie in row 1 over columns 5 to 8; a locked square at (5, 1)
// blocks it. It is not drawn, not locked and earns nothing, and no key is
// read; with NEXT on the box shows the stone after it.
TEST(stone_loop, a_blocked_stone_ends_the_game_without_being_drawn) {
    start_scratch_machine("2");
    game_state game = loop_game(4, 20);
    game.well[5][1] = 1;
    draw_cell(167, 5, 1);
    const well_cells well = game.well;
    const auto before = screen_pixels();
    EXPECT_EQ(run_stone(game), key_outcome::game_over);
    EXPECT_EQ(game.current_index, 4);
    EXPECT_EQ(game.well, well);
    EXPECT_EQ(game.score, 0);
    EXPECT_EQ(headless_counters().polls, 0);
    const auto after = screen_pixels();
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const bool next_box = x >= 230 && x <= 280 && y >= 107 && y <= 138;
            if (!next_box) {
                ASSERT_EQ(after[y * 320 + x], before[y * 320 + x])
                    << "pixel (" << x << ", " << y << ")";
            }
        }
    }
    std::vector<uint8_t> wanted(320 * 200, 0);
    paint_stone(wanted, 16, 12, known_stones[game.next_index]);
    EXPECT_EQ(next_box_area(after), next_box_area(wanted)) << "stone " << game.next_index;
}
