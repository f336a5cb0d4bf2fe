// A gamepad as the game's keyboard. The d-pad and the left stick give the
// bytes of 4, 6 and 2 (left, right, drop), repeating while held as a held
// key does; A gives Space (turn, and go on at the SPACE waits), B gives 5
// (turn), Start gives p (pause). The player may bind the other buttons to
// play commands (key_bindings.h); a button bound to a move or the drop
// repeats as the d-pad does. The SDL side (sdl_gamepad.cpp) turns
// controller events into these calls; this part needs no SDL, so tests
// can drive it with any timing.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "display/backends/shared/key_bindings.h"

enum class pad_control {
    dpad_left,
    dpad_right,
    dpad_down,
    a,
    b,
    start,
    x,
    y,
    back,
    guide,
    left_stick,
    right_stick,
    left_shoulder,
    right_shoulder,
    dpad_up,
    other
};

// The stick counts as pushed past half of its way and as let go below
// three eighths, so that a stick resting near the edge does not flicker.
constexpr int stick_press = 16384;
constexpr int stick_release = 12288;
// A held direction repeats as a held key does.
constexpr int64_t pad_repeat_delay_ms = 300;
constexpr int64_t pad_repeat_interval_ms = 60;

// No button bound to a command (-1 for each).
constexpr std::array<int, pad_button_count> no_bound_buttons() {
    std::array<int, pad_button_count> none{};
    for (int& command : none)
        command = -1;
    return none;
}

// The held directions (left, right, down), each by d-pad and by stick, and
// when each repeats next.
struct pad_repeat {
    std::array<bool, 3> dpad{};
    std::array<bool, 3> stick{};
    std::array<bool, 3> button{};  // a bound button
    std::array<int64_t, 3> due{};
    // The command each button is bound to (-1: none), by pad_button.
    std::array<int, pad_button_count> bound = no_bound_buttons();
};

// The player's buttons (the settings in force) for the presses that follow.
void bind_pad_buttons(pad_repeat& pad, const key_bindings& bindings);

// Presses and releases at now_ms; the bytes for the game are appended.
void pad_press(pad_repeat& pad, pad_control control, int64_t now_ms, std::vector<uint8_t>& bytes);
void pad_release(pad_repeat& pad, pad_control control);
// The left stick's axes, -32768 .. 32767 (y grows downwards).
void pad_stick_x(pad_repeat& pad, int value, int64_t now_ms, std::vector<uint8_t>& bytes);
void pad_stick_y(pad_repeat& pad, int value, int64_t now_ms, std::vector<uint8_t>& bytes);
// A pad unplugged: nothing is held any more.
void pad_release_all(pad_repeat& pad);
// The repeats due by now_ms, appended; the milliseconds until the next
// one, or -1 while nothing is held.
int pad_repeats(pad_repeat& pad, int64_t now_ms, std::vector<uint8_t>& bytes);
