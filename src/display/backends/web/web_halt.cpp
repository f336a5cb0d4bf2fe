// A hidden page suspends the emulated PC (halt_while_suspended): nothing
// falls unseen, and the game goes on where it was when the page is shown.
#include "display/backends/web/web_state.h"

void halt_while_hidden(paced_game& game) {
    if (!web().hidden.load(std::memory_order_acquire))
        return;
    web().halted.store(true, std::memory_order_release);
    halt_while_suspended(game, web().hidden);
    web().halted.store(false, std::memory_order_release);
}
