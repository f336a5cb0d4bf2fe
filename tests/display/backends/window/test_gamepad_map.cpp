// The gamepad's mapping: buttons to the game keys' bytes, a held
// direction's repeats, the stick's dead zone and the d-pad with the stick.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "display/backends/window/gamepad_map.h"

namespace {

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
        pad_repeat pad;
        std::vector<uint8_t> bytes;
        pad_press(pad, c.first, 1000, bytes);
        EXPECT_EQ(pad_bytes(bytes), c.second) << static_cast<int>(c.first);
        // Buttons other than the d-pad's give one byte and hold nothing.
        bytes.clear();
        pad_repeats(pad, 100000, bytes);
        EXPECT_EQ(pad_bytes(bytes), c.first <= pad_control::dpad_down ? c.second : "")
            << static_cast<int>(c.first);
    }
}

// The player's buttons: a bound option gives its byte once, a bound move
// repeats as the d-pad does; unbound buttons give nothing.
TEST(gamepad_map, bound_buttons_give_their_commands) {
    key_bindings bindings;
    bindings.buttons[static_cast<int>(play_command::next)] = {pad_button::x};
    bindings.buttons[static_cast<int>(play_command::left)] = {pad_button::left_shoulder};
    pad_repeat pad;
    bind_pad_buttons(pad, bindings);
    std::vector<uint8_t> bytes;
    pad_press(pad, pad_control::x, 1000, bytes);
    pad_press(pad, pad_control::y, 1000, bytes);
    pad_press(pad, pad_control::left_shoulder, 1000, bytes);
    EXPECT_EQ(pad_bytes(bytes), "n4");
    bytes.clear();
    EXPECT_EQ(pad_repeats(pad, 1000 + pad_repeat_delay_ms, bytes), pad_repeat_interval_ms);
    EXPECT_EQ(pad_bytes(bytes), "4");
    pad_release(pad, pad_control::left_shoulder);
    bytes.clear();
    EXPECT_EQ(pad_repeats(pad, 100000, bytes), -1);
    EXPECT_EQ(pad_bytes(bytes), "");
}

TEST(gamepad_map, a_held_direction_repeats_like_a_held_key) {
    pad_repeat pad;
    std::vector<uint8_t> bytes;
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
        bytes.clear();
        EXPECT_EQ(pad_repeats(pad, now, bytes), wait) << now;
        EXPECT_EQ(pad_bytes(bytes), wanted) << now;
    }
    pad_release(pad, pad_control::dpad_left);
    bytes.clear();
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
    for (const auto& [axis, value, wanted] : moves) {
        std::vector<uint8_t> bytes;
        if (axis == 'x')
            pad_stick_x(pad, value, 1000, bytes);
        else
            pad_stick_y(pad, value, 1000, bytes);
        EXPECT_EQ(pad_bytes(bytes), wanted) << axis << " " << value;
    }
    std::vector<uint8_t> bytes;
    EXPECT_EQ(pad_repeats(pad, 100000, bytes), -1) << "the stick rests: nothing held";
}

TEST(gamepad_map, d_pad_and_stick_together_are_one_held_direction) {
    pad_repeat pad;
    std::vector<uint8_t> bytes;
    pad_press(pad, pad_control::dpad_down, 1000, bytes);
    pad_stick_y(pad, 30000, 1100, bytes);
    EXPECT_EQ(pad_bytes(bytes), "2");
    pad_release(pad, pad_control::dpad_down);
    bytes.clear();
    pad_repeats(pad, 1300, bytes);
    EXPECT_EQ(pad_bytes(bytes), "2") << "the stick still holds it";
    pad_release_all(pad);
    bytes.clear();
    EXPECT_EQ(pad_repeats(pad, 2000, bytes), -1);
    EXPECT_EQ(pad_bytes(bytes), "");
    // A pad plugged in again with its stick pushed: a fresh press.
    pad_stick_y(pad, 30000, 2100, bytes);
    EXPECT_EQ(pad_bytes(bytes), "2");
}

}  // namespace
