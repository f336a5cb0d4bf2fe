// What the game's worker thread and the page's thread share: the key
// buffer, the count of bells rung, the video mode and whether the game has
// ended. The page reads the screen and colour registers straight from the
// machine's memory; these are the rest. Only the browser's files include it.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "display/backends/shared/key_bindings.h"
#include "display/backends/shared/key_queue.h"
#include "display/backends/shared/paced_game_thread.h"
#include "display/services.h"

struct web_state {
    key_queue keys;
    std::atomic<uint32_t> bells{0};
    std::atomic<int> video_mode{19};  // graphics_mode
    std::atomic<bool> game_done{false};
    std::atomic<int> game_status{0};
    std::atomic<bool> reading_line{false};  // the game reads a line
    std::atomic<bool> hidden{false};        // the page is hidden
    std::atomic<bool> halted{false};        // the emulated PC is suspended for it
    // The emulated PC's own time in milliseconds, as of the processor's
    // last look at the real clock (for the page's tests).
    std::atomic<uint32_t> own_ms{0};
    // Counts the game thread's wakes of the page (web_wake.cpp), and the
    // machine's change count at the last one (only that thread's).
    std::atomic<uint32_t> page_wakes{0};
    // The answers to keys the page was woken for: it shows them at once,
    // not at its next animation frame.
    std::atomic<uint32_t> answers_told{0};
    uint32_t woken_changes = 0;
    paced_game pace;  // the game thread's pacing: only that thread touches it
};

web_state& web();

// While the page is hidden, the emulated PC is suspended: waits until it
// is shown, then its processor and clock go on from where they stopped
// (web_halt.cpp).
void halt_while_hidden(paced_game& game);

// Wakes the page when the machine's memory changed since the last wake,
// or always.
void wake_page(bool always);
// Whether the machine's memory changed since the page was last woken.
bool screen_changed_since_wake();

// Every run is recorded into the kept runs; a run that cannot be
// recorded goes on unrecorded after one line (web_replay.cpp).
void start_web_recording();
// Plays the recording at path (name is the player's name of it) instead
// of recording; false after one line saying what is wrong with it.
bool start_web_replay(const std::string& path, const std::string& name);

// The player's keys in force (web_settings.cpp).
const key_bindings& web_key_bindings();

// The lock of the stored files that every tab of the site shares
// (web_files.cpp).
shared_folder_lock web_files_lock();
