// The emulated machine's state: its memory, the services' own state and
// the change counter.
#include "display/platform/machine.h"

#include "display/platform/service_state.h"
#include "display/services.h"

machine_memory& machine() {
    static machine_memory memory;
    return memory;
}

service_state& service_state_of_machine() {
    static service_state state;
    return state;
}

void copy_screen(uint8_t* pixels) {
    auto& screen = machine().screen;
    for (int i = 0; i < screen_size; ++i) {
        pixels[i] = screen[i].load(std::memory_order_relaxed);
    }
}

void copy_registers(uint8_t* block) {
    auto& regs = machine().registers;
    for (int i = 0; i < register_block_size; ++i) {
        block[i] = regs[i].load(std::memory_order_relaxed);
    }
}

// Only the game thread writes, so a load and a release store make the
// increment; no locked instruction per pixel.
void note_machine_change() {
    auto& changes = machine().changes;
    changes.store(changes.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

void reset_machine() {
    auto& memory = machine();
    for (auto& pixel : memory.screen) {
        pixel.store(0, std::memory_order_relaxed);
    }
    for (auto& value : memory.registers) {
        value.store(0, std::memory_order_relaxed);
    }
    service_state_of_machine() = service_state{};
    note_machine_change();
}
