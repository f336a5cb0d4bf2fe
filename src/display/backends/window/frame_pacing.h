// When the window presents a frame. A change of the emulated machine is
// presented at the next pacing slot (one refresh after the last frame);
// the answer to a key whole, at once when the game thread has done it,
// never a part of it; a picture that differs in no pixel from the one
// shown is no frame at all: it is not presented, and the pacing goes on
// from the last real frame. No SDL here, so that the tests can drive it.
#pragma once

#include <cstdint>
#include <vector>

#include "display/platform/machine_sizes.h"

struct present_state {
    uint32_t shown_changes = 0;  // the change counter of the picture shown
    bool forced = true;          // draw even without a change (resize, expose)
    uint32_t answers_shown = 0;  // the game's answers to keys shown so far
    int64_t last_frame_us = 0;
    bool framed_once = false;  // a frame has been counted
    bool drawn_once = false;   // something has been drawn into the window
    // The picture shown: its 320 x 200 indices, its 256 colours
    // (0xAARRGGBB) and the pixels they give; black before the first frame,
    // as the window is.
    std::vector<uint8_t> shown_screen = std::vector<uint8_t>(screen_size, 0);
    std::vector<uint32_t> shown_colours = std::vector<uint32_t>(256, 0xFF000000u);
    std::vector<uint32_t> shown_picture = std::vector<uint32_t>(screen_size, 0xFF000000u);
};

// What the game thread tells of its answers to keys
// (display/backends/shared/paced_game_thread.h).
struct key_answers {
    bool answering = false;  // an answer is being drawn: shown once it is done
    uint32_t done = 0;       // the answers done so far
};

enum class present_step {
    idle,           // nothing new: wait for events only
    wait_for_slot,  // something new, but the last frame is too recent
    build,          // build the picture now
};

// Whether the picture should be built now; with wait_for_slot, wait_us is
// the time until the slot. While an answer is drawn nothing is shown but
// a forced present (its end wakes the presenter); an answer done since
// the last build is shown at once; present_due_answers records it.
present_step next_present_step(const present_state& present, uint32_t changes,
                               const key_answers& answers, int64_t now_us, int64_t interval_us,
                               int64_t& wait_us);
// Before a build: the answers done so far are in the picture.
void present_due_answers(present_state& present, const key_answers& answers);

// After the screen's indices and colours at change counter `changes` were
// copied: true when their pixels differ from the picture shown, which they
// then become: a frame, counted from now_us. False: no pixel changed,
// nothing counts (a forced present draws it all the same). While the
// colours stay, only the rows whose indices changed are looked at.
bool take_picture(present_state& present, const uint8_t* screen_320x200,
                  const uint32_t* colours_256, uint32_t changes, int64_t now_us);
