#include "display/backends/shared/told_frame.h"

#include <algorithm>
#include <thread>

#include "display/platform/machine.h"

bool try_copy_told_frame(const told_frame& frame, uint8_t* screen, uint8_t* registers,
                         uint32_t& changes) {
    const uint32_t before = frame.sequence.load(std::memory_order_acquire);
    if ((before & 1) != 0)
        return false;
    // Acquire loads (plain loads on the processors we build for): a byte of
    // a newer copy brings the odd count written before it, so the count
    // read last tells of it.
    for (int i = 0; i < screen_size; ++i)
        screen[i] = frame.screen[i].load(std::memory_order_acquire);
    for (int i = 0; i < register_block_size; ++i)
        registers[i] = frame.registers[i].load(std::memory_order_acquire);
    changes = frame.changes.load(std::memory_order_acquire);
    return frame.sequence.load(std::memory_order_relaxed) == before;
}

void publish_told_frame(told_frame& frame) {
    const machine_memory& memory = machine();
    // Only what was written since the last copy: a screen's drawing tells
    // its presenter of each of thousands of calls, most of them a few rows.
    const written_parts written = take_written();
    const int first = std::max(written.top, 0) * screen_width;
    const int end = (std::min(written.bottom, screen_height - 1) + 1) * screen_width;
    const uint32_t sequence = frame.sequence.load(std::memory_order_relaxed);
    // Release stores after the odd count: a reader that sees any byte of
    // the new copy sees the odd count too.
    frame.sequence.store(sequence + 1, std::memory_order_relaxed);
    for (int i = first; i < end; ++i)
        frame.screen[i].store(memory.screen[i].load(std::memory_order_relaxed),
                              std::memory_order_release);
    if (written.registers) {
        for (int i = 0; i < register_block_size; ++i)
            frame.registers[i].store(memory.registers[i].load(std::memory_order_relaxed),
                                     std::memory_order_release);
    }
    frame.changes.store(memory.changes.load(std::memory_order_acquire), std::memory_order_release);
    frame.sequence.store(sequence + 2, std::memory_order_release);
}

void copy_told_frame(const told_frame& frame, uint8_t* screen, uint8_t* registers,
                     uint32_t& changes) {
    // A copy is written in some tens of microseconds: the game thread is
    // given the processor until it is done.
    while (!try_copy_told_frame(frame, screen, registers, changes))
        std::this_thread::yield();
}
