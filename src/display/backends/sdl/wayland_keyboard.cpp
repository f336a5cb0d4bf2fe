/*
 * Asks the Wayland desktop over a short connection of its own what it offers, then picks SDL's
 * video driver through the environment. The listeners form a chain, registry to seat to keyboard,
 * and record their finds in one desktop_probe passed as their data pointer.
 * avoid_a_faulty_wayland_desktop has to run before SDL starts its video, since a driver chosen by
 * then would not change.
 */
#include "display/backends/sdl/wayland_keyboard.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#ifdef ZANTIK_WAYLAND_CLIENT
#include <unistd.h>
#include <wayland-client.h>
#endif

namespace {

// An empty variable counts as not set.
bool set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

#ifdef ZANTIK_WAYLAND_CLIENT

// Whether SDL will try Wayland first.
bool wayland_chosen() {
    // Only the first seven characters count, so a list such as "wayland,x11" matches too.
    if (set("SDL_VIDEODRIVER"))
        return std::strncmp(std::getenv("SDL_VIDEODRIVER"), "wayland", 7) == 0;
    return !set("DISPLAY");
}

// What the desktop showed: its seats, their keyboards, and how many of
// those gave a keymap.
struct desktop_probe {
    std::vector<wl_seat*> seats;
    std::vector<wl_keyboard*> keyboards;
    size_t keymaps = 0;
};

void on_keymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
    if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0)
        ++static_cast<desktop_probe*>(data)->keymaps;
    // The descriptor belongs to the receiver, so it is closed even when the keymap is not counted.
    close(fd);
}
// The empty handlers must stay: libwayland aborts when an event arrives whose listener entry is
// null.
void on_enter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {}
void on_leave(void*, wl_keyboard*, uint32_t, wl_surface*) {}
void on_key(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void on_modifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
void on_repeat_info(void*, wl_keyboard*, int32_t, int32_t) {}
const wl_keyboard_listener keyboard_listener = {on_keymap, on_enter,     on_leave,
                                                on_key,    on_modifiers, on_repeat_info};

void on_capabilities(void* data, wl_seat* seat, uint32_t capabilities) {
    desktop_probe& probe = *static_cast<desktop_probe*>(data);
    if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) == 0)
        return;
    // Asked for only once the seat has announced a keyboard. The listener is attached before
    // events are dispatched again, so the keymap event finds it.
    wl_keyboard* keyboard = wl_seat_get_keyboard(seat);
    wl_keyboard_add_listener(keyboard, &keyboard_listener, &probe);
    probe.keyboards.push_back(keyboard);
}
void on_seat_name(void*, wl_seat*, const char*) {}
const wl_seat_listener seat_listener = {on_capabilities, on_seat_name};

void on_global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    if (std::strcmp(interface, wl_seat_interface.name) != 0)
        return;
    desktop_probe& probe = *static_cast<desktop_probe*>(data);
    // Bound at version 1, so the later seat name and repeat events are not sent.
    auto* seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    wl_seat_add_listener(seat, &seat_listener, &probe);
    probe.seats.push_back(seat);
}
void on_global_remove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener registry_listener = {on_global, on_global_remove};

#endif

}  // namespace

std::string wayland_desktop_fault() {
#ifdef ZANTIK_WAYLAND_CLIENT
    if (!wayland_chosen())
        return "";
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr)
        return "";
    desktop_probe probe;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, &probe);
    // The globals, then the seats' capabilities, then the keymaps.
    bool answered = true;
    // Each round's callbacks send the requests that the next round's answers belong to. With one
    // round fewer, a good keyboard would still be without its keymap and count as a fault.
    for (int round = 0; round < 3 && answered; ++round)
        answered = wl_display_roundtrip(display) >= 0;
    std::string fault;
    if (!answered) {
        fault = "";  // a desktop that breaks now is SDL's to report
    } else if (probe.seats.empty()) {
        // A seat without a keyboard is no fault: both counts are then 0 and the next test fails.
        fault = "offers no seat";
    } else if (probe.keymaps < probe.keyboards.size()) {
        fault = "gives its keyboard no keymap";
    }
    // The proxies go before the connection they belong to.
    for (wl_keyboard* keyboard : probe.keyboards)
        wl_keyboard_destroy(keyboard);
    for (wl_seat* seat : probe.seats)
        wl_seat_destroy(seat);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return fault;
#else
    return "";
#endif
}

bool avoid_a_faulty_wayland_desktop(std::string& why) {
    const std::string fault = wayland_desktop_fault();
    if (fault.empty())
        return true;
    // With no fault, why is left untouched; it is filled only here, where false is returned.
    if (!set("DISPLAY")) {
        why = "the Wayland desktop " + fault + ", and there is no X display to use instead";
        return false;
    }
#ifndef _WIN32
    // The 1 overwrites an existing value, so this also overrides SDL_VIDEODRIVER=wayland when an X
    // display is there.
    setenv("SDL_VIDEODRIVER", "x11", 1);
#endif
    std::fprintf(stderr, "zantik: the Wayland desktop %s; the window opens on X11 instead\n",
                 fault.c_str());
    return true;
}
