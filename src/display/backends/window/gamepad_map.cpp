/*
 * Turns gamepad presses, releases and stick moves into the key bytes the game reads. Three
 * sources, the d-pad, the stick and the bound buttons, each keep a flag per direction, and a
 * direction counts as held while at least one of its flags is set. A press or a push appends the
 * first byte and sets the time of the repeat; pad_repeats appends the later ones and tells the
 * caller how long it may sleep. Bindings take effect once bind_pad_buttons has filled the table of
 * commands.
 */
#include "display/backends/window/gamepad_map.h"

namespace {

// Indexed by direction, in the order direction_of and direction_of_command return: 0 left, 1
// right, 2 down. The arrays in pad_repeat use the same order.
constexpr uint8_t direction_bytes[3] = {'4', '6', '2'};

bool held(const pad_repeat& pad, int direction) {
    return pad.dpad[direction] || pad.stick[direction] || pad.button[direction];
}

// The game controller's name of a control, for the bindings.
int button_of(pad_control control) {
    // Controls with a fixed meaning (d-pad left, right and down, A, B, Start) end in the default,
    // so a binding can't replace them.
    switch (control) {
        case pad_control::x:
            return static_cast<int>(pad_button::x);
        case pad_control::y:
            return static_cast<int>(pad_button::y);
        case pad_control::back:
            return static_cast<int>(pad_button::back);
        case pad_control::guide:
            return static_cast<int>(pad_button::guide);
        case pad_control::left_stick:
            return static_cast<int>(pad_button::left_stick);
        case pad_control::right_stick:
            return static_cast<int>(pad_button::right_stick);
        case pad_control::left_shoulder:
            return static_cast<int>(pad_button::left_shoulder);
        case pad_control::right_shoulder:
            return static_cast<int>(pad_button::right_shoulder);
        case pad_control::dpad_up:
            return static_cast<int>(pad_button::dpad_up);
        default:
            return -1;
    }
}

// The command of a bound control; -1 for none.
int bound_command(const pad_repeat& pad, pad_control control) {
    // The -1 is caught here because it would index before the start of pad.bound.
    const int button = button_of(control);
    return button < 0 ? -1 : pad.bound[button];
}

// A command that moves or drops: its direction (0 left, 1 right, 2 down).
int direction_of_command(int command) {
    switch (static_cast<play_command>(command)) {
        case play_command::left:
            return 0;
        case play_command::right:
            return 1;
        case play_command::drop:
            return 2;
        default:
            return -1;
    }
}

// Sets one source of a direction; a direction that becomes held gives its
// byte at once and repeats after the delay.
void set_held(pad_repeat& pad, std::array<bool, 3>& source, int direction, bool down,
              int64_t now_ms, std::vector<uint8_t>& bytes) {
    // Read before the flag changes, so that the comparison below finds the moment the direction
    // becomes held. With the d-pad already left, pushing the stick left gives no second byte and
    // doesn't disturb the running repeat.
    const bool was = held(pad, direction);
    source[direction] = down;
    if (!was && held(pad, direction)) {
        bytes.push_back(direction_bytes[direction]);
        // Pressed at 1000, the first repeat is due at 1300; pad_repeats then goes on in steps of
        // 60.
        pad.due[direction] = now_ms + pad_repeat_delay_ms;
    }
}

// D-pad up gives -1: it has no direction of its own and is looked up among the bindings instead.
int direction_of(pad_control control) {
    switch (control) {
        case pad_control::dpad_left:
            return 0;
        case pad_control::dpad_right:
            return 1;
        case pad_control::dpad_down:
            return 2;
        default:
            return -1;
    }
}

// One stick axis: the direction below (negative) and above (positive).
void stick_axis(pad_repeat& pad, int value, int negative, int positive, int64_t now_ms,
                std::vector<uint8_t>& bytes) {
    const int sides[2] = {negative, positive};
    for (int side = 0; side < 2; ++side) {
        const int direction = sides[side];
        // -1 marks a side that means nothing to the game, as up on the y axis.
        if (direction < 0)
            continue;
        // The negative side is mirrored so that both sides share the thresholds; -32768 becomes
        // 32768, which an int holds.
        const int reach = side == 0 ? -value : value;
        // Between the two thresholds the flag keeps its state: 20000 presses, 14000 still holds,
        // 12000 lets go. Both sides are looked at on each call, so a jump from full left to full
        // right releases left and presses right.
        if (!pad.stick[direction] && reach > stick_press)
            set_held(pad, pad.stick, direction, true, now_ms, bytes);
        else if (pad.stick[direction] && reach < stick_release)
            set_held(pad, pad.stick, direction, false, now_ms, bytes);
    }
}

}  // namespace

