// The browser's clock of whole seconds. A wasm program reads time only
// through a call into JavaScript, which costs as much as a third of the
// speed measurement's busy pass and so would shorten every fall step; a
// thread of its own instead writes the seconds into a shared word just
// after each second begins, and the game reads the word.
#include <chrono>
#include <cstdint>
#include <thread>

#include "display/web/web_state.h"

namespace {

int64_t wall_milliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void keep_time() {
    for (;;) {
        int64_t now = wall_milliseconds();
        web().seconds.store(static_cast<int32_t>(now / 1000), std::memory_order_relaxed);
        // Up to the next second's start; a wake-up a little early sleeps
        // once more.
        std::this_thread::sleep_for(std::chrono::milliseconds(1000 - now % 1000));
    }
}

}  // namespace

void start_clock() {
    web().seconds.store(static_cast<int32_t>(wall_milliseconds() / 1000),
                        std::memory_order_relaxed);
    std::thread(keep_time).detach();
}
