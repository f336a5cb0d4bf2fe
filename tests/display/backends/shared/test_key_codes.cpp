// The browser's keys without a character (KeyboardEvent.code names) give
// the game the window's bytes; every key with a character is left to the
// page, which sends the character itself.
#include <gtest/gtest.h>

#include <vector>

#include "display/backends/shared/key_codes.h"

namespace {

struct browser_key_case {
    const char* code;
    bool alt;
    std::vector<int> bytes;
    window_action action;
};

std::vector<int> bytes_of(const key_result& result) {
    return std::vector<int>(result.bytes, result.bytes + result.count);
}

}  // namespace

TEST(browser_keys, give_the_windows_bytes) {
    const browser_key_case cases[] = {
        {"Enter", false, {13}, window_action::none},
        {"NumpadEnter", false, {13}, window_action::none},
        {"Backspace", false, {8}, window_action::none},
        {"Tab", false, {9}, window_action::none},
        {"Escape", false, {27}, window_action::none},
        {"ArrowUp", false, {0, 72}, window_action::none},
        {"ArrowDown", false, {0, 80}, window_action::none},
        {"ArrowLeft", false, {0, 75}, window_action::none},
        {"ArrowRight", false, {0, 77}, window_action::none},
        {"Home", false, {0, 71}, window_action::none},
        {"End", false, {0, 79}, window_action::none},
        {"PageUp", false, {0, 73}, window_action::none},
        {"PageDown", false, {0, 81}, window_action::none},
        {"Insert", false, {0, 82}, window_action::none},
        {"Delete", false, {0, 83}, window_action::none},
        {"F1", false, {0, 59}, window_action::none},
        {"F10", false, {0, 68}, window_action::none},
        // The keypad with Num Lock off: the key printed on it; 5 nothing.
        {"Numpad8", false, {0, 72}, window_action::none},
        {"Numpad4", false, {0, 75}, window_action::none},
        {"Numpad1", false, {0, 79}, window_action::none},
        {"Numpad0", false, {0, 82}, window_action::none},
        {"NumpadDecimal", false, {0, 83}, window_action::none},
        {"Numpad5", false, {}, window_action::none},
        {"F11", false, {}, window_action::toggle_fullscreen},
        {"Enter", true, {}, window_action::toggle_fullscreen},
        {"NumpadEnter", true, {}, window_action::toggle_fullscreen},
        {"F12", false, {}, window_action::screenshot},
        // Keys with a character come as that character, not by their code.
        {"KeyA", false, {}, window_action::none},
        {"Digit4", false, {}, window_action::none},
        {"Space", false, {}, window_action::none},
        {"", false, {}, window_action::none},
    };
    for (const browser_key_case& c : cases) {
        const key_result result = map_browser_key(c.code, c.alt, false);
        EXPECT_EQ(bytes_of(result), c.bytes) << c.code << (c.alt ? " with Alt" : "");
        EXPECT_EQ(result.action, c.action) << c.code << (c.alt ? " with Alt" : "");
    }
}

TEST(browser_keys, a_held_fullscreen_key_toggles_once) {
    EXPECT_EQ(map_browser_key("F11", false, true).action, window_action::none);
    EXPECT_EQ(map_browser_key("Enter", true, true).action, window_action::none);
    // A held game key repeats as the browser repeats it.
    EXPECT_EQ(bytes_of(map_browser_key("ArrowLeft", false, true)), (std::vector<int>{0, 75}));
}

TEST(browser_keys, only_keys_without_a_character_have_a_name) {
    EXPECT_EQ(key_from_code("KeyZ"), key_id::other);
    EXPECT_EQ(key_from_code("Numpad7"), key_id::kp_7);
    EXPECT_EQ(key_from_code("numpad7"), key_id::other);
}
