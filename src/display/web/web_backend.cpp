// The browser's back end: the functions the services call, on the game's
// worker thread. Keys come from the page through the key buffer; the page
// presents the machine's memory and plays the bells off their count.
//
// The busy unit of the polls and the speed measurement runs as it does in
// the window: real empty steps on this thread, against the real clock.
#include <emscripten.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <ctime>
#include <mutex>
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

int32_t backend_current_time() {
    web_state& w = web();
    if (!w.clock_fixed)
        return static_cast<int32_t>(std::time(nullptr));
    // emscripten_get_now is monotonic milliseconds, shared by all threads.
    static const double first_reading = emscripten_get_now();
    double seconds = std::floor((emscripten_get_now() - first_reading) / 1000.0);
    return w.clock_start + static_cast<int32_t>(seconds);
}

void backend_registers_loaded() {
    std::this_thread::sleep_for(register_load_time);
}
