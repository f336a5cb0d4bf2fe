// What the window's two threads share: the state, the clock since the
// program started, and the stop that ends both.
#include <chrono>
#include <mutex>

#include "display/backends/sdl/sdl_window.h"
#include "display/backends/shared/key_queue.h"

// Made before main starts either thread; a plain object, so that the
// game's hot polling loop pays no guard for a function's static.
thread_state thread_parts;

int64_t microseconds_since_start() {
    return std::chrono::duration_cast<std::chrono::microseconds>(steady::now() - threads().start)
        .count();
}

void request_stop() {
    thread_state& s = threads();
    {
        std::lock_guard<std::mutex> guard(s.stop_lock);
        s.stop.store(true, std::memory_order_release);
    }
    s.stop_signal.notify_all();
    stop_key_queue(s.keys);
}
