// Tests for the window's logic that needs no SDL: which bytes a key gives
// the game, the 15-key buffer, where the picture goes in a window, the
// bell's samples, frames and screenshots, the icon and the timing log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "display/backends/sdl/argb_pixels.h"
#include "display/backends/sdl/bell_wave.h"
#include "display/backends/sdl/emblem.h"
#include "display/backends/sdl/frame_pacing.h"
#include "display/backends/sdl/gamepad_map.h"
#include "display/backends/sdl/latency_log.h"
#include "display/backends/sdl/scaling.h"
#include "display/backends/sdl/screenshot_image.h"
#include "display/backends/sdl/sharp_scale.h"
#include "display/backends/shared/key_map.h"
#include "display/backends/shared/key_queue.h"
#include "key_wait.h"
#include "test_support.h"

namespace {

// ---- keys -----------------------------------------------------------------------

struct key_case {
    const char* name;
    key_press press;
    // What the game is to read, in order; empty when the key gives it nothing.
    std::vector<int> bytes;
    window_action action;
};

// The flags go by position: alt, Num Lock, repeat. press_of(key, false, true) is a press with Num
// Lock on, and a held key needs all four arguments.
key_press press_of(key_id key, bool alt = false, bool num_lock = false, bool repeat = false) {
    key_press press;
    press.key = key;
    press.alt = alt;
    press.num_lock = num_lock;
    press.repeat = repeat;
    return press;
}

constexpr window_action no_action = window_action::none;

TEST(key_map, key_downs_give_the_pc_bytes_or_a_window_action) {
    // A key outside the character set gives 0 and then its scan code, as Left gives 0, 75. A
    // repeat matters for the window actions alone: held F11, F12 and Alt+Enter do nothing, while
    // held Left and Enter go on giving bytes. Alt changes the two Enter keys but not Left.
    const std::vector<key_case> cases = {
        {"Enter", press_of(key_id::enter), {13}, no_action},
        {"keypad Enter", press_of(key_id::kp_enter), {13}, no_action},
        {"keypad Enter, Num Lock on", press_of(key_id::kp_enter, false, true), {13}, no_action},
        {"held Enter repeats", press_of(key_id::enter, false, false, true), {13}, no_action},
        {"Backspace", press_of(key_id::backspace), {8}, no_action},
        {"Tab", press_of(key_id::tab), {9}, no_action},
        {"Escape", press_of(key_id::escape), {27}, no_action},
        {"Up", press_of(key_id::up), {0, 72}, no_action},
        {"Down", press_of(key_id::down), {0, 80}, no_action},
        {"Left", press_of(key_id::left), {0, 75}, no_action},
        {"Right", press_of(key_id::right), {0, 77}, no_action},
        {"Home", press_of(key_id::home), {0, 71}, no_action},
        {"End", press_of(key_id::end), {0, 79}, no_action},
        {"PgUp", press_of(key_id::page_up), {0, 73}, no_action},
        {"PgDn", press_of(key_id::page_down), {0, 81}, no_action},
        {"Ins", press_of(key_id::insert), {0, 82}, no_action},
        {"Del", press_of(key_id::del), {0, 83}, no_action},
        {"held Left repeats", press_of(key_id::left, false, false, true), {0, 75}, no_action},
        {"F1", press_of(key_id::f1), {0, 59}, no_action},
        {"F5", press_of(key_id::f5), {0, 63}, no_action},
        {"F10", press_of(key_id::f10), {0, 68}, no_action},
        {"F11", press_of(key_id::f11), {}, window_action::toggle_fullscreen},
        {"F12", press_of(key_id::f12), {}, window_action::screenshot},
        {"held F11 does not flicker", press_of(key_id::f11, false, false, true), {}, no_action},
        {"held F12 takes one shot", press_of(key_id::f12, false, false, true), {}, no_action},
        {"Alt+Enter", press_of(key_id::enter, true), {}, window_action::toggle_fullscreen},
        {"Alt+keypad Enter",
         press_of(key_id::kp_enter, true),
         {},
         window_action::toggle_fullscreen},
        {"held Alt+Enter", press_of(key_id::enter, true, false, true), {}, no_action},
        {"Alt+Left is still Left", press_of(key_id::left, true), {0, 75}, no_action},
        // Num Lock off: the keys printed on the keypad.
        {"KP_8 as Up", press_of(key_id::kp_8), {0, 72}, no_action},
        {"KP_2 as Down", press_of(key_id::kp_2), {0, 80}, no_action},
        {"KP_4 as Left", press_of(key_id::kp_4), {0, 75}, no_action},
        {"KP_6 as Right", press_of(key_id::kp_6), {0, 77}, no_action},
        {"KP_7 as Home", press_of(key_id::kp_7), {0, 71}, no_action},
        {"KP_1 as End", press_of(key_id::kp_1), {0, 79}, no_action},
        {"KP_9 as PgUp", press_of(key_id::kp_9), {0, 73}, no_action},
        {"KP_3 as PgDn", press_of(key_id::kp_3), {0, 81}, no_action},
        {"KP_0 as Ins", press_of(key_id::kp_0), {0, 82}, no_action},
        {"KP_. as Del", press_of(key_id::kp_period), {0, 83}, no_action},
        {"KP_5 gives nothing", press_of(key_id::kp_5), {}, no_action},
        // Num Lock on: the digit arrives as text input, never twice.
        {"KP_4, Num Lock on", press_of(key_id::kp_4, false, true), {}, no_action},
        {"KP_5, Num Lock on", press_of(key_id::kp_5, false, true), {}, no_action},
        {"KP_., Num Lock on", press_of(key_id::kp_period, false, true), {}, no_action},
        // Printable keys come as text input only.
        {"a letter's key-down", press_of(key_id::other), {}, no_action},
    };
    for (const key_case& c : cases) {
        key_result result = map_key_down(c.press);
        // The bytes lie in a fixed array and count says how many are valid, so a key that gives
        // none becomes an empty vector.
        std::vector<int> bytes(result.bytes, result.bytes + result.count);
        EXPECT_EQ(bytes, c.bytes) << c.name;
        EXPECT_EQ(result.action, c.action) << c.name;
    }
}

std::string text_bytes(const char* utf8, int capacity = 32) {
    // The buffer is larger than the default capacity of 32. A caller must not pass a capacity
    // above 64, because the function is told capacity and not the size of this array.
    uint8_t out[64] = {};
    int count = map_text_input(utf8, out, capacity);
    // Built from the count and not up to a zero byte, so the length compared is the one
    // map_text_input reported.
    return std::string(reinterpret_cast<const char*>(out), count);
}

TEST(key_map, text_input_keeps_printable_ascii_only) {
    // The euro case is written as two literals because a hex escape takes in all the hex digits
    // that follow: \xac directly before b would be read as \xacb. The y after \x80 is no hex digit
    // and needs no split.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"a", "a"},
        {"A", "A"},
        {"+", "+"},
        {" ", " "},
        {"~", "~"},
        {"7", "7"},
        {"\xc3\xa9", "e"},  // e acute, two bytes: its plain letter (test_plain_letters)
        {"a\xe2\x82\xac"
         "b",
         "ab"},                        // the euro sign between two letters
        {"\t\x7f", ""},                // control characters
        {"x\xf0\x9f\x98\x80y", "xy"},  // four-byte character
    };
    for (const auto& c : cases)
        EXPECT_EQ(text_bytes(c.first), c.second) << c.first;
    // Room for three: the text is cut to what fits, and the rest is dropped without an error.
    EXPECT_EQ(text_bytes("abcdef", 3), "abc");
}