void bind_pad_buttons(pad_repeat& pad, const key_bindings& bindings) {
    for (int b = 0; b < pad_button_count; ++b)
        pad.bound[b] = command_of_button(bindings, static_cast<pad_button>(b));
}

// The d-pad directions come first, then the bindings, then the fixed bytes of A, B and Start. An
// unbound button of the others appends nothing.
void pad_press(pad_repeat& pad, pad_control control, int64_t now_ms, std::vector<uint8_t>& bytes) {
    const int direction = direction_of(control);
    if (direction >= 0) {
        set_held(pad, pad.dpad, direction, true, now_ms, bytes);
        return;
    }
    const int command = bound_command(pad, control);
    if (command >= 0) {
        // A move or drop goes through the button flags and so repeats while held; another command
        // gives its byte once per press.
        if (direction_of_command(command) >= 0)
            set_held(pad, pad.button, direction_of_command(command), true, now_ms, bytes);
        else
            bytes.push_back(command_byte(static_cast<play_command>(command)));
        return;
    }
    switch (control) {
        case pad_control::a:
            bytes.push_back(' ');
            break;
        case pad_control::b:
            bytes.push_back('5');
            break;
        case pad_control::start:
            bytes.push_back('p');
            break;
        default:
            break;
    }
}

// Appends no byte. The due time may stay as it is, since set_held writes a new one when the
// direction is next pressed. If another source still holds the direction, its repeats go on.
void pad_release(pad_repeat& pad, pad_control control) {
    const int direction = direction_of(control);
    if (direction >= 0)
        pad.dpad[direction] = false;
    const int command = bound_command(pad, control);
    if (command >= 0 && direction_of_command(command) >= 0)
        pad.button[direction_of_command(command)] = false;
}

void pad_stick_x(pad_repeat& pad, int value, int64_t now_ms, std::vector<uint8_t>& bytes) {
    stick_axis(pad, value, 0, 1, now_ms, bytes);
}

void pad_stick_y(pad_repeat& pad, int value, int64_t now_ms, std::vector<uint8_t>& bytes) {
    stick_axis(pad, value, -1, 2, now_ms, bytes);
}

// The bindings stay for the presses that follow, and the due times are read only for held
// directions.
void pad_release_all(pad_repeat& pad) {
    pad.dpad = {};
    pad.stick = {};
    pad.button = {};
}

int pad_repeats(pad_repeat& pad, int64_t now_ms, std::vector<uint8_t>& bytes) {
    int64_t wait = -1;
    for (int direction = 0; direction < 3; ++direction) {
        if (!held(pad, direction))
            continue;
        // Due at 1300 but called at 1500, this appends one byte, moves the due time to 1560 and
        // leaves 60 to wait.
        if (pad.due[direction] <= now_ms) {
            bytes.push_back(direction_bytes[direction]);
            // One repeat per call: a late call does not make a burst.
            pad.due[direction] = now_ms + pad_repeat_interval_ms;
        }
        // Above zero here, because a due time that had passed was just moved ahead; the smallest
        // over the held directions is returned.
        const int64_t left = pad.due[direction] - now_ms;
        if (wait < 0 || left < wait)
            wait = left;
    }
    return static_cast<int>(wait);
}
