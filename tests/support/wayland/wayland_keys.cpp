// The Wayland tests' keyboard: one virtual keyboard (zwp_virtual_keyboard_v1)
// of the desktop's first seat for the whole session, with the standard
// keymap (xkbcommon's default: evdev rules, pc105, us), pressing real key
// codes. It tells "ready" on standard output once the desktop has the
// keyboard, then reads lines of keys from standard input and answers each
// with "done" once the desktop has received them all.
//
// A line holds words, each a key pressed and released: a keysym name
// ("a", "X", "Return", "KP_4", "space"), an X key code ("83", as xdotool
// takes them), either after modifiers joined with '+' ("alt+F4",
// "shift+x"). A keysym found at the shifted level is pressed with Shift.
// Caps Lock and Num Lock lock as on a real keyboard: the modifiers sent
// come from xkbcommon's state of the keymap.
//
//   wayland_keys            the keyboard with the standard keymap
//   wayland_keys --no-keymap  a keyboard whose keymap never comes; it
//                           takes no keys and stays until standard input ends
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "virtual-keyboard-unstable-v1-client-protocol.h"

namespace {

struct desktop {
    wl_seat* seat = nullptr;
    zwp_virtual_keyboard_manager_v1* manager = nullptr;
};

void on_global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    desktop& found = *static_cast<desktop*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && found.seat == nullptr) {
        found.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
        found.manager = static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
    }
}

void on_global_remove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener registry_listener = {on_global, on_global_remove};

struct keyboard {
    wl_display* display = nullptr;
    zwp_virtual_keyboard_v1* virtual_keyboard = nullptr;
    xkb_keymap* keymap = nullptr;
    xkb_state* state = nullptr;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

uint32_t milliseconds(const keyboard& k) {
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - k.start)
                                     .count());
}

