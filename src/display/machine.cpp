// The emulated machine's state and the colour-register services.
#include "display/machine.h"

#include "display/backend.h"
#include "display/machine_state.h"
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
    for (int i = 0; i < screen_width * screen_height; ++i) {
        pixels[i] = screen[i].load(std::memory_order_relaxed);
    }
}

void copy_registers(uint8_t* block) {
    auto& regs = machine().registers;
    for (int i = 0; i < 768; ++i) {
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

// Mode 19 starts with a cleared screen; mode 3 leaves the graphics memory
// as it was (the window closes, the headless runner keeps its final shot).
void set_video_mode(int mode) {
    if (mode == 19) {
        clear_screen();
    }
    backend_set_video_mode(mode);
}

void remap_palette(int index, int32_t colour) {
    if (index < 0 || index > 255) {
        return;
    }
    auto& regs = machine().registers;
    regs[3 * index].store(colour & 63, std::memory_order_relaxed);
    regs[3 * index + 1].store((colour >> 8) & 63, std::memory_order_relaxed);
    regs[3 * index + 2].store((colour >> 16) & 63, std::memory_order_relaxed);
    note_machine_change();
}

void write_colour_registers(const uint8_t* block) {
    auto& regs = machine().registers;
    for (int i = 0; i < 768; ++i) {
        regs[i].store(block[i] & 63, std::memory_order_relaxed);
    }
    note_machine_change();
    backend_registers_loaded();
}
