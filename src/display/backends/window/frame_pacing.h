// When the window presents a frame. A change of the emulated machine is
// presented at the next pacing slot (one refresh after the last frame),
// a change made after a key at once; a picture that differs in no pixel
// from the one shown is no frame at all: it is not presented, and the
// pacing goes on from the last real frame. No SDL here, so that the tests
// can drive it.
#pragma once

#include <cstdint>
#include <vector>

#include "display/platform/machine_sizes.h"

struct present_state {
    uint32_t shown_changes = 0;    // the change counter of the picture shown
    bool forced = true;            // draw even without a change (resize, expose)
    bool key_since_frame = false;  // a key reached the game since the last frame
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

enum class present_step {
    idle,           // nothing new: wait for events only
    wait_for_slot,  // something new, but the last frame is too recent
    build,          // build the picture now
};

// Whether the picture should be built now; with wait_for_slot, wait_us is
// the time until the slot.
present_step next_present_step(const present_state& present, uint32_t changes, int64_t now_us,
                               int64_t interval_us, int64_t& wait_us);

// After the screen's indices and colours at change counter `changes` were
// copied: true when their pixels differ from the picture shown, which they
// then become: a frame, counted from now_us. False: no pixel changed,
// nothing counts (a forced present draws it all the same). While the
// colours stay, only the rows whose indices changed are looked at.
bool take_picture(present_state& present, const uint8_t* screen_320x200,
                  const uint32_t* colours_256, uint32_t changes, int64_t now_us);
