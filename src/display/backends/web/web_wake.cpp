// The page rests between changes: it sleeps on the wake counter (the
// browser's Atomics.waitAsync) and asks for a frame only when the game's
// thread woke it, because the machine's memory changed, a bell rang, the
// name entry began or ended, or the game ended.
#include <emscripten/threading.h>

#include "display/backends/web/web_state.h"
#include "display/platform/machine.h"

bool screen_changed_since_wake() {
    return machine().changes.load(std::memory_order_acquire) != web().woken_changes;
}

void wake_page(bool always) {
    web_state& state = web();
    const uint32_t changes = machine().changes.load(std::memory_order_acquire);
    if (!always && changes == state.woken_changes)
        return;
    state.woken_changes = changes;
    state.page_wakes.fetch_add(1, std::memory_order_release);
    emscripten_futex_wake(&state.page_wakes, 0x7FFFFFFF);
}
