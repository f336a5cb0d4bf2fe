// The browser's back end: the functions the services call, on the game's
// worker thread. Keys come from the page through the key buffer; the page
// presents the machine's memory and plays the bells off their count.
//
// The busy unit of the polls and the speed measurement runs as it does in
// the window: real empty steps on this thread, against the real clock.
#include <chrono>
#include <thread>

#include "display/backend.h"
#include "display/web/web_state.h"

namespace {

// A load of all 256 colour registers took about this long on the PC, so
// that a 101-step fade lasts a quarter of a second, as in the window.
constexpr auto register_load_time = std::chrono::microseconds(2400);

}  // namespace

web_state& web() {
    static web_state state;
    return state;
}

bool backend_key_waiting() {
    return key_byte_waiting(web().keys);
}

int backend_read_key() {
    int byte = wait_key_byte(web().keys);
    if (byte < 0)
        throw program_stop{0};
    return byte;
}

void backend_set_video_mode(int mode) {
    web().video_mode.store(mode, std::memory_order_release);
}

void backend_sound_bell() {
    web().bells.fetch_add(1, std::memory_order_release);
}

// One load of a word in the shared memory, as cheap as the system clock's
// read in the window: the speed measurement reads it once per pass.
int32_t backend_current_time() {
    web_state& w = web();
    int32_t now = w.seconds.load(std::memory_order_relaxed);
    if (!w.clock_fixed)
        return now;
    static const int32_t first_reading = now;  // only the game thread reads it
    return w.clock_start + (now - first_reading);
}

void backend_registers_loaded() {
    std::this_thread::sleep_for(register_load_time);
}
