// What the page's JavaScript calls, on the page's thread: keys into the
// key buffer, with the window's mapping; where the screen and the colour
// registers are in the shared memory; the counters it presents and rings
// the bell from.
#include <emscripten.h>

#include <cstdint>
#include <cstring>

#include "display/machine.h"
#include "display/sdl/key_map.h"
#include "display/sdl/key_queue.h"
#include "display/web/web_state.h"

static_assert(sizeof(std::atomic<uint8_t>) == 1, "the page reads the screen as plain bytes");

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

key_id key_from_code(const char* code) {
    for (const code_name& entry : named_keys) {
        if (std::strcmp(entry.code, code) == 0)
            return entry.key;
    }
    return key_id::other;
}

}  // namespace

extern "C" {

// A key-down without a character: its bytes go to the game. Returns what
// the page is to do: 0 nothing more, 1 toggle fullscreen, -1 the key is
// none of the game's (the browser keeps it).
EMSCRIPTEN_KEEPALIVE int web_key_down(const char* code, int alt, int repeat) {
    key_press press;
    press.key = key_from_code(code);
    press.alt = alt != 0;
    press.num_lock = false;  // a keypad key with Num Lock on comes as its character
    press.repeat = repeat != 0;
    key_result result = map_key_down(press);
    if (result.count > 0)
        push_key(web().keys, result.bytes, result.count);  // full: dropped, as on the PC
    if (result.action == window_action::toggle_fullscreen)
        return 1;
    if (result.count == 0 && (press.key == key_id::other || press.key == key_id::f12))
        return -1;
    return 0;
}

// A typed character (its code point); only printable ASCII reaches the
// game. Returns 0 when delivered, -1 when not the game's.
EMSCRIPTEN_KEEPALIVE int web_text_key(int code_point) {
    if (code_point < 32 || code_point > 126)
        return -1;
    char text[2] = {static_cast<char>(code_point), '\0'};
    uint8_t byte = 0;
    if (map_text_input(text, &byte, 1) == 1)
        push_key(web().keys, &byte, 1);
    return 0;
}

EMSCRIPTEN_KEEPALIVE const void* web_screen_address() {
    return machine().screen.data();
}

EMSCRIPTEN_KEEPALIVE const void* web_registers_address() {
    return machine().registers.data();
}

EMSCRIPTEN_KEEPALIVE uint32_t web_changes() {
    return machine().changes.load(std::memory_order_acquire);
}

EMSCRIPTEN_KEEPALIVE uint32_t web_bells() {
    return web().bells.load(std::memory_order_acquire);
}

EMSCRIPTEN_KEEPALIVE int web_video_mode() {
    return web().video_mode.load(std::memory_order_acquire);
}

// -1 while the game runs, then its exit status.
EMSCRIPTEN_KEEPALIVE int web_game_status() {
    if (!web().game_done.load(std::memory_order_acquire))
        return -1;
    return web().game_status.load(std::memory_order_relaxed);
}

EMSCRIPTEN_KEEPALIVE int web_keys_held() {
    return web().keys.keys_held.load(std::memory_order_acquire);
}

}  // extern "C"