// What the desktop's text input brings with Caps Lock on and off, as the
// game's key reads and its name entry take it. The desktop's own letter
// already has Caps Lock in it ("X" for the x key with Caps Lock on).
TEST(key_map, caps_lock_counts_in_the_name_entry_only) {
    struct caps_case {
        const char* name;
        char typed;  // the text input's character
        bool shift, caps_lock;
        // key is what the game's key reads get, line what its name entry gets.
        char key, line;
    };
    // line is the typed character as it came. With Caps Lock on, the case of a letter in key
    // follows Shift alone: 'X' without Shift becomes 'x', and 'x' with Shift becomes 'X'. With
    // Caps Lock off, key is the typed character, even an 'A' without Shift. '@' and '[' stand
    // directly before 'A' and after 'Z', so they catch a letter range that is one too wide.
    const std::vector<caps_case> cases = {
        {"x", 'x', false, false, 'x', 'x'},
        {"Shift+x", 'X', true, false, 'X', 'X'},
        {"x, Caps Lock on: no exit", 'X', false, true, 'x', 'X'},
        {"Shift+x, Caps Lock on (Shift undoes it)", 'x', true, true, 'X', 'x'},
        {"Shift+x, Caps Lock on (a lock Shift leaves)", 'X', true, true, 'X', 'X'},
        {"n, Caps Lock on", 'N', false, true, 'n', 'N'},
        {"b, Caps Lock on", 'B', false, true, 'b', 'B'},
        {"s, Caps Lock on", 'S', false, true, 's', 'S'},
        {"p, Caps Lock on", 'P', false, true, 'p', 'P'},
        {"t, Caps Lock on", 'T', false, true, 't', 'T'},
        {"e at the prompt, Caps Lock on", 'E', false, true, 'e', 'E'},
        {"r at the prompt, Caps Lock on", 'R', false, true, 'r', 'R'},
        {"Shift+a, Caps Lock on", 'a', true, true, 'A', 'a'},
        {"a latched Shift, Caps Lock off", 'A', false, false, 'A', 'A'},
        {"z, Caps Lock on", 'Z', false, true, 'z', 'Z'},
        {"+, Caps Lock on", '+', true, true, '+', '+'},
        {"2, Caps Lock on", '2', false, true, '2', '2'},
        {"space, Caps Lock on", ' ', false, true, ' ', ' '},
        {"@ and [ are no letters", '@', false, true, '@', '@'},
        {"[", '[', false, true, '[', '['},
    };
    for (const caps_case& c : cases) {
        text_modifiers modifiers;
        modifiers.shift = c.shift;
        modifiers.caps_lock = c.caps_lock;
        // Goes through uint8_t on both sides of the comparison, because char may be signed.
        typed_char typed = map_typed_char(static_cast<uint8_t>(c.typed), modifiers);
        EXPECT_EQ(typed.key, static_cast<uint8_t>(c.key)) << c.name;
        EXPECT_EQ(typed.line, static_cast<uint8_t>(c.line)) << c.name;
    }
}

// ---- the gamepad --------------------------------------------------------------------

