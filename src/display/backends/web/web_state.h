// What the game's worker thread and the page's thread share: the key
// buffer, the count of bells rung, the video mode and whether the game has
// ended. The page reads the screen and colour registers straight from the
// machine's memory; these are the rest. Only the browser's files include it.
#pragma once

#include <atomic>
#include <cstdint>

#include "display/backends/shared/key_queue.h"
#include "display/backends/shared/paced_game_thread.h"
#include "display/services.h"

struct web_state {
    key_queue keys;
    std::atomic<uint32_t> bells{0};
    std::atomic<int> video_mode{19};  // graphics_mode
    std::atomic<bool> game_done{false};
    std::atomic<int> game_status{0};
    // The emulated PC's clock starts at the calendar's time, or at the
    // start time the page asked for.
    bool clock_fixed = false;
    int32_t clock_start = 0;
    paced_game pace;  // the game thread's pacing: only that thread touches it
};

web_state& web();

// The lock of the stored files that every tab of the site shares
// (web_files.cpp).
shared_folder_lock web_files_lock();
