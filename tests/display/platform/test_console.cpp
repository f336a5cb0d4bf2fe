// Tests of the console services: the random generator, the line read with
// its echo and editing, key reads of extended keys, the bell and the clock.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "display/platform/machine.h"
#include "display/platform/processor_costs.h"
#include "display/services.h"
#include "test_support.h"

namespace {

// Starts a fresh headless run whose key presses come only from the script. Counters and log begin
// anew with it: the clock test below expects just its own round's reads after each start. The
// defaults matter only to tests of the clock: ticks is how many clock calls make up one second,
// start the time the first call gives.
void start_with_keys(const std::string& script, int ticks = 100, int32_t start = 1000000) {
    headless_options options;
    options.script = script_of(script);
    options.ticks = ticks;
    options.start_time = start;
    start_headless(options);
}

// The generator in 64-bit arithmetic, the modulus and the shift written
// out as a remainder and a division.
std::vector<int> reference_numbers(uint64_t seed, int count) {
    // The state stays below 2^32, so the product stays below 2^63 and the 64-bit arithmetic cannot
    // wrap before the remainder is taken. Seed 1 gives state 1103527590; divided by 65536 that is
    // 16838, the first number of the sequence in the next test.
    std::vector<int> numbers;
    uint64_t state = seed;
    for (int i = 0; i < count; ++i) {
        state = (state * 1103515245ull + 12345ull) % 4294967296ull;
        numbers.push_back(static_cast<int>((state / 65536) % 32768));
    }
    return numbers;
}

}  // namespace

TEST(random_number, seed_1_gives_the_published_example_sequence) {
    start_with_keys("");
    seed_random(1);
    const int published[] = {16838, 5758, 10113, 17515, 31051, 5627, 23010, 7419, 16212, 4086};
    for (const int wanted : published) {
        EXPECT_EQ(random_number(), wanted);
    }
}

TEST(random_number, follows_the_linear_congruential_rule_for_every_seed) {
    // 32768 and 65535 have bit 15 set: a seed widened from 16 bits with its sign would set the
    // state's high bits and leave the reference sequence at once.
    for (const int seed : {0, 1, 2, 7, 12345, 16960, 32768, 65535}) {
        start_with_keys("");
        seed_random(seed);
        const std::vector<int> wanted = reference_numbers(static_cast<uint64_t>(seed), 2000);
        for (int i = 0; i < 2000; ++i) {
            const int n = random_number();
            // Stops at the first difference, since each number comes from the state the one before
            // it left.
            ASSERT_EQ(n, wanted[i]) << "seed " << seed << ", number " << i;
        }
    }
}

TEST(random_number, a_new_seed_starts_the_sequence_again) {
    start_with_keys("");
    seed_random(4242);
    std::vector<int> first;
    for (int i = 0; i < 20; ++i) {
        first.push_back(random_number());
    }
    // Another seed and one draw move the state away, so the second round can match only if seeding
    // sets the whole state again.
    seed_random(99);
    random_number();
    seed_random(4242);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(random_number(), first[i]) << "number " << i;
    }
}