std::string pad_bytes(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

TEST(gamepad_map, buttons_give_the_bytes_of_the_game_keys) {
    const std::vector<std::pair<pad_control, std::string>> cases = {
        {pad_control::dpad_left, "4"}, {pad_control::dpad_right, "6"},
        {pad_control::dpad_down, "2"}, {pad_control::a, " "},
        {pad_control::b, "5"},         {pad_control::start, "p"},
        {pad_control::other, ""},
    };
    for (const auto& c : cases) {
        // A fresh state for each control, so that a direction held in one case cannot repeat in
        // the next.
        pad_repeat pad;
        std::vector<uint8_t> bytes;
        pad_press(pad, c.first, 1000, bytes);
        EXPECT_EQ(pad_bytes(bytes), c.second) << static_cast<int>(c.first);
        // Buttons other than the d-pad's give one byte and hold nothing.
        bytes.clear();
        pad_repeats(pad, 100000, bytes);
        // Relies on the order of the pad_control values: the d-pad directions that repeat must
        // come no later than dpad_down, and the buttons after it. A value put in on the wrong side
        // changes what is expected here.
        EXPECT_EQ(pad_bytes(bytes), c.first <= pad_control::dpad_down ? c.second : "")
            << static_cast<int>(c.first);
    }
}

TEST(gamepad_map, a_held_direction_repeats_like_a_held_key) {
    pad_repeat pad;
    std::vector<uint8_t> bytes;
    // The press itself gives the first byte at once; pad_repeats gives the later ones.
    pad_press(pad, pad_control::dpad_left, 1000, bytes);
    EXPECT_EQ(pad_bytes(bytes), "4");
    // Steps of (time, bytes due then, milliseconds to the next).
    const std::vector<std::tuple<int64_t, std::string, int>> steps = {
        {1000, "", 300},
        {1299, "", 1},
        {1300, "4", 60},
        {1359, "", 1},
        {1360, "4", 60},
        {1420, "4", 60},
        // A late call gives one repeat, not a burst.
        {5000, "4", 60},
    };
    for (const auto& [now, wanted, wait] : steps) {
        // The pad functions add to the vector, so it is emptied before each step to see that
        // step's bytes alone.
        bytes.clear();
        EXPECT_EQ(pad_repeats(pad, now, bytes), wait) << now;
        EXPECT_EQ(pad_bytes(bytes), wanted) << now;
    }
    pad_release(pad, pad_control::dpad_left);
    bytes.clear();
    // -1 means that no repeat is to come: nothing is held.
    EXPECT_EQ(pad_repeats(pad, 6000, bytes), -1);
    EXPECT_EQ(pad_bytes(bytes), "");
}

TEST(gamepad_map, the_stick_has_a_dead_zone_and_no_flicker_at_its_edge) {
    // (x or y, value, bytes given)
    const std::vector<std::tuple<char, int, std::string>> moves = {
        {'x', -16384, ""},   // half way: not yet
        {'x', -16385, "4"},  // past it: left
        {'x', -13000, ""},   // back a little: still held, no second 4
        {'x', -16500, ""},   // and out again: still the same hold
        {'x', -12287, ""},   // let go
        {'x', -20000, "4"},  // a new push
        {'x', 0, ""},        // the middle
        {'x', 20000, "6"},   // right
        {'x', 32767, ""},    // all the way: the same hold
        {'x', 100, ""},      // back
        {'y', 20000, "2"},   // down
        {'y', 0, ""},        // back
        {'y', -32768, ""},   // up is nothing
    };
    pad_repeat pad;
    // All the moves act on one state, so each row depends on those before it and the order
    // matters. Left starts past -16384, still holds at -13000 and has ended by -12287; the gap
    // between the two limits keeps a trembling stick from giving a second 4.
    for (const auto& [axis, value, wanted] : moves) {
        std::vector<uint8_t> bytes;
        if (axis == 'x')
            pad_stick_x(pad, value, 1000, bytes);
        else
            pad_stick_y(pad, value, 1000, bytes);
        // All moves are made at time 1000, so no repeat can mix with the bytes of a push.
        EXPECT_EQ(pad_bytes(bytes), wanted) << axis << " " << value;
    }
    std::vector<uint8_t> bytes;
    EXPECT_EQ(pad_repeats(pad, 100000, bytes), -1) << "the stick rests: nothing held";
}

TEST(gamepad_map, d_pad_and_stick_together_are_one_held_direction) {
    pad_repeat pad;
    std::vector<uint8_t> bytes;
    pad_press(pad, pad_control::dpad_down, 1000, bytes);
    // The stick joins a direction that is already held, so it adds no byte; just the d-pad's 2 is
    // there.
    pad_stick_y(pad, 30000, 1100, bytes);
    EXPECT_EQ(pad_bytes(bytes), "2");
    pad_release(pad, pad_control::dpad_down);
    bytes.clear();
    // 1300 is 300 ms after the d-pad's press and 200 ms after the stick's. The repeat due now
    // shows that neither the stick's joining nor the d-pad's release started the delay again.
    pad_repeats(pad, 1300, bytes);
    EXPECT_EQ(pad_bytes(bytes), "2") << "the stick still holds it";
    // Lets go of the stick too. The push to the same 30000 below then counts as new, which it
    // would not if the old position were remembered.
    pad_release_all(pad);
    bytes.clear();
    EXPECT_EQ(pad_repeats(pad, 2000, bytes), -1);
    EXPECT_EQ(pad_bytes(bytes), "");
    // A pad plugged in again with its stick pushed: a fresh press.
    pad_stick_y(pad, 30000, 2100, bytes);
    EXPECT_EQ(pad_bytes(bytes), "2");
}

// ---- the key queue ---------------------------------------------------------------

// Every read below is watched: a byte or a wake-up the queue loses fails
// the test at the deadline, saying which read waited, instead of hanging.
std::vector<int> drain(key_wait_watch& watch, key_queue& queue) {
    std::vector<int> bytes;
    // A read of a stopped queue gives -1 even with keys left, so the loop has to end on a stop as
    // well, or it could go on collecting -1.
    while (key_byte_waiting(queue) && !key_queue_stopped(queue))
        bytes.push_back(watched_key_byte(watch, queue, "a byte of the drain, after", bytes.size()));
    return bytes;
}

TEST(key_queue, holds_fifteen_keys_and_drops_the_sixteenth) {
    key_queue queue;
    key_wait_watch watch(queue);
    EXPECT_FALSE(key_byte_waiting(queue));
    // Fills the queue with 'a' to 'o', one byte a key.
    for (int i = 0; i < 15; ++i) {
        uint8_t byte = static_cast<uint8_t>('a' + i);
        EXPECT_TRUE(push_key(queue, &byte, 1)) << i;
    }
    uint8_t extra = 'z';
    // A full queue refuses the new key and keeps the old ones; the drain below still finds the
    // first fifteen in order.
    EXPECT_FALSE(push_key(queue, &extra, 1));
    std::vector<int> bytes = drain(watch, queue);
    ASSERT_EQ(bytes.size(), 15u);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(bytes[i], 'a' + i);
    // Room again once read.
    EXPECT_TRUE(push_key(queue, &extra, 1));
    EXPECT_EQ(drain(watch, queue), std::vector<int>{'z'});
    // The empty text says that no watched read ran past its deadline.
    EXPECT_EQ(watch.overdue(), "");
}

TEST(key_queue, an_extended_key_is_one_key_of_two_bytes) {
    key_queue queue;
    key_wait_watch watch(queue);
    const uint8_t left[2] = {0, 75};
    // Room is counted in keys and not in bytes: fifteen keys of two bytes fit, 30 bytes in all.
    for (int i = 0; i < 15; ++i)
        EXPECT_TRUE(push_key(queue, left, 2)) << i;
    const uint8_t up[2] = {0, 72};
    EXPECT_FALSE(push_key(queue, up, 2));
    // Half read, the key still takes its place: the buffer stays full.
    EXPECT_EQ(watched_key_byte(watch, queue, "the first byte of the first key"), 0);
    EXPECT_FALSE(push_key(queue, up, 2));
    EXPECT_TRUE(key_byte_waiting(queue));
    EXPECT_EQ(watched_key_byte(watch, queue, "the second byte of the first key"), 75);
    // The key's place is free once its second byte has been read.
    EXPECT_TRUE(push_key(queue, up, 2));
    std::vector<int> bytes = drain(watch, queue);
    // Fourteen Left keys and the one Up key remain: 15 * 2 = 30 bytes, with Up's two bytes last.
    ASSERT_EQ(bytes.size(), 30u);
    EXPECT_EQ(bytes[28], 0);
    EXPECT_EQ(bytes[29], 72);
    EXPECT_EQ(watch.overdue(), "");
}

TEST(key_queue, the_line_input_reads_a_typed_letter_as_typed) {
    key_queue queue;
    key_wait_watch watch(queue);
    auto read = [&](key_reader reader, long number) {
        return watched_key_byte(watch, queue, "byte", number, reader);
    };
    const uint8_t lower_x = 'x', left[2] = {0, 75}, space = ' ';
    // The last argument is the byte for the line input, here the typed 'X', while a key read gets
    // the 'x'. Two equal keys are pushed so that each kind of reader can take one.
    ASSERT_TRUE(push_key(queue, &lower_x, 1, 'X'));
    ASSERT_TRUE(push_key(queue, &lower_x, 1, 'X'));
    ASSERT_TRUE(push_key(queue, left, 2, 'Q'));  // an extended key has no line byte
    // Pushed without a line byte: both kinds of reader then get the key's own byte.
    ASSERT_TRUE(push_key(queue, &space, 1));
    EXPECT_EQ(read(key_reader::key, 0), 'x');
    EXPECT_EQ(read(key_reader::line, 1), 'X');
    // The two bytes of one extended key are read here by different readers. The second must still
    // be the 75 that belongs to the 0.
    EXPECT_EQ(read(key_reader::line, 2), 0);
    EXPECT_EQ(read(key_reader::key, 3), 75);
    EXPECT_EQ(read(key_reader::line, 4), ' ');
    EXPECT_FALSE(key_byte_waiting(queue));
    EXPECT_EQ(watch.overdue(), "");
}

TEST(key_queue, the_line_input_passes_over_the_gamepads_keys) {
    key_queue queue;
    key_wait_watch watch(queue);
    auto read = [&](key_reader reader, long number) {
        return watched_key_byte(watch, queue, "byte", number, reader);
    };
    const uint8_t pad_space = ' ', pad_four = '4', typed = 'a';
    ASSERT_TRUE(push_key(queue, &pad_space, 1, not_for_line));
    // This '4' lies in front of the typed 'a'. The line read drops it on its way to the 'a', so
    // the key read after that gets the '4' pushed last and the queue is then empty.
    ASSERT_TRUE(push_key(queue, &pad_four, 1, not_for_line));
    ASSERT_TRUE(push_key(queue, &typed, 1));
    ASSERT_TRUE(push_key(queue, &pad_four, 1, not_for_line));
    EXPECT_EQ(read(key_reader::key, 0), ' ');
    EXPECT_EQ(read(key_reader::line, 1), 'a');
    EXPECT_EQ(read(key_reader::key, 2), '4');
    EXPECT_FALSE(key_byte_waiting(queue));
    // A line read waits past them for a key of its own.
    ASSERT_TRUE(push_key(queue, &pad_four, 1, not_for_line));
    // No read gives -2: a byte is 0 to 255 and a stop gives -1. A value left at -2 shows that the
    // read never returned one.
    int got = -2;
    // The read may begin before or after Enter is pushed. Either way it has to pass the '4' and
    // come back with 13, and not wake with the gamepad's byte or go on sleeping.
    std::thread reader([&] {
        got = watched_key_byte(watch, queue, "the line input's Enter after a gamepad key", -1,
                               key_reader::line);
    });
    const uint8_t enter = 13;
    ASSERT_TRUE(push_key(queue, &enter, 1));
    // got is written by the other thread, so it may be read only after the join.
    reader.join();
    EXPECT_EQ(watch.overdue(), "");
    EXPECT_EQ(got, 13);
    EXPECT_FALSE(key_byte_waiting(queue));
}

TEST(key_queue, a_waiting_read_wakes_on_a_push) {
    key_queue queue;
    key_wait_watch watch(queue);
    int got = -2;
    std::thread reader([&] { got = watched_key_byte(watch, queue, "the key pushed to wake it"); });
    // Waits until the read is really asleep, so that the push has a sleeper to wake and does not
    // just find its byte taken by a late read. The result is checked after the join, because
    // leaving the function with a thread not joined would end the program.
    const bool asleep = wait_until([&] { return key_readers_waiting(queue) == 1; });
    uint8_t key = 'q';
    push_key(queue, &key, 1);
    reader.join();
    EXPECT_TRUE(asleep) << "the read did not fall asleep within " << wait_limit.count() << " s";
    EXPECT_EQ(watch.overdue(), "");
    EXPECT_EQ(got, 'q');
    // The woken read must also have taken itself off the count of waiting readers.
    EXPECT_EQ(key_readers_waiting(queue), 0);
}

TEST(key_queue, a_stop_ends_waits_even_with_keys_left) {
    key_queue queue;
    key_wait_watch watch(queue);
    int got = -2;
    std::thread reader([&] { got = watched_key_byte(watch, queue, "the stop to end the read"); });
    const bool asleep = wait_until([&] { return key_readers_waiting(queue) == 1; });
    // Nothing was pushed, so the stop alone can end this read.
    stop_key_queue(queue);
    reader.join();
    EXPECT_TRUE(asleep) << "the read did not fall asleep within " << wait_limit.count() << " s";
    EXPECT_EQ(watch.overdue(), "");
    EXPECT_EQ(got, -1);
    EXPECT_TRUE(key_queue_stopped(queue));

    // The other order: a key is in the queue before the stop. The read still gives -1 and not the
    // 'k'.
    key_queue full;
    key_wait_watch full_watch(full);
    uint8_t key = 'k';
    push_key(full, &key, 1);
    stop_key_queue(full);
    EXPECT_EQ(watched_key_byte(full_watch, full, "the read of a stopped queue"), -1);
    EXPECT_EQ(full_watch.overdue(), "");
}

// The game's processor waits on the queue between polls: a key pushed
// after the count it last saw ends the wait, a key it has seen does not.
TEST(key_queue, a_wait_for_a_push_ends_with_a_new_key_or_the_stop_only) {
    using steady = std::chrono::steady_clock;
    key_queue queue;
    const uint8_t key = 'w';
    ASSERT_TRUE(push_key(queue, &key, 1));
    // The count is of pushes and not of keys waiting; the caller keeps it and passes it back to
    // say what it has already seen.
    const uint32_t seen = key_pushes(queue);
    EXPECT_EQ(seen, 1u);
    // The key is still unread in the queue, yet its push has been seen, so the wait must run out
    // its 20 ms and give false.
    EXPECT_FALSE(wait_for_push(queue, seen, steady::now() + std::chrono::milliseconds(20)))
        << "a key already seen ended the wait";
    // A push before or during the wait ends it, long before the deadline.
    bool woke = false;
    // The push below may come before this thread has begun to wait. The count is then already 2
    // and not the 1 passed in, so the wait ends at once and no wake-up is lost.
    std::thread waiter([&] { woke = wait_for_push(queue, seen, steady::now() + wait_limit); });
    ASSERT_TRUE(push_key(queue, &key, 1));
    waiter.join();
    EXPECT_TRUE(woke) << "the push did not end the wait within " << wait_limit.count() << " s";
    EXPECT_EQ(key_pushes(queue), 2u);
    // A stop ends it too.
    bool stopped = false;
    // Two pushes have been made, so with 2 as the count seen, the stop is all that can end this
    // wait early.
    std::thread stopped_waiter(
        [&] { stopped = wait_for_push(queue, 2, steady::now() + wait_limit); });
    stop_key_queue(queue);
    stopped_waiter.join();
    EXPECT_TRUE(stopped) << "the stop did not end the wait within " << wait_limit.count() << " s";
}

TEST(key_queue, bytes_cross_threads_in_order) {
    key_queue queue;
    key_wait_watch watch(queue);
    // 2000 bytes are 1000 keys of two bytes, far more than the 15 the queue holds, so it has to
    // fill and empty many times.
    constexpr int total = 2000;
    std::vector<int> got;
    std::thread reader([&] {
        while (static_cast<int>(got.size()) < total) {
            const int byte = watched_key_byte(watch, queue, "byte", static_cast<long>(got.size()));
            // A stopped queue gives -1, which ends the reader; without this it would ask for ever
            // for bytes that do not come.
            if (byte < 0)
                break;
            got.push_back(byte);
        }
    });
    // Pushes wait for room while the reader reads, and give up once the
    // watch has stopped the queue.
    for (int i = 0; i < total / 2 && !key_queue_stopped(queue); ++i) {
        // The second byte runs from 1 to 200 and is never 0, so a lost or swapped byte shows up as
        // a 0 in the wrong place.
        const uint8_t key[2] = {0, static_cast<uint8_t>(i % 200 + 1)};
        // A refused push is tried again until the reader has made room. The check for a stop keeps
        // this from spinning on when no one reads any more.
        while (!push_key(queue, key, 2) && !key_queue_stopped(queue))
            std::this_thread::yield();
    }
    reader.join();
    EXPECT_EQ(watch.overdue(), "");
    ASSERT_EQ(got.size(), static_cast<size_t>(total));
    for (int i = 0; i < total / 2; ++i) {
        ASSERT_EQ(got[2 * i], 0) << i;
        ASSERT_EQ(got[2 * i + 1], i % 200 + 1) << i;
    }
}

// ---- layout ---------------------------------------------------------------------------

struct layout_case {
    int width, height;
    screen_rect shown;
    int scale_x, scale_y;
};

TEST(scaling, the_picture_is_4_to_3_centred_and_enlarged_by_whole_multiples) {
    // At 1920 x 1080 the height sets the size: the width is 1080 * 4 / 3 = 1440 and the bars are
    // (1920 - 1440) / 2 = 240 wide. 1440 / 320 = 4.5 and 1080 / 200 = 5.4 round up to scales of 5
    // and 6. At 800 x 400 the width 533.3 is cut to 533, and half of the 267 columns left over
    // gives x 133.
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
    // The steps of 37 and 41 share no factor with 3, 4 or 10, so the sizes leave many different
    // remainders for the rounding to deal with.
    for (int w = 320; w <= 4000; w += 37) {
        for (int h = 240; h <= 3000; h += 41) {
            picture_layout layout = layout_picture(w, h);
            const screen_rect& r = layout.shown;
            std::string name = std::to_string(w) + "x" + std::to_string(h);
            ASSERT_TRUE(r.w == w || r.h == h) << name;  // fills one side
            ASSERT_LE(r.x + r.w, w) << name;
            ASSERT_LE(r.y + r.h, h) << name;
            // An odd number of columns left over cannot be split evenly, so one side may have one
            // more: 800 - 533 = 267 with x 133 leaves a difference of 1.
            ASSERT_LE(std::abs((w - r.w) - 2 * r.x), 1) << name;  // centred
            ASSERT_LE(std::abs((h - r.h) - 2 * r.y), 1) << name;
            // One pixel of width changes this by 3 and one of height by 4, so 4 allows for one
            // rounded pixel. 533 x 400 gives 1599 - 1600 = -1.
            ASSERT_LE(std::abs(r.w * 3 - r.h * 4), 4) << name;  // 4:3 to a pixel
            // The smallest whole multiple at least as large as shown: the
            // smoothing step then only ever shrinks, by less than 2.
            ASSERT_GE(320 * layout.scale_x, r.w) << name;
            // One multiple less must be too small. At a width of exactly 320 the scale is 1, and
            // 320 * 0 is less than 320.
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
    // An exact fit counts: 960 x 720 gets the full size. 1024 x 700 lacks 20 rows for it and drops
    // to 640 x 480, and 639 x 479 lacks a single pixel for that. 320 x 240 is given even where it
    // does not fit.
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
        // The place of the picture's area inside the frame, not of the frame itself.
        screen_rect place;
    };
    // The framed window is centred, then the place moves in by the frame's top and left. In the
    // first case 642 x 501 with its frame gives x (1280 - 642) / 2 + 1 = 320 and y 109 + 20 = 129.
    // The panel in the second case adds its 32 rows: 32 + 115 + 24 = 171. In the last the frame is
    // larger than the desktop, so half the difference is negative: x is 10 - 11 + 1 = 0.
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

// The same picture made the long way: enlarged by whole multiples with
// nearest neighbour, then sampled linearly at each shown pixel's centre.
uint32_t reference_pixel(const std::vector<uint32_t>& source, int sx, int sy, int w, int h, int x,
                         int y) {
    const int big_w = 320 * sx;
    const int big_h = 200 * sy;
    // Takes the centre of the shown pixel to the enlarged picture and back to an index, which is
    // why 0.5 is added and taken off. For w 533 and sx 2, x 0 lands at 0.5 * 640 / 533 - 0.5,
    // about 0.1: nine parts of column 0 and one of column 1. The clamp keeps the outer pixels
    // inside the picture.
    double u = std::clamp((x + 0.5) * big_w / w - 0.5, 0.0, big_w - 1.0);
    double v = std::clamp((y + 0.5) * big_h / h - 0.5, 0.0, big_h - 1.0);
    int u0 = static_cast<int>(u), v0 = static_cast<int>(v);
    // In the last column or row there is no next neighbour, so the pixel is blended with itself.
    int u1 = std::min(u0 + 1, big_w - 1), v1 = std::min(v0 + 1, big_h - 1);
    double fu = u - u0, fv = v - v0;
    // The enlarged picture is not stored: dividing by the scale finds the source pixel that a
    // position in it was copied from.
    auto big = [&](int bx, int by) { return source[(by / sy) * 320 + bx / sx]; };
    uint32_t result = 0;
    // Each of the four bytes, alpha included, is blended on its own. A blend of values up to 255
    // stays within 255, so no channel spills into the next.
    for (int shift = 0; shift < 32; shift += 8) {
        auto c = [&](uint32_t p) { return static_cast<double>((p >> shift) & 255); };
        double top = c(big(u0, v0)) * (1 - fu) + c(big(u1, v0)) * fu;
        double bottom = c(big(u0, v1)) * (1 - fu) + c(big(u1, v1)) * fu;
        result |= static_cast<uint32_t>(std::lround(top * (1 - fv) + bottom * fv)) << shift;
    }
    return result;
}

std::vector<uint8_t> random_screen(uint32_t seed) {
    std::vector<uint8_t> screen(320 * 200);
    for (uint8_t& p : screen) {
        // A linear congruential step in 32 bits that wraps by design. The same seed gives the same
        // screen in each run, and bits 16 to 23 are used because the lowest bits of such a
        // sequence repeat after a few steps.
        seed = seed * 1103515245u + 12345u;
        p = static_cast<uint8_t>(seed >> 16);
    }
    return screen;
}

std::vector<uint32_t> random_colours(uint32_t seed) {
    std::vector<uint32_t> colours(256);
    for (uint32_t& c : colours) {
        seed = seed * 1103515245u + 12345u;
        // The alpha byte is fixed at 255 and the 24 bits below it come from the upper bits of the
        // seed.
        c = 0xFF000000u | (seed >> 8);
    }
    return colours;
}

scaled_picture picture_for(int width, int height) {
    picture_layout layout = layout_picture(width, height);
    scaled_picture picture;
    // Sizes the picture for a window of this size; the first update_scaled_picture then draws all
    // of its rows.
    resize_scaled_picture(picture, layout.shown.w, layout.shown.h, layout.scale_x, layout.scale_y);
    return picture;
}

TEST(sharp_scale, matches_whole_multiples_then_smoothing) {
    std::vector<uint8_t> screen = random_screen(7);
    std::vector<uint32_t> colours = random_colours(11);
    // The screen with its colours already looked up, which is what reference_pixel samples from.
    std::vector<uint32_t> source(320 * 200);
    for (int i = 0; i < 320 * 200; ++i)
        source[i] = colours[screen[i]];
    for (auto size : std::vector<std::pair<int, int>>{
             {960, 720}, {533, 400}, {1440, 1080}, {1280, 960}, {320, 240}}) {
        picture_layout layout = layout_picture(size.first, size.second);
        const int w = layout.shown.w, h = layout.shown.h;
        scaled_picture picture = picture_for(size.first, size.second);
        std::vector<std::pair<int, int>> runs;
        update_scaled_picture(picture, screen.data(), colours.data(), runs);
        // A run is a first row and the row after the last, so a first update gives the one run 0
        // to h.
        EXPECT_EQ(runs, (std::vector<std::pair<int, int>>{{0, h}})) << w << "x" << h;
        int worst = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                uint32_t got = picture.pixels[static_cast<size_t>(y) * w + x];
                uint32_t want = reference_pixel(source, layout.scale_x, layout.scale_y, w, h, x, y);
                for (int shift = 0; shift < 32; shift += 8) {
                    int d = std::abs(static_cast<int>((got >> shift) & 255) -
                                     static_cast<int>((want >> shift) & 255));
                    worst = std::max(worst, d);
                }
            }
        }
        // The taps carry whole-number weights of at most 255, while the reference blends in
        // double, so a channel may differ by up to 2.
        EXPECT_LE(worst, 2) << w << "x" << h;
    }
}

TEST(sharp_scale, a_frame_redoes_only_the_rows_that_changed) {
    std::vector<uint8_t> screen = random_screen(3);
    std::vector<uint32_t> colours = random_colours(5);
    scaled_picture picture = picture_for(960, 720);
    std::vector<std::pair<int, int>> runs;
    update_scaled_picture(picture, screen.data(), colours.data(), runs);

    runs.clear();
    update_scaled_picture(picture, screen.data(), colours.data(), runs);
    EXPECT_TRUE(runs.empty()) << "nothing changed";

    // One pixel in screen row 100: rows 100 * 3.6 = 360 up to 363.6 of 720.
    screen[100 * 320 + 17] ^= 0x55;
    runs.clear();
    update_scaled_picture(picture, screen.data(), colours.data(), runs);
    ASSERT_EQ(runs.size(), 1u);
    // Row 360 is the first to show screen row 100. The limits leave one row on each side for
    // blending with the neighbouring rows.
    EXPECT_GE(runs[0].first, 359);
    EXPECT_LE(runs[0].second, 365);
    EXPECT_GE(runs[0].second - runs[0].first, 3);
    // A new picture drawn in full from the same screen must equal the one brought up to date in
    // part, so the rows left alone held nothing stale.
    scaled_picture fresh = picture_for(960, 720);
    std::vector<std::pair<int, int>> fresh_runs;
    update_scaled_picture(fresh, screen.data(), colours.data(), fresh_runs);
    EXPECT_EQ(picture.pixels, fresh.pixels);

    // Two rows far apart: two runs.
    screen[10 * 320] ^= 1;
    screen[190 * 320 + 319] ^= 1;
    runs.clear();
    update_scaled_picture(picture, screen.data(), colours.data(), runs);
    EXPECT_EQ(runs.size(), 2u);

    // One colour register: the whole picture.
    colours[200] ^= 0x00010101u;
    runs.clear();
    update_scaled_picture(picture, screen.data(), colours.data(), runs);
    // A changed colour redoes all 720 rows as one run, whichever rows use index 200.
    EXPECT_EQ(runs, (std::vector<std::pair<int, int>>{{0, 720}}));
}

TEST(sharp_scale, blends_only_neighbours_and_only_at_their_edges) {
    for (auto side : std::vector<std::pair<int, int>>{
             {320, 960}, {200, 720}, {320, 533}, {200, 1080}, {200, 240}}) {
        int source = side.first, shown = side.second;
        // Rounds up to the whole multiple: 533 from 320 gives (533 + 319) / 320 = 2, and 960 gives
        // exactly 3.
        int scale = (shown + source - 1) / source;
        std::vector<scale_tap> taps = sharp_scale_taps(source, scale, shown);
        ASSERT_EQ(static_cast<int>(taps.size()), shown);
        int blended = 0;
        for (int i = 0; i < shown; ++i) {
            const scale_tap& t = taps[i];
            // A shown pixel mixes two source pixels at most, and these must be next to each other
            // or the same one.
            ASSERT_TRUE(t.second == t.first || t.second == t.first + 1) << shown << " " << i;
            ASSERT_LE(t.weight, 255);
            if (i > 0) {
                // The source position must not go back from one shown pixel to the next.
                ASSERT_GE(t.first, taps[i - 1].first);
            }
            blended += t.weight != 0 ? 1 : 0;
        }
        // From two shown pixels per source pixel on, each source pixel's
        // centre is shown as the pixel itself.
        for (int s = 0; shown >= 2 * source && s < source; ++s) {
            // With 720 shown from 200, source pixel 0 covers 0 to 3.6 and its centre 1.8 falls in
            // shown pixel 1. The loop's condition skips sizes below twice the source, such as 533
            // from 320, where this need not hold.
            int centre = static_cast<int>((s + 0.5) * shown / source);
            EXPECT_EQ(taps[centre].weight, 0) << shown << " " << s;
            EXPECT_EQ(taps[centre].first, s) << shown << " " << s;
        }
        // At most one blended shown pixel per edge between source pixels.
        EXPECT_LE(blended, source - 1) << shown;
    }
    // A whole multiple blends nothing.
    for (const scale_tap& t : sharp_scale_taps(320, 3, 960))
        EXPECT_EQ(t.weight, 0);
}

// ---- the bell -------------------------------------------------------------------------

struct beep {
    // All in samples, counted from the start of the vector given to beeps_in.
    int start;
    int length;
    int sign_changes;
};

// The sounding stretches of samples: runs of non-zero samples (a square
// wave never passes through zero while it sounds).
std::vector<beep> beeps_in(const std::vector<int16_t>& samples) {
    std::vector<beep> beeps;
    // The loop has no step of its own: a silent sample moves i on by one, and a beep moves it to
    // the first sample after the beep.
    for (size_t i = 0; i < samples.size();) {
        if (samples[i] == 0) {
            ++i;
            continue;
        }
        beep b{static_cast<int>(i), 0, 0};
        size_t j = i;
        while (j < samples.size() && samples[j] != 0) {
            // The first sample of a beep has no neighbour within it, so j > i keeps it from
            // counting as a change of sign.
            if (j > i && (samples[j] > 0) != (samples[j - 1] > 0))
                ++b.sign_changes;
            ++j;
        }
        b.length = static_cast<int>(j - i);
        beeps.push_back(b);
        i = j;
    }
    return beeps;
}

// rung is the number of bells rung so far in all, not how many to add, and voice remembers from
// call to call what it has played. play(voice, 4, ...) after play(voice, 3, ...) therefore sounds
// one more bell.
std::vector<int16_t> play(bell_voice& voice, uint32_t rung, int frames, int rate, int chunk) {
    std::vector<int16_t> samples(frames);
    for (int at = 0; at < frames; at += chunk) {
        // The last piece may be shorter: 48000 samples in pieces of 512 end with one of 384.
        int n = std::min(chunk, frames - at);
        fill_bell_samples(voice, rung, samples.data() + at, n, rate);
    }
    return samples;
}

TEST(bell_wave, one_bell_is_a_third_of_a_second_of_900_hz_square_wave) {
    for (int rate : {44100, 48000}) {
        bell_voice voice;
        std::vector<int16_t> samples = play(voice, 1, rate, rate, 512);
        std::vector<beep> beeps = beeps_in(samples);
        ASSERT_EQ(beeps.size(), 1u) << rate;
        double seconds = static_cast<double>(beeps[0].length) / rate;
        // At 48000 samples a second this is 16000 samples, give or take 960.
        EXPECT_NEAR(seconds, 1.0 / 3, 0.02) << rate;
        // A full wave changes sign twice, hence the half: 900 Hz over a third of a second is about
        // 600 changes.
        double hz = beeps[0].sign_changes / 2.0 / seconds;
        EXPECT_NEAR(hz, 900, 20) << rate;
        for (int16_t s : samples)
            ASSERT_TRUE(s == 0 || s == bell_amplitude || s == -bell_amplitude);
    }
}

TEST(bell_wave, bells_in_a_row_are_separate_beeps) {
    const int rate = 48000;
    bell_voice voice;
    // Three bells rung at once, played through callbacks of 441 samples.
    std::vector<int16_t> samples = play(voice, 3, 2 * rate, rate, 441);
    std::vector<beep> beeps = beeps_in(samples);
    ASSERT_EQ(beeps.size(), 3u);
    for (size_t i = 1; i < beeps.size(); ++i) {
        int gap = beeps[i].start - (beeps[i - 1].start + beeps[i - 1].length);
        // At 48000 samples a second the silence between two beeps must be 1920 to 7200 samples
        // long.
        EXPECT_GE(gap, rate * 40 / 1000) << i;   // clearly apart
        EXPECT_LE(gap, rate * 150 / 1000) << i;  // still a quick series
        EXPECT_EQ(beeps[i].length, beeps[0].length);
    }
    // Played out: silence until the next bell, which then sounds at once.
    std::vector<int16_t> quiet = play(voice, 3, rate / 10, rate, 441);
    EXPECT_TRUE(beeps_in(quiet).empty());
    std::vector<int16_t> again = play(voice, 4, rate / 10, rate, 441);
    ASSERT_FALSE(beeps_in(again).empty());
    EXPECT_EQ(beeps_in(again)[0].start, 0);
}

TEST(bell_wave, a_long_backlog_is_cut_short) {
    const int rate = 8000;
    bell_voice voice;
    // 20 s at the length and gaps checked above have room for some 41 to 53 beeps, so a voice that
    // cut nothing would go past the limit if that is lower. The bells beyond bell_backlog are
    // dropped and not put off.
    std::vector<int16_t> samples = play(voice, 1000, 20 * rate, rate, 256);
    EXPECT_EQ(beeps_in(samples).size(), static_cast<size_t>(bell_backlog));
}

// ---- frames and shots --------------------------------------------------------------------

TEST(frame, registers_give_8_bit_colours_and_indices_pick_them) {
    std::vector<uint8_t> registers(768, 0);
    // Colour c has its red, green and blue at 3c, 3c + 1 and 3c + 2, each 0 to 63.
    registers[3 * 1 + 0] = 63;  // colour 1: red 63, green 1, blue 32
    registers[3 * 1 + 1] = 1;
    registers[3 * 1 + 2] = 32;
    registers[3 * 255 + 2] = 63;
    uint32_t colours[256];
    registers_to_argb(registers.data(), colours);
    // Unused registers still give an opaque black: the alpha byte is set for each colour and does
    // not depend on the registers.
    EXPECT_EQ(colours[0], 0xFF000000u);
    EXPECT_EQ(colours[1], 0xFFFF0482u);  // (v * 255 + 31) / 63: 255, 4, 130
    EXPECT_EQ(colours[255], 0xFF0000FFu);

    std::vector<uint8_t> screen(320 * 200, 0);
    screen[0] = 1;
    screen[199 * 320 + 319] = 255;
    // The pitch is in pixels, not bytes, and ten wider than the screen, so a row must start at y *
    // pitch and not at y * 320.
    const int pitch = 330;
    std::vector<uint32_t> out(pitch * 200, 0x12345678u);
    screen_to_argb(screen.data(), colours, out.data(), pitch);
    EXPECT_EQ(out[0], 0xFFFF0482u);
    EXPECT_EQ(out[1], 0xFF000000u);
    EXPECT_EQ(out[199 * pitch + 319], 0xFF0000FFu);
    // out[329] is the last of the ten spare pixels after row 0 and keeps its filler.
    EXPECT_EQ(out[pitch - 1], 0x12345678u);  // padding untouched
}

TEST(frame, a_shot_makes_each_pixel_5_wide_and_6_high) {
    std::vector<uint8_t> screen(320 * 200);
    for (int i = 0; i < 320 * 200; ++i)
        screen[i] = static_cast<uint8_t>(i * 7 + i / 320);
    std::vector<uint8_t> shot(shot_width * shot_height);
    enlarge_for_shot(screen.data(), shot.data());
    EXPECT_EQ(shot_width, 1600);
    EXPECT_EQ(shot_height, 1200);
    for (int y = 0; y < shot_height; ++y) {
        for (int x = 0; x < shot_width; ++x) {
            // Whole division finds the source pixel: shot pixel 1599, 1199 comes from screen pixel
            // 319, 199.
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
    // Nothing was written to 0002 here, yet it is not offered again: reserving a name takes it.
    // 0003 is there already, so 0004 is next.
    EXPECT_EQ(reserve_shot_name(folder), folder + "/zantik-0004.png");
    EXPECT_EQ(read_file(folder + "/zantik-0001.png"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(read_file(folder + "/zantik-0003.png"), (std::vector<uint8_t>{4, 5}));
    // A folder that does not exist gives no name at all.
    EXPECT_EQ(reserve_shot_name(folder + "/no-such-folder"), "");
}

// ---- when a frame is presented ---------------------------------------------------------

TEST(frame_pacing, a_change_waits_for_its_slot_unless_a_key_came_or_a_present_is_forced) {
    struct pacing_case {
        const char* what;
        bool forced, key, framed_once;
        uint32_t changes;  // the picture shown is at counter 5, its frame at 1000 us
        int64_t now_us;
        present_step step;
        int64_t wait_us;
    };
    // The slot opens one frame time after the last frame: 1000 + 16667 = 17667, so at 1200 there
    // are 16467 us to go and at 17667 none. A key skips the wait but does not build a frame
    // without a change; a forced present builds one even so.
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
        // Starts at a value no case expects, so the step must set the wait even where it is 0.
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
    // The pixels have index 7 now, but that is black as well, so no colour on the window changes
    // and this is no frame.
    EXPECT_FALSE(take_picture(present, screen.data(), colours.data(), 3, 500));
    present.forced = false;  // drawn all the same, as the first present is
    // The change is still taken as dealt with; otherwise the same picture would be built again and
    // again.
    EXPECT_EQ(present.shown_changes, 3u);
    EXPECT_FALSE(present.framed_once);
    int64_t wait_us = -1;
    // framed_once is still false, so the next change need not wait for a slot.
    EXPECT_EQ(next_present_step(present, 4, 600, 16667, wait_us), present_step::build);
    // The first visible fade step is a frame at once, and paces the next.
    colours[7] = 0xFF040404u;
    present.key_since_frame = true;
    EXPECT_TRUE(take_picture(present, screen.data(), colours.data(), 4, 700));
    EXPECT_TRUE(present.framed_once);
    // The frame answers the key, so the change after it has to wait for its slot again.
    EXPECT_FALSE(present.key_since_frame);
    EXPECT_EQ(present.last_frame_us, 700);
    EXPECT_EQ(present.shown_picture[100 * 320 + 160], 0xFF040404u);
    EXPECT_EQ(present.shown_picture[99 * 320 + 160], 0xFF000000u);
    EXPECT_EQ(next_present_step(present, 5, 800, 16667, wait_us), present_step::wait_for_slot);
    // The frame was at 700, so the slot opens at 700 + 16667 = 17367, which is 16567 after 800.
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
    // The screen is the same as in the call before; pixel 5 of row 100 already has index 9, and
    // the new colour alone makes the frame.
    EXPECT_TRUE(take_picture(present, screen.data(), colours.data(), 7, 22000));
    EXPECT_EQ(present.shown_picture[100 * 320 + 5], 0xFFFFFFFFu);
    screen[150 * 320 + 1] = 9;
    // The other way round: the colours stay and one index changes, in a row that was not touched
    // before.
    EXPECT_TRUE(take_picture(present, screen.data(), colours.data(), 8, 23000));
    EXPECT_EQ(present.shown_picture[150 * 320 + 1], 0xFFFFFFFFu);
    EXPECT_EQ(present.last_frame_us, 23000);
}

// ---- the icon ----------------------------------------------------------------------------------

std::vector<uint8_t> picture_file(int width, int height, const std::vector<int>& column_order) {
    // Stands for the palette at the front of a picture file. decode_emblem gets its colours from
    // the registers passed to it, so these bytes must have no effect.
    std::vector<uint8_t> bytes(1536, 0xEE);
    bytes.push_back(static_cast<uint8_t>(width));
    bytes.push_back(static_cast<uint8_t>(width >> 8));
    bytes.push_back(static_cast<uint8_t>(height));
    bytes.push_back(static_cast<uint8_t>(height >> 8));
    // The indices go in as they lie in the file: down the first column, then down the next.
    for (int index : column_order) {
        bytes.push_back(static_cast<uint8_t>(index));
        bytes.push_back(0x7A);  // high byte: not part of the index
    }
    return bytes;
}

TEST(emblem, pictures_are_read_column_by_column_through_the_palette) {
    std::vector<uint8_t> palette_file(256 * 6, 0);
    // Entry 1 pure red, entry 2 pure blue, high bytes set to show they are ignored.
    palette_file[6 * 1] = 63;
    palette_file[6 * 1 + 1] = 0xC0;
    palette_file[6 * 2 + 4] = 63;
    palette_file[6 * 2 + 5] = 0x01;
    uint8_t registers[768];
    ASSERT_TRUE(decode_palette_file(palette_file, registers));
    EXPECT_EQ(registers[3], 63);
    // Entry 2 starts at register 6, and its blue is the third one, 8.
    EXPECT_EQ(registers[8], 63);

    // 2 wide, 3 high; column 0 is 1,2,0 from the top, column 1 is 0,0,1.
    std::vector<uint8_t> picture = picture_file(2, 3, {1, 2, 0, 0, 0, 1});
    emblem_picture emblem;
    ASSERT_TRUE(decode_emblem(picture, registers, emblem));
    EXPECT_EQ(emblem.width, 2);
    EXPECT_EQ(emblem.height, 3);
    // The result is in rows while the file is in columns, so the indices 1, 2, 0 from the top of
    // column 0 are found at positions 0, 2 and 4.
    const std::vector<uint32_t> expected = {0xFFFF0000u, 0xFF000000u,   // row 0
                                            0xFF0000FFu, 0xFF000000u,   // row 1
                                            0xFF000000u, 0xFFFF0000u};  // row 2
    EXPECT_EQ(emblem.argb, expected);

    // One byte short: the last pixel lacks its high byte. Although that byte is not used, the file
    // is refused.
    picture.pop_back();
    EXPECT_FALSE(decode_emblem(picture, registers, emblem));
    EXPECT_FALSE(decode_emblem(picture_file(0, 3, {}), registers, emblem));
    EXPECT_FALSE(decode_palette_file(std::vector<uint8_t>(100, 0), registers));
}

// ---- the timing log
// -------------------------------------------------------------------------------

TEST(latency_log, a_key_is_answered_by_the_first_frame_that_shows_a_later_change) {
    std::string path = make_scratch_folder() + "/log.txt";
    latency_log log;
    log.file = std::fopen(path.c_str(), "w");
    ASSERT_NE(log.file, nullptr);
    const uint8_t letter[1] = {'a'};
    const uint8_t left[2] = {0, 75};
    // The arguments are the time in microseconds, the count of changes when the key came, and the
    // key's bytes.
    log_key(log, 1000, 5, letter, 1);
    // The frame shows change 5, and the key came at count 5. Only a frame with a higher count can
    // show what the key did, so the key goes on waiting.
    log_present(log, 1200, 5, 300);  // nothing new yet
    log_key(log, 1300, 5, left, 2);
    // Count 9 is past both keys' 5, so this frame answers both, the older first: 5000 - 1000 =
    // 4000 and 5000 - 1300 = 3700.
    log_present(log, 5000, 9, 300);   // answers both
    log_present(log, 9000, 12, 300);  // no key left
    // No frame follows, so this key gets no latency line and is the one still pending at the end.
    log_key(log, 9500, 12, letter, 1);
    log_registers_loaded(log, 9600);
    // Closing writes out what the stream still buffers, so it has to come before the file is read
    // back.
    std::fclose(log.file);

    std::ifstream in(path);
    std::vector<std::string> latencies;
    std::string line;
    std::vector<std::string> keys;
    int loads = 0;
    while (std::getline(in, line)) {
        // rfind with position 0 can match only at the start of the line, so this asks whether the
        // line begins with the word. The 8 below is the length of "latency " with its space.
        if (line.rfind("latency ", 0) == 0)
            latencies.push_back(line.substr(8));
        if (line.rfind("key ", 0) == 0)
            keys.push_back(line);
        if (line == "load 9600")
            ++loads;
    }
    EXPECT_EQ(latencies, (std::vector<std::string>{"4000", "3700"}));
    // A key line has the time, the count and then the bytes in decimal, so Left ends in "0 75".
    EXPECT_EQ(keys,
              (std::vector<std::string>{"key 1000 5 97", "key 1300 5 0 75", "key 9500 12 97"}));
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(log.pending.size(), 1u);
}

}  // namespace
