// A hidden page suspends the emulated PC: its processor and its clock stop
// where they were and go on from there when the page is shown again, so
// that nothing falls unseen. The game itself notices nothing.
#include <chrono>
#include <thread>

#include "display/backends/web/web_state.h"

void halt_while_hidden(paced_game& game) {
    if (!web().hidden.load(std::memory_order_acquire))
        return;
    web().halted.store(true, std::memory_order_release);
    while (web().hidden.load(std::memory_order_acquire) && !key_queue_stopped(*game.keys))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto now = std::chrono::steady_clock::now() - game.start;
    resume_at(game.processor, std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
    web().halted.store(false, std::memory_order_release);
}