TEST(read_line, edits_and_echoes_the_line_from_the_text_position) {
    struct line_case {
        const char* script;  // always followed by "z", the byte after the line
        int size;
        int row, column;    // where the echo starts
        const char* typed;  // what the buffer holds
        const char* cells;  // what the echo cells show from (row, column)
        int blank_after;    // cells after them that were erased (all 0)
    };
    // A size counts the terminator: with 5, "abcdefg" keeps abcd, the backspace takes off d, and x
    // lands in its cell, so no blank is left. In "abc", two backspaces, "d", the cells of b and c
    // are erased and d reuses the first, leaving one blank. Arrows, F2 and Del must drop both
    // their bytes: the code of <left>, 75, is also the letter K. From column 39 the c stands at
    // column 1 of the next row, so its erasure has to go back over the wrap.
    const line_case cases[] = {
        {"Anna<enter>", 20, 11, 7, "Anna", "Anna", 0},
        {"abc<bs><bs>d<enter>", 20, 11, 7, "ad", "ad", 1},
        {"<bs><bs>x<enter>", 20, 11, 7, "x", "x", 0},
        {"abcdefg<enter>", 5, 11, 7, "abcd", "abcd", 0},
        {"abcdefg<bs>x<enter>", 5, 11, 7, "abcx", "abcx", 0},
        {"a<left>b<f2>c<up><del><enter>", 20, 11, 7, "abc", "abc", 0},
        {"abc<enter>", 1, 11, 7, "", "", 0},
        {"<enter>", 20, 11, 7, "", "", 0},
        {"abc<bs><bs>e<enter>", 20, 11, 39, "ae", "ae", 1},
        {"Tom Lee<bs><bs><bs>Bo<enter>", 20, 5, 3, "Tom Bo", "Tom Bo", 1},
    };
    for (const line_case& c : cases) {
        start_with_keys(std::string(c.script) + "z");
        // Over a pattern, a cell erased to 0 can be told from one that was never touched.
        fill_screen_pattern();
        set_text_colour(124);
        set_text_position(c.row, c.column);
        char buffer[32];
        // The filler shows writes past the given size; the bytes between the terminator and that
        // size are left unchecked.
        std::memset(buffer, 'Q', sizeof buffer);
        read_line(buffer, c.size);
        EXPECT_STREQ(buffer, c.typed) << c.script;
        for (size_t i = c.size; i < sizeof buffer; ++i) {
            ASSERT_EQ(buffer[i], 'Q') << c.script << ": byte " << i << " written";
        }
        // Echo cells, counted on from (row, column) with the wrap after 40.
        int row = c.row;
        int column = c.column;
        const auto next_cell = [&] {
            if (++column > 40) {
                column = 1;
                ++row;
            }
        };
        for (const char* p = c.cells; *p != '\0'; ++p) {
            EXPECT_EQ(cell_mismatch(row, column, static_cast<unsigned char>(*p), 124), "")
                << c.script;
            next_cell();
        }
        for (int i = 0; i < c.blank_after; ++i) {
            EXPECT_EQ(cell_mismatch(row, column, ' ', 124), "") << c.script << " erased cell";
            next_cell();
        }
        // The cell after the echo was never written.
        const int x = 8 * (column - 1);
        const int y = 8 * (row - 1);
        // One pixel inside the cell stands for all of it. In the case from column 39, two letters
        // and one blank lead to row 12, column 2, so the pixel looked at is (11, 91).
        EXPECT_EQ(get_pixel(x + 3, y + 3), pattern_pixel(x + 3, y + 3)) << c.script;
        // The line ends at Enter: the byte after it is still to come.
        EXPECT_EQ(read_key(), 'z') << c.script;
    }
}

// The text position is column 7, so a backspace that didn't stop at the line's start would erase
// columns 6, 5 and 4. Comparing the whole screen catches that wherever it happens.
TEST(read_line, backspace_on_an_empty_line_erases_nothing_before_it) {
    start_with_keys("<bs><bs><bs><enter>");
    fill_screen_pattern();
    set_text_colour(124);
    set_text_position(11, 7);
    char buffer[20];
    read_line(buffer, 20);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(screen_pixels(), pattern_screen());
}

TEST(read_line, logs_every_byte_it_takes) {
    start_with_keys("a<up><bs>b<enter>");
    char buffer[20];
    read_line(buffer, 20);
    // <up> is logged as two bytes, 0 and 72, though neither reaches the buffer, and the backspace
    // is logged as 8 as well as removing the a. Five keys thus give six entries.
    const std::vector<std::string> wanted = {"key 97", "key 0",  "key 72",
                                             "key 8",  "key 98", "key 13"};
    EXPECT_EQ(headless_log(), wanted);
    EXPECT_STREQ(buffer, "b");
}

TEST(read_line, ends_the_run_with_status_3_when_the_script_runs_out) {
    // Without an Enter, read_line asks for a fourth key that the script doesn't have, and the run
    // stops inside the call.
    start_with_keys("abc");
    char buffer[20];
    EXPECT_EQ(status_of_stop([&] { read_line(buffer, 20); }), 3);
}

TEST(read_key, an_extended_key_comes_as_0_and_its_code) {
    struct key_case {
        const char* token;
        int code;
    };
    const key_case cases[] = {{"<up>", 72},   {"<down>", 80}, {"<left>", 75}, {"<right>", 77},
                              {"<home>", 71}, {"<end>", 79},  {"<pgup>", 73}, {"<pgdn>", 81},
                              {"<ins>", 82},  {"<del>", 83},  {"<f1>", 59},   {"<f10>", 68}};
    for (const key_case& c : cases) {
        start_with_keys(std::string(c.token) + "x");
        EXPECT_TRUE(key_waiting()) << c.token;
        EXPECT_EQ(read_key(), 0) << c.token;
        // Between the two bytes the code still counts as a waiting key, so a caller that polls
        // before each read gets both halves. The x read afterwards shows that the key took exactly
        // two bytes.
        EXPECT_TRUE(key_waiting()) << c.token;
        EXPECT_EQ(read_key(), c.code) << c.token;
        EXPECT_EQ(read_key(), 'x') << c.token;
    }
}

