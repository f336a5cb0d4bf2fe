/*
 * Decides when a window frame is due and remembers the last one. next_present_step compares change
 * counters; take_picture then records the counter and any new pixels.
 */
#include "display/sdl/frame_pacing.h"

#include <algorithm>

present_step next_present_step(const present_state& present, uint32_t changes, int64_t now_us,
                               int64_t interval_us, int64_t& wait_us) {
    wait_us = 0;
    if (!present.forced && changes == present.shown_changes)
        return present_step::idle;
    if (present.forced || present.key_since_frame || !present.framed_once)
        return present_step::build;
    const int64_t slot = present.last_frame_us + interval_us;
    if (now_us >= slot)
        return present_step::build;
    // With the last frame at 100000, an interval of 16000 and now at 110000, 6000 microseconds
    // remain.
    wait_us = slot - now_us;
    return present_step::wait_for_slot;
}

bool take_picture(present_state& present, const uint32_t* picture_320x200, uint32_t changes,
                  int64_t now_us) {
    // Stored even when the pixels are equal, so that the same change does not ask for another
    // build.
    present.shown_changes = changes;
    if (std::equal(picture_320x200, picture_320x200 + 320 * 200, present.shown_picture.begin()))
        return false;
    present.shown_picture.assign(picture_320x200, picture_320x200 + 320 * 200);
    present.last_frame_us = now_us;
    present.framed_once = true;
    present.key_since_frame = false;
    return true;
}
