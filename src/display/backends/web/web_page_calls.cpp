// What the page's JavaScript calls, on the page's thread: keys into the
// key buffer, with the window's mapping; where the screen and the colour
// registers are in the shared memory; the counters it presents and rings
// the bell from.
#include <emscripten.h>

#include <cstdint>

#include "display/backends/shared/key_codes.h"
#include "display/backends/shared/key_map.h"
#include "display/backends/shared/key_queue.h"
#include "display/backends/web/web_state.h"
#include "display/platform/machine.h"

static_assert(sizeof(std::atomic<uint8_t>) == 1, "the page reads the screen as plain bytes");

extern "C" {

// A key-down without a character: its bytes go to the game. Returns what
// the page is to do: 0 nothing more, 1 toggle fullscreen, -1 the key is
// none of the game's (the browser keeps it).
EMSCRIPTEN_KEEPALIVE int web_key_down(const char* code, int alt, int repeat) {
    key_press press;
    press.key = key_from_code(code);
    const key_result result =
        bind_key_result(map_browser_key(code, alt != 0, repeat != 0), press, web_key_bindings());
    // Full: dropped, as on the PC. A bound key reaches the name entry as
    // the PC's keyboard gives it.
    if (result.count > 0) {
        const bool same = result.line_count < 0;
        push_key_read_two_ways(web().keys, result.bytes, result.count,
                               same ? result.bytes : result.line_bytes,
                               same ? result.count : result.line_count);
    }
    if (result.action == window_action::toggle_fullscreen)
        return 1;
    if (result.count == 0 && result.action == window_action::none &&
        key_from_code(code) == key_id::other)
        return -1;
    // F12's screenshot is the window's; the browser keeps the key.
    return result.action == window_action::screenshot ? -1 : 0;
}

// The byte the game reads for a typed character (its code point), 0 for
// none: the name field shows the name as the game takes it.
EMSCRIPTEN_KEEPALIVE int web_game_char(int code_point) {
    return code_point < 0 ? 0 : game_char_of(static_cast<uint32_t>(code_point));
}

// A typed character (its code point); printable ASCII reaches the game,
// and a letter with an accent as its plain letter (game_char_of). Returns
// 0 when delivered, -1 when not the game's.
EMSCRIPTEN_KEEPALIVE int web_text_key(int code_point) {
    const uint8_t byte = static_cast<uint8_t>(web_game_char(code_point));
    if (byte == 0)
        return -1;
    typed_char typed;
    typed.key = typed.line = byte;
    typed = bind_typed_char(typed, web_key_bindings());
    push_key(web().keys, &typed.key, 1, typed.line);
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

// The answers to keys done so far; the page shows a new one at once.
EMSCRIPTEN_KEEPALIVE uint32_t web_answers() {
    return web().answers_told.load(std::memory_order_acquire);
}

// -1 while the game runs, then its exit status.
EMSCRIPTEN_KEEPALIVE int web_game_status() {
    if (!web().game_done.load(std::memory_order_acquire))
        return -1;
    return web().game_status.load(std::memory_order_relaxed);
}

// The counter the page sleeps on (web_wake.cpp).
EMSCRIPTEN_KEEPALIVE const void* web_wakes_address() {
    return &web().page_wakes;
}

// The page hidden (1) or shown (0): a hidden page suspends the emulated PC;
// shown, it goes on at once, ready for the key that may come with it.
EMSCRIPTEN_KEEPALIVE void web_set_hidden(int hidden) {
    if (hidden)
        web().hidden.store(true, std::memory_order_release);
    else
        clear_and_wake(web().keys, web().hidden);
}

// 1 while the emulated PC is suspended for a hidden page.
EMSCRIPTEN_KEEPALIVE int web_halted() {
    return web().halted.load(std::memory_order_acquire) ? 1 : 0;
}

// 1 while the game reads a line (the name entry), else 0.
EMSCRIPTEN_KEEPALIVE int web_reading_line() {
    return web().reading_line.load(std::memory_order_acquire) ? 1 : 0;
}

// The emulated PC's own time in milliseconds (the steps it ran and the
// time it stood halted), to within a look at the real clock.
EMSCRIPTEN_KEEPALIVE uint32_t web_own_ms() {
    return web().own_ms.load(std::memory_order_relaxed);
}

EMSCRIPTEN_KEEPALIVE int web_keys_held() {
    return web().keys.keys_held.load(std::memory_order_acquire);
}

}  // extern "C"
