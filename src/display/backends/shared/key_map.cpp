/*
 * Turns key-downs and typed text into the bytes the game reads. Keys without a character go
 * through map_key_down, which gives bytes or an action for the window. Characters come as UTF-8
 * text: map_text_input takes it apart with next_code_point and reduces each character with
 * game_char_of, and map_typed_char then settles the case of a letter. A keypad digit takes one way
 * or the other by Num Lock, so that one press does not count twice. Nothing is remembered between
 * calls.
 */
#include "display/backends/shared/key_map.h"

#include "display/backends/shared/pc_key_codes.h"

namespace {

// The plain letter of each letter with an accent from U+00C0 to U+017F
// (Latin-1's letters and Latin Extended-A), "." where there is none (a
// ligature, a letter of its own such as the sharp s, a sign).
constexpr char plain_letters[] =
    "AAAAAA.CEEEEIIII.NOOOOO.OUUUUY.."
    "aaaaaa.ceeeeiiii.nooooo.ouuuuy.y"
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGg"
    "GgGgHhHhIiIiIiIiIi..JjKk.LlLlLlL"
    "lLlNnNnNn...OoOoOo..RrRrRrSsSsSs"
    "SsTtTtTtUuUuUuUuUuUuWwYyYZzZzZz.";
// The code point of the table's first letter. U+00E9, an e with an acute accent, is at 0xE9 - 0xC0
// = 41, the tenth letter of the second row: 'e'.
constexpr uint32_t first_accented = 0xC0;

// The PC keyboard's extended codes of the keys without a character.
int extended_code(key_id key) {
    switch (key) {
        case key_id::up:
            return pc_key_code::up;
        case key_id::down:
            return pc_key_code::down;
        case key_id::left:
            return pc_key_code::left;
        case key_id::right:
            return pc_key_code::right;
        case key_id::home:
            return pc_key_code::home;
        case key_id::end:
            return pc_key_code::end;
        case key_id::page_up:
            return pc_key_code::page_up;
        case key_id::page_down:
            return pc_key_code::page_down;
        case key_id::insert:
            return pc_key_code::insert;
        case key_id::del:
            return pc_key_code::del;
        case key_id::f1:
            return pc_key_code::f1;
        case key_id::f2:
            return pc_key_code::f2;
        case key_id::f3:
            return pc_key_code::f3;
        case key_id::f4:
            return pc_key_code::f4;
        case key_id::f5:
            return pc_key_code::f5;
        case key_id::f6:
            return pc_key_code::f6;
        case key_id::f7:
            return pc_key_code::f7;
        case key_id::f8:
            return pc_key_code::f8;
        case key_id::f9:
            return pc_key_code::f9;
        case key_id::f10:
            return pc_key_code::f10;
        default:
            // 0 means no extended code, and map_key_down then gives no bytes.
            return 0;
    }
}

// With Num Lock off the keypad keys are the keys printed on them.
key_id keypad_navigation(key_id key) {
    switch (key) {
        case key_id::kp_8:
            return key_id::up;
        case key_id::kp_2:
            return key_id::down;
        case key_id::kp_4:
            return key_id::left;
        case key_id::kp_6:
            return key_id::right;
        case key_id::kp_7:
            return key_id::home;
        case key_id::kp_1:
            return key_id::end;
        case key_id::kp_9:
            return key_id::page_up;
        case key_id::kp_3:
            return key_id::page_down;
        case key_id::kp_0:
            return key_id::insert;
        case key_id::kp_period:
            return key_id::del;
        default:
            return key_id::other;  // kp_5 has no key of its own
    }
}

bool is_keypad_digit_or_period(key_id key) {
    // Relies on kp_0 to kp_9 standing together in key_id.
    return (key >= key_id::kp_0 && key <= key_id::kp_9) || key == key_id::kp_period;
}

key_result one_byte(int value) {
    key_result result;
    result.bytes[0] = static_cast<uint8_t>(value);
    result.count = 1;
    return result;
}

key_result action(window_action what, bool repeat) {
    key_result result;
    // A held toggle key must not flicker between window and fullscreen.
    if (!repeat)
        result.action = what;
    return result;
}

}  // namespace