// The keymap as text in a file the desktop maps.
bool send_keymap(keyboard& k) {
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (context == nullptr)
        return false;
    const xkb_rule_names names = {"evdev", "pc105", "us", "", ""};
    k.keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    xkb_context_unref(context);
    if (k.keymap == nullptr)
        return false;
    k.state = xkb_state_new(k.keymap);
    char* text = xkb_keymap_get_as_string(k.keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    if (text == nullptr || k.state == nullptr)
        return false;
    const size_t size = std::strlen(text) + 1;
    const int fd = memfd_create("zantik-test-keymap", MFD_CLOEXEC);
    bool written = fd >= 0 && write(fd, text, size) == static_cast<ssize_t>(size);
    std::free(text);
    if (written) {
        zwp_virtual_keyboard_v1_keymap(k.virtual_keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                       static_cast<uint32_t>(size));
    }
    if (fd >= 0)
        close(fd);
    return written;
}

// A key (an X key code) down or up, and the modifiers that follow from it.
void press(keyboard& k, xkb_keycode_t code, bool down) {
    xkb_state_update_key(k.state, code, down ? XKB_KEY_DOWN : XKB_KEY_UP);
    zwp_virtual_keyboard_v1_key(
        k.virtual_keyboard, milliseconds(k), code - 8,
        down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    zwp_virtual_keyboard_v1_modifiers(
        k.virtual_keyboard, xkb_state_serialize_mods(k.state, XKB_STATE_MODS_DEPRESSED),
        xkb_state_serialize_mods(k.state, XKB_STATE_MODS_LATCHED),
        xkb_state_serialize_mods(k.state, XKB_STATE_MODS_LOCKED),
        xkb_state_serialize_layout(k.state, XKB_STATE_LAYOUT_EFFECTIVE));
}

struct key_place {
    xkb_keycode_t code = 0;  // 0: not in the keymap
    bool shifted = false;
};

// The key that gives a keysym at the first or the shifted level of the
// first layout; the first such key in key code order.
key_place find_keysym(const keyboard& k, xkb_keysym_t wanted) {
    key_place found;
    for (int level = 0; level < 2 && found.code == 0; ++level) {
        const xkb_keycode_t last = xkb_keymap_max_keycode(k.keymap);
        for (xkb_keycode_t code = xkb_keymap_min_keycode(k.keymap); code <= last; ++code) {
            const xkb_keysym_t* syms = nullptr;
            const int count = xkb_keymap_key_get_syms_by_level(
                k.keymap, code, 0, static_cast<xkb_level_index_t>(level), &syms);
            if (count == 1 && syms[0] == wanted) {
                found = {code, level == 1};
                break;
            }
        }
    }
    return found;
}

key_place find_key(const keyboard& k, const std::string& name) {
    bool digits = !name.empty();
    for (char c : name)
        digits = digits && std::isdigit(static_cast<unsigned char>(c)) != 0;
    if (digits && name.size() > 1)
        return {static_cast<xkb_keycode_t>(std::stoul(name)), false};
    const xkb_keysym_t sym = xkb_keysym_from_name(name.c_str(), XKB_KEYSYM_NO_FLAGS);
    if (sym == XKB_KEY_NoSymbol)
        return {};
    return find_keysym(k, sym);
}

const char* modifier_keysym(const std::string& name) {
    if (name == "shift")
        return "Shift_L";
    if (name == "ctrl")
        return "Control_L";
    if (name == "alt")
        return "Alt_L";
    if (name == "super")
        return "Super_L";
    return nullptr;
}

// One word: its modifiers down, the key down and up, the modifiers up.
bool type_word(keyboard& k, const std::string& word) {
    std::vector<std::string> parts;
    std::stringstream in(word);
    for (std::string part; std::getline(in, part, '+');)
        parts.push_back(part);
    if (parts.empty() || parts.back().empty())
        return false;
    const key_place key = find_key(k, parts.back());
    if (key.code == 0)
        return false;
    std::vector<xkb_keycode_t> held;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        const char* sym = modifier_keysym(parts[i]);
        if (sym == nullptr)
            return false;
        held.push_back(find_key(k, sym).code);
    }
    if (key.shifted && std::find(parts.begin(), parts.end(), "shift") == parts.end())
        held.push_back(find_key(k, "Shift_L").code);
    for (xkb_keycode_t code : held)
        press(k, code, true);
    press(k, key.code, true);
    press(k, key.code, false);
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        press(k, *it, false);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const bool with_keymap = !(argc > 1 && std::strcmp(argv[1], "--no-keymap") == 0);
    keyboard k;
    k.display = wl_display_connect(nullptr);
    if (k.display == nullptr) {
        std::fprintf(stderr, "wayland_keys: no Wayland desktop to connect to\n");
        return 1;
    }
    desktop found;
    wl_registry* registry = wl_display_get_registry(k.display);
    wl_registry_add_listener(registry, &registry_listener, &found);
    wl_display_roundtrip(k.display);
    if (found.seat == nullptr || found.manager == nullptr) {
        std::fprintf(stderr, "wayland_keys: the desktop has %s\n",
                     found.seat == nullptr ? "no seat" : "no virtual keyboards");
        return 1;
    }
    k.virtual_keyboard =
        zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(found.manager, found.seat);
    if (with_keymap && !send_keymap(k)) {
        std::fprintf(stderr, "wayland_keys: no keymap could be made\n");
        return 1;
    }
    if (wl_display_roundtrip(k.display) < 0) {
        std::fprintf(stderr, "wayland_keys: the desktop refused the keyboard\n");
        return 1;
    }
    std::cout << "ready" << std::endl;
    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream words(line);
        bool typed = true;
        for (std::string word; words >> word;) {
            if (!with_keymap || !type_word(k, word)) {
                std::cout << "unknown key " << word << std::endl;
                typed = false;
                break;
            }
        }
        if (wl_display_roundtrip(k.display) < 0) {
            std::fprintf(stderr, "wayland_keys: the desktop went away\n");
            return 1;
        }
        if (typed)
            std::cout << "done" << std::endl;
    }
    zwp_virtual_keyboard_v1_destroy(k.virtual_keyboard);
    wl_display_roundtrip(k.display);
    wl_display_disconnect(k.display);
    return 0;
}