TEST(read_key, gives_character_keys_as_typed) {
    start_with_keys("aA <enter><esc><byte 255>");
    // Byte 255 must come back as 255, not as the -1 a signed char would give.
    const int wanted[] = {'a', 'A', 32, 13, 27, 255};
    for (const int w : wanted) {
        EXPECT_EQ(read_key(), w);
    }
}

// A key read costs its 400 steps once the key has come: a read that waits
// halts the processor until then, and a cost charged before the wait
// would be lost in the halt. The steps charged when each key is taken,
// and after the read.
TEST(read_key, costs_its_steps_after_the_key_came) {
    struct read_case {
        const char* what;
        bool line;
    };
    for (const read_case c : {read_case{"read_key", false}, read_case{"read_line", true}}) {
        SCOPED_TRACE(c.what);
        start_with_keys("z<enter>");
        std::vector<int64_t> at_key;
        // The observer notes the step counter at the moment each key is taken, which separates
        // what was charged before the key from what was charged after it.
        set_key_observer([&](int) { at_key.push_back(headless_counters().steps); });
        const int64_t before = headless_counters().steps;
        char buffer[8];
        if (c.line) {
            read_line(buffer, sizeof buffer);
        } else {
            EXPECT_EQ(read_key(), 'z');
        }
        ASSERT_GE(at_key.size(), 1u);
        EXPECT_EQ(at_key[0], before) << "steps charged before the first key came";
        if (!c.line) {
            // Exact here, as read_key echoes nothing; read_line also pays for drawing, so its
            // checks below are lower bounds.
            EXPECT_EQ(headless_counters().steps - at_key[0], key_read_steps);
        } else {
            ASSERT_EQ(at_key.size(), 2u);
            // z's read and its echo, then Enter's read.
            EXPECT_GE(at_key[1] - at_key[0], key_read_steps);
            // The counter noted for Enter doesn't yet hold that read's own cost, so it must show
            // up between then and the return.
            EXPECT_GE(headless_counters().steps - at_key[1], key_read_steps);
        }
    }
}

TEST(key_waiting, never_takes_the_key_and_counts_every_poll) {
    start_with_keys("q");
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(key_waiting());
    }
    EXPECT_EQ(headless_counters().polls, 5);
    EXPECT_TRUE(headless_log().empty());
    EXPECT_EQ(read_key(), 'q');
    EXPECT_FALSE(key_waiting());
    // One more than before: the read_key in between added no poll, and a poll that finds nothing
    // still counts.
    EXPECT_EQ(headless_counters().polls, 6);
}

TEST(discard_line_input, keeps_the_keys_still_to_come) {
    start_with_keys("ab<enter>cd");
    discard_line_input();
    char buffer[20];
    read_line(buffer, 20);
    EXPECT_STREQ(buffer, "ab");
    // The first call must leave the line that is about to be read, this one the keys after its
    // Enter.
    discard_line_input();
    EXPECT_TRUE(key_waiting());
    EXPECT_EQ(read_key(), 'c');
    EXPECT_EQ(read_key(), 'd');
}

TEST(sound_bell, is_logged_and_draws_nothing) {
    start_with_keys("");
    fill_screen_pattern();
    sound_bell();
    sound_bell();
    EXPECT_EQ(headless_counters().bells, 2);
    EXPECT_EQ(headless_log(), (std::vector<std::string>{"bell", "bell"}));
    EXPECT_EQ(screen_pixels(), pattern_screen());
}

TEST(current_time, advances_one_second_every_ticks_calls) {
    for (const int ticks : {3, 5, 100}) {
        start_with_keys("", ticks, 1000);
        for (int c = 0; c < 3 * ticks + 2; ++c) {
            // The call that reaches a multiple of ticks is the first to show the new second: with
            // 3 ticks, calls 0 to 2 give 1000, call 3 gives 1001, and the last, call 10, gives
            // 1003.
            ASSERT_EQ(current_time(), 1000 + c / ticks) << "ticks " << ticks << ", call " << c;
        }
        EXPECT_EQ(headless_counters().clock_reads, 3 * ticks + 2);
    }
}