// Decodes the UTF-8 character at p and sets length to the bytes it takes. Malformed input gives 0
// with length 1, so the caller can go on at the next byte. The text must end with a zero byte: it
// fails the test of a following byte, so a character cut short is not read past the end.
uint32_t next_code_point(const unsigned char* p, int& length) {
    length = 1;
    const unsigned char lead = p[0];
    int more = 0;
    uint32_t code = 0;
    unsigned char second_low = 0x80;  // the second byte's range
    unsigned char second_high = 0xBF;
    // 0xC0 and 0xC1 are left out, as they could only begin a longer form of an ASCII character.
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2;
        code = lead & 0x0F;
        // After 0xE0 a lower second byte would be an overlong form, and after 0xED a higher one
        // would be a surrogate, neither of which is valid UTF-8.
        second_low = lead == 0xE0 ? 0xA0 : 0x80;
        second_high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3;
        code = lead & 0x07;
        // In the same way 0xF0 shuts out overlong forms, and 0xF4 code points above U+10FFFF.
        second_low = lead == 0xF0 ? 0x90 : 0x80;
        second_high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        // ASCII stands for itself; a byte that cannot begin a character gives 0.
        return lead < 0x80 ? lead : 0;
    }
    if (p[1] < second_low || p[1] > second_high)
        return 0;
    for (int i = 1; i <= more; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        // Each following byte adds six bits: for C3 A9 the lead leaves 3, and 3 * 64 + 0x29 is
        // 0xE9.
        code = (code << 6) | (p[i] & 0x3F);
    }
    length = 1 + more;
    return code;
}

// The key a binding is looked up by. A keypad 5 with Num Lock off becomes other, which
// command_of_key binds to nothing.
key_id key_meant(const key_press& press) {
    if (is_keypad_digit_or_period(press.key) && !press.num_lock)
        return keypad_navigation(press.key);
    return press.key;
}

key_result map_key_down(const key_press& press) {
    key_id key = press.key;
    switch (key) {
        case key_id::enter:
        case key_id::kp_enter:
            if (press.alt)
                return action(window_action::toggle_fullscreen, press.repeat);
            return one_byte(13);
        case key_id::backspace:
            return one_byte(8);
        case key_id::tab:
            return one_byte(9);
        case key_id::escape:
            return one_byte(27);
        case key_id::f11:
            return action(window_action::toggle_fullscreen, press.repeat);
        case key_id::f12:
            return action(window_action::screenshot, press.repeat);
        default:
            break;
    }
    if (is_keypad_digit_or_period(key)) {
        // With Num Lock on the digit or point arrives as text input.
        if (press.num_lock)
            return {};
        // From here a keypad 4 is the left arrow and gives the same two bytes.
        key = keypad_navigation(key);
    }
    key_result result;
    int code = extended_code(key);
    // The leading 0 marks an extended code, so that it is not taken for a character.
    if (code != 0) {
        result.bytes[0] = 0;
        result.bytes[1] = static_cast<uint8_t>(code);
        result.count = 2;
    }
    return result;
}

uint8_t game_char_of(uint32_t code_point) {
    if (code_point >= 32 && code_point <= 126)
        return static_cast<uint8_t>(code_point);
    // Below 0xC0 this wraps round to a huge number; the test of code_point comes first and keeps
    // it from being an index. The - 1 leaves out the string's closing zero.
    const uint32_t at = code_point - first_accented;
    if (code_point < first_accented || at >= sizeof plain_letters - 1 || plain_letters[at] == '.')
        return 0;
    return static_cast<uint8_t>(plain_letters[at]);
}

// Writes at most capacity bytes, without a closing zero, and returns how many. Characters the game
// has no letter for are passed over, and text beyond the capacity is dropped.
int map_text_input(const char* utf8, uint8_t* out, int capacity) {
    int count = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p != '\0' && count < capacity) {
        int length = 1;
        const uint8_t c = game_char_of(next_code_point(p, length));
        if (c != 0)
            out[count++] = c;
        // At least 1 even for a malformed byte, so the loop always moves on.
        p += length;
    }
    return count;
}

// key is for the game's key reads and line for the line input, which keeps the case as typed.
typed_char map_typed_char(uint8_t c, const text_modifiers& modifiers) {
    typed_char typed;
    typed.key = c;
    typed.line = c;
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    // Without Caps Lock the desktop's case is Shift's already (a latched
    // Shift included); with it, Shift alone decides.
    if (letter && modifiers.caps_lock) {
        // The bit 0x20 is all that parts the two cases in ASCII. With Caps Lock on and no Shift,
        // an 'N' gives key 'n', so the NEXT command still answers, while line stays 'N'.
        const uint8_t lower = static_cast<uint8_t>(c | 0x20);
        typed.key = modifiers.shift ? static_cast<uint8_t>(lower - 0x20) : lower;
    }
    return typed;
}
