// The keyboard: SDL's key events and text input turned into the key bytes
// the game reads (a typed letter with its case for each way of reading),
// and the window's own keys (Alt+Enter and F11 for fullscreen, F12 for a
// screenshot, F10 for a clip).
#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "display/backends/sdl/sdl_window.h"
#include "display/backends/shared/key_bindings.h"
#include "display/backends/shared/key_map.h"
#include "display/backends/shared/key_queue.h"
#include "display/backends/window/latency_log.h"
#include "display/backends/window/window_settings.h"
#include "display/platform/machine.h"

namespace {

key_id key_from_sdl(const SDL_Keysym& sym) {
    switch (sym.scancode) {
        case SDL_SCANCODE_KP_ENTER:
            return key_id::kp_enter;
        case SDL_SCANCODE_KP_0:
            return key_id::kp_0;
        case SDL_SCANCODE_KP_1:
            return key_id::kp_1;
        case SDL_SCANCODE_KP_2:
            return key_id::kp_2;
        case SDL_SCANCODE_KP_3:
            return key_id::kp_3;
        case SDL_SCANCODE_KP_4:
            return key_id::kp_4;
        case SDL_SCANCODE_KP_5:
            return key_id::kp_5;
        case SDL_SCANCODE_KP_6:
            return key_id::kp_6;
        case SDL_SCANCODE_KP_7:
            return key_id::kp_7;
        case SDL_SCANCODE_KP_8:
            return key_id::kp_8;
        case SDL_SCANCODE_KP_9:
            return key_id::kp_9;
        case SDL_SCANCODE_KP_PERIOD:
            return key_id::kp_period;
        default:
            break;
    }
    switch (sym.sym) {
        case SDLK_RETURN:
        case SDLK_RETURN2:
            return key_id::enter;
        case SDLK_BACKSPACE:
            return key_id::backspace;
        case SDLK_TAB:
            return key_id::tab;
        case SDLK_ESCAPE:
            return key_id::escape;
        case SDLK_UP:
            return key_id::up;
        case SDLK_DOWN:
            return key_id::down;
        case SDLK_LEFT:
            return key_id::left;
        case SDLK_RIGHT:
            return key_id::right;
        case SDLK_HOME:
            return key_id::home;
        case SDLK_END:
            return key_id::end;
        case SDLK_PAGEUP:
            return key_id::page_up;
        case SDLK_PAGEDOWN:
            return key_id::page_down;
        case SDLK_INSERT:
            return key_id::insert;
        case SDLK_DELETE:
            return key_id::del;
        case SDLK_F1:
            return key_id::f1;
        case SDLK_F2:
            return key_id::f2;
        case SDLK_F3:
            return key_id::f3;
        case SDLK_F4:
            return key_id::f4;
        case SDLK_F5:
            return key_id::f5;
        case SDLK_F6:
            return key_id::f6;
        case SDLK_F7:
            return key_id::f7;
        case SDLK_F8:
            return key_id::f8;
        case SDLK_F9:
            return key_id::f9;
        case SDLK_F10:
            return key_id::f10;
        case SDLK_F11:
            return key_id::f11;
        case SDLK_F12:
            return key_id::f12;
        default:
            return key_id::other;
    }
}

// The modifiers of the last key-down, which the text input that follows
// it belongs to. Only the main thread touches it.
text_modifiers last_modifiers;

// The time and the change counter are read before the push: once the key
// is in the queue the game may answer it before the log would read them,
// and the key would then wait for a later change.
// The name entry reads line_bytes (line_count of them; 0: it passes over
// the key).
void deliver_key(const uint8_t* bytes, int count, const uint8_t* line_bytes, int line_count) {
    const int64_t time = microseconds_since_start();
    const uint32_t changes = machine().changes.load(std::memory_order_acquire);
    if (!push_key_read_two_ways(threads().keys, bytes, count, line_bytes, line_count))
        return;  // full: dropped, as on the PC
    log_key(threads().log, time, changes, bytes, count);
}

// Whether a keypad digit or point brings its character (Num Lock on). SDL
// learns of Num Lock only from key presses and focus changes, so a lock
// switched by another program leaves its flag stale; the desktop's own
// answer is whether the text input for the key follows it, which SDL
// queues together with the key-down.
bool keypad_gives_text(key_id key, Uint16 mod) {
    bool keypad_character =
        (key >= key_id::kp_0 && key <= key_id::kp_9) || key == key_id::kp_period;
    if (!keypad_character)
        return (mod & KMOD_NUM) != 0;
    SDL_Event next;
    if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
        return next.type == SDL_TEXTINPUT;
    }
    return false;
}

}  // namespace

void handle_key_down(const SDL_KeyboardEvent& key, window_parts& parts, present_state& present) {
    last_modifiers.shift = (key.keysym.mod & KMOD_SHIFT) != 0;
    last_modifiers.caps_lock = (key.keysym.mod & KMOD_CAPS) != 0;
    key_press press;
    press.key = key_from_sdl(key.keysym);
    press.alt = (key.keysym.mod & KMOD_ALT) != 0;
    press.num_lock = keypad_gives_text(press.key, key.keysym.mod);
    press.repeat = key.repeat != 0;
    // F10 is the window's own, a clip of the last 30 s (sdl_clip_saver.cpp),
    // unless the player's settings give it a command.
    if (press.key == key_id::f10 && command_of_key(window_settings().keys, key_id::f10) < 0) {
        if (!press.repeat)
            start_saving_a_clip(parts);
        return;
    }
    // The player's own keys (window_settings.h) act in play only.
    const key_result result = bind_key_result(map_key_down(press), press, window_settings().keys);
    if (result.count > 0) {
        const bool same = result.line_count < 0;
        deliver_key(result.bytes, result.count, same ? result.bytes : result.line_bytes,
                    same ? result.count : result.line_count);
    }
    if (result.action == window_action::toggle_fullscreen)
        toggle_fullscreen(parts, present);
    if (result.action == window_action::screenshot)
        show_in_title(parts, save_screenshot());
}

void handle_text(const char* text) {
    uint8_t chars[SDL_TEXTINPUTEVENT_TEXT_SIZE];
    int count = map_text_input(text, chars, static_cast<int>(sizeof chars));
    for (int i = 0; i < count; ++i) {
        const typed_char typed =
            bind_typed_char(map_typed_char(chars[i], last_modifiers), window_settings().keys);
        deliver_key(&typed.key, 1, &typed.line, 1);
    }
}

void deliver_pad_bytes(const std::vector<uint8_t>& bytes) {
    for (uint8_t byte : bytes)
        deliver_key(&byte, 1, nullptr, 0);
}
