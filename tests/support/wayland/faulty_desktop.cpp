// A Wayland desktop with a fault, for the window's check before SDL starts:
// it takes clients and answers their round trips, and offers either no seat
// at all or a seat whose keyboard has no keymap. It tells its display's name
// on standard output (in XDG_RUNTIME_DIR) and serves until it is ended.
//
//   faulty_desktop no-seat
//   faulty_desktop no-keymap
#include <fcntl.h>
#include <unistd.h>
#include <wayland-server.h>

#include <cstdio>
#include <cstring>

namespace {

void release(wl_client*, wl_resource* resource) {
    wl_resource_destroy(resource);
}

const struct wl_keyboard_interface keyboard_requests = {release};

void get_pointer(wl_client*, wl_resource*, uint32_t) {}
void get_touch(wl_client*, wl_resource*, uint32_t) {}

// The keyboard's keymap event says there is none.
void get_keyboard(wl_client* client, wl_resource* seat, uint32_t id) {
    wl_resource* keyboard =
        wl_resource_create(client, &wl_keyboard_interface, wl_resource_get_version(seat), id);
    wl_resource_set_implementation(keyboard, &keyboard_requests, nullptr, nullptr);
    const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    wl_keyboard_send_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_NO_KEYMAP, fd, 0);
    close(fd);
}

const struct wl_seat_interface seat_requests = {get_pointer, get_keyboard, get_touch, release};

void bind_seat(wl_client* client, void*, uint32_t version, uint32_t id) {
    wl_resource* seat =
        wl_resource_create(client, &wl_seat_interface, static_cast<int>(version), id);
    wl_resource_set_implementation(seat, &seat_requests, nullptr, nullptr);
    wl_seat_send_capabilities(seat, WL_SEAT_CAPABILITY_KEYBOARD);
}

// A global that every desktop has, so that the registry is not empty.
void bind_output(wl_client* client, void*, uint32_t version, uint32_t id) {
    wl_resource_create(client, &wl_output_interface, static_cast<int>(version), id);
}

}  // namespace

int main(int argc, char** argv) {
    const bool seat = argc > 1 && std::strcmp(argv[1], "no-keymap") == 0;
    if (argc != 2 || (!seat && std::strcmp(argv[1], "no-seat") != 0)) {
        std::fprintf(stderr, "usage: faulty_desktop no-seat|no-keymap\n");
        return 2;
    }
    wl_display* display = wl_display_create();
    const char* name = display != nullptr ? wl_display_add_socket_auto(display) : nullptr;
    if (name == nullptr) {
        std::fprintf(stderr, "faulty_desktop: no socket (is XDG_RUNTIME_DIR set?)\n");
        return 1;
    }
    wl_global_create(display, &wl_output_interface, 1, nullptr, bind_output);
    if (seat)
        wl_global_create(display, &wl_seat_interface, 5, nullptr, bind_seat);
    std::printf("%s\n", name);
    std::fflush(stdout);
    wl_display_run(display);
    wl_display_destroy(display);
    return 0;
}
