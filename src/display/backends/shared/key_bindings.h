// The player's own keys: each play command may be given extra keys of the
// keyboard and extra buttons of a gamepad, besides its own, and the ready
// choice "arrow keys play" (← → ↓ move and drop, ↑ turns). A bound key
// gives the game the command's byte in play; the name entry still reads
// it as the PC's keyboard gives it. Only keys and buttons that no command
// or prompt uses may be bound, so that the SPACE waits, the pause and the
// top-ten prompt see what they always did.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "display/backends/shared/key_map.h"

enum class play_command {
    left,
    right,
    drop,
    turn,
    next,
    beep,
    stones,
    pause,
    speed,
    level,
    end,
    quit
};
constexpr int play_command_count = 12;

// The setting's name ("left", "next", ...), the byte the game reads for
// it and a few words for the settings file and the page's panel.
const char* command_name(play_command command);
uint8_t command_byte(play_command command);
const char* command_meaning(play_command command);

// The gamepad's buttons as a game controller names them.
enum class pad_button {
    a,
    b,
    x,
    y,
    back,
    guide,
    start,
    left_stick,
    right_stick,
    left_shoulder,
    right_shoulder,
    dpad_up,
    dpad_down,
    dpad_left,
    dpad_right,
};
constexpr int pad_button_count = 15;

// A key of the keyboard: one without a character (key set), or a typed
// character (key other, character set).
struct bound_key {
    key_id key = key_id::other;
    uint8_t character = 0;
};

struct key_bindings {
    bool arrow_keys_play = false;
    std::array<std::vector<bound_key>, play_command_count> keys{};
    std::array<std::vector<pad_button>, play_command_count> buttons{};
};

// A list of key names ("left f1 j"), separated by spaces: each a key
// without a character by name (left right up down home end page_up
// page_down insert delete tab escape backspace f1 .. f10) or one
// printable character. False with the reason for a name that is none of
// these, or a key that a command or a prompt uses already.
bool read_key_names(const std::string& text, std::vector<bound_key>& keys, std::string& why);
bool read_button_names(const std::string& text, std::vector<pad_button>& buttons, std::string& why);
std::string key_names(const std::vector<bound_key>& keys);
std::string button_names(const std::vector<pad_button>& buttons);
// One key's or button's name, as in those lists.
std::string key_name(const bound_key& key);
const char* button_name(pad_button button);

// The command a key, a typed character or a button is bound to in play
// ("arrow keys play" included); -1 for none.
int command_of_key(const key_bindings& bindings, key_id key);
int command_of_character(const key_bindings& bindings, uint8_t character);
int command_of_button(const key_bindings& bindings, pad_button button);

// The command another setting binds the key or button to already, or -1
// (the same key twice is refused, so that a key does one thing).
int command_holding(const key_bindings& bindings, const bound_key& key);
int command_holding(const key_bindings& bindings, pad_button button);

// A key-down's result (map_key_down's) with the bindings: a bound key
// gives its command's byte, and the name entry its own bytes.
key_result bind_key_result(const key_result& result, const key_press& press,
                           const key_bindings& bindings);
// A typed character with the bindings: a bound one gives its command's
// byte to every read but the name entry's.
typed_char bind_typed_char(const typed_char& typed, const key_bindings& bindings);
