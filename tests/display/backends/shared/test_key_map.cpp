// The key mapping of the real-time back ends: which bytes a key down or
// typed text gives the game, and Caps Lock's part in the name entry.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "display/backends/shared/key_map.h"

namespace {

// One row of the key-down table: a press, and both halves of the result expected from it. The name
// is printed when a check fails, so it has to tell rows for the same key apart, such as held and
// not held.
struct key_case {
    const char* name;
    key_press press;
    // Expected bytes in the order the result holds them: one for a plain key, 0 and then a second
    // byte for an extended one (Left is 0, 75). Empty means that the key-down must give no byte.
    std::vector<int> bytes;
    window_action action;
};

// The flags are positional, in the order alt, num_lock, repeat, so a held F11 is
// press_of(key_id::f11, false, false, true). Swapping two of them still compiles and silently
// tests another press.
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
    // Repeats are wanted for keys that give bytes but not for window actions: a held Left gives 0,
    // 75 again, while a held F11 or Alt+Enter gives neither bytes nor an action. Alt turns both
    // Enter keys into the fullscreen toggle, so those rows expect no 13, yet it leaves Left
    // unchanged.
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
        // Only the first count entries belong to the result. A count of 0 builds an empty vector,
        // which is what the rows with {} compare against.
        std::vector<int> bytes(result.bytes, result.bytes + result.count);
        EXPECT_EQ(bytes, c.bytes) << c.name;
        // Checked apart from the bytes, so a key that gave its action and a stray byte as well
        // would still fail.
        EXPECT_EQ(result.action, c.action) << c.name;
    }
}

// Runs the text mapping into a local buffer and returns what it wrote. The capacity is passed on
// unchecked, so it must not exceed the 64 bytes of out.
std::string text_bytes(const char* utf8, int capacity = 32) {
    uint8_t out[64] = {};
    int count = map_text_input(utf8, out, capacity);
    // The length comes from count and not from a terminator, so a zero byte written by mistake
    // would show up in the comparison.
    return std::string(reinterpret_cast<const char*>(out), count);
}

TEST(key_map, text_input_keeps_printable_ascii_only) {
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
        // Longer forms than a character's own are no characters: "a" as
        // C1 A1, space as C0 A0, "a" and e acute in three bytes, "a" in four.
        {"x\xc1\xa1y", "xy"},
        {"\xc0\xa0", ""},
        {"\xc1\xbf\xc0\xa1", ""},
        {"\xe0\x81\xa1", ""},
        {"\xe0\x83\xa9", ""},
        {"\xf0\x80\x81\xa1", ""},
        // The shortest forms at the same bounds still are.
        {"\xc2\xa0\xc3\x89", "E"},   // no-break space, E acute
        {"\xe0\xa0\x80z", "z"},      // U+0800, then z
        {"\xf0\x90\x80\x80z", "z"},  // U+10000, then z
    };
    for (const auto& c : cases)
        EXPECT_EQ(text_bytes(c.first), c.second) << c.first;
    EXPECT_EQ(text_bytes("abcdef", 3), "abc");
}

// What the desktop's text input brings with Caps Lock on and off, as the
// game's key reads and its name entry take it. The desktop's own letter
// already has Caps Lock in it ("X" for the x key with Caps Lock on).
TEST(key_map, caps_lock_counts_in_the_name_entry_only) {
    // One typed character with the modifiers held at the time, and the two readings expected from
    // it.
    struct caps_case {
        const char* name;
        char typed;  // the text input's character
        // The character alone does not settle the key: 'X' with Caps Lock on is 'x' for the game
        // without Shift and 'X' with it.
        bool shift, caps_lock;
        // With Caps Lock on, a letter's key takes its case from Shift alone; with it off, key is
        // the typed character. In every row line equals typed.
        char key, line;
    };
    // @ and [ are the ASCII neighbours of A and Z, so a letter range one too wide would change
    // them: adding 32 to [ as if it were a capital gives {.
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
        // One call gives both readings, so key and line are checked against the same character and
        // modifiers.
        typed_char typed = map_typed_char(static_cast<uint8_t>(c.typed), modifiers);
        EXPECT_EQ(typed.key, static_cast<uint8_t>(c.key)) << c.name;
        EXPECT_EQ(typed.line, static_cast<uint8_t>(c.line)) << c.name;
    }
}

}  // namespace
