// The screen as the game thread last told its presenter of it: a copy of
// the machine's memory taken when a change reached its moment, or when an
// answer to a key was done (paced_game_thread.h, tell_presenter). The
// presenter shows this copy, never the machine itself, where the game,
// running up to one lead ahead of the clock, may already have drawn (part
// of) what is due later. The game thread writes it while a presenter (the
// window's main thread, the page) reads it: a sequence count, odd while a
// copy is being written, tells the reader that what it took was torn.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "display/platform/machine_sizes.h"

struct told_frame {
    std::array<std::atomic<uint8_t>, screen_size> screen{};
    std::array<std::atomic<uint8_t>, register_block_size> registers{};  // 6-bit r, g, b
    std::atomic<uint32_t> changes{0};   // the machine's change count it shows
    std::atomic<uint32_t> sequence{0};  // odd while a copy is being written
};

// The page reads the bytes as they lie in memory.
static_assert(sizeof(std::atomic<uint8_t>) == 1, "a told byte is one byte of memory");

// On the game thread: the machine's screen and colour registers as they
// are now, with its change count (the rows and registers written since the
// last copy are copied; the frame is the game thread's only copy).
void publish_told_frame(told_frame& frame);

// One try at the frame last told: false when the game thread was writing
// it, or wrote it anew while it was taken (the copy is then torn).
bool try_copy_told_frame(const told_frame& frame, uint8_t* screen_320x200, uint8_t* registers_768,
                         uint32_t& changes);
// On a presenter's thread: the frame last told, taken again until it is
// whole.
void copy_told_frame(const told_frame& frame, uint8_t* screen_320x200, uint8_t* registers_768,
                     uint32_t& changes);
