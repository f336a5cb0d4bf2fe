#include "display/backends/shared/key_codes.h"

#include <cstring>

namespace {

struct code_name {
    const char* code;  // KeyboardEvent.code
    key_id key;
};

// The keys without a character of their own, by the browser's names of
// the physical keys. Printable keys come as characters (web_text_key).
constexpr code_name named_keys[] = {
    {"Enter", key_id::enter},
    {"Backspace", key_id::backspace},
    {"Tab", key_id::tab},
    {"Escape", key_id::escape},
    {"ArrowUp", key_id::up},
    {"ArrowDown", key_id::down},
    {"ArrowLeft", key_id::left},
    {"ArrowRight", key_id::right},
    {"Home", key_id::home},
    {"End", key_id::end},
    {"PageUp", key_id::page_up},
    {"PageDown", key_id::page_down},
    {"Insert", key_id::insert},
    {"Delete", key_id::del},
    {"F1", key_id::f1},
    {"F2", key_id::f2},
    {"F3", key_id::f3},
    {"F4", key_id::f4},
    {"F5", key_id::f5},
    {"F6", key_id::f6},
    {"F7", key_id::f7},
    {"F8", key_id::f8},
    {"F9", key_id::f9},
    {"F10", key_id::f10},
    {"F11", key_id::f11},
    {"F12", key_id::f12},
    {"NumpadEnter", key_id::kp_enter},
    {"Numpad0", key_id::kp_0},
    {"Numpad1", key_id::kp_1},
    {"Numpad2", key_id::kp_2},
    {"Numpad3", key_id::kp_3},
    {"Numpad4", key_id::kp_4},
    {"Numpad5", key_id::kp_5},
    {"Numpad6", key_id::kp_6},
    {"Numpad7", key_id::kp_7},
    {"Numpad8", key_id::kp_8},
    {"Numpad9", key_id::kp_9},
    {"NumpadDecimal", key_id::kp_period},
};

}  // namespace

key_id key_from_code(const char* code) {
    for (const code_name& entry : named_keys) {
        if (std::strcmp(entry.code, code) == 0)
            return entry.key;
    }
    return key_id::other;
}

key_result map_browser_key(const char* code, bool alt, bool repeat) {
    key_press press;
    press.key = key_from_code(code);
    press.alt = alt;
    press.num_lock = false;  // a keypad key with Num Lock on comes as its character
    press.repeat = repeat;
    return map_key_down(press);
}
