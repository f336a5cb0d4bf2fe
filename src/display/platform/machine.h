// The emulated machine's memory: 320 x 200 palette indices and 256 colour
// registers. The game thread writes them through the services; a window's
// presenting thread reads them at the same time. Each byte is a relaxed
// atomic, so neither side ever takes a lock per pixel; a change counter,
// bumped with release order after every change, tells the presenter that
// there is something new to show.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "display/platform/machine_sizes.h"

struct machine_memory {
    std::array<std::atomic<uint8_t>, screen_size> screen{};
    std::array<std::atomic<uint8_t>, register_block_size> registers{};  // 6-bit r, g, b
    std::atomic<uint32_t> changes{0};
};

machine_memory& machine();

// Copies for presenting, shots and tests.
void copy_screen(uint8_t* pixels_320x200);
void copy_registers(uint8_t* block_768);

// Puts the machine into its power-on state: black screen, black registers,
// drawing and text colour 0 and 15, text position (1, 1), no keys, seed 0.
// Tests call it between cases; the back ends call it once at start.
void reset_machine();
