/*
 * Decides when a changed screen is due for a new frame, and keeps the copy last shown.
 * next_present_step only chooses; take_picture compares and copies, setting the change count and
 * frame time that the next choice reads, and present_due_answers settles the answer count.
 */
#include "display/backends/window/frame_pacing.h"

#include <algorithm>

#include "display/platform/machine_sizes.h"

present_step next_present_step(const present_state& present, uint32_t changes,
                               const key_answers& answers, int64_t now_us, int64_t interval_us,
                               int64_t& wait_us) {
    wait_us = 0;
    if (!present.forced && changes == present.shown_changes)
        return present_step::idle;
    if (present.forced || !present.framed_once)
        return present_step::build;
    // The change stays pending, since shown_changes is untouched here.
    if (answers.answering)
        return present_step::idle;
    if (answers.done != present.answers_shown)
        return present_step::build;
    // Last frame at 1000000, interval 16667, now 1010000: the slot is 1016667 and the wait 6667.
    const int64_t slot = present.last_frame_us + interval_us;
    if (now_us >= slot)
        return present_step::build;
    wait_us = slot - now_us;
    return present_step::wait_for_slot;
}

bool take_picture(present_state& present, const uint8_t* screen_320x200,
                  const uint32_t* colours_256, uint32_t changes, int64_t now_us) {
    // Noted even when no pixel turns out to differ, or the same count would ask for a build again.
    present.shown_changes = changes;
    const bool same_colours =
        std::equal(colours_256, colours_256 + 256, present.shown_colours.begin());
    bool changed = false;
    for (int y = 0; y < screen_height; ++y) {
        const uint8_t* row = screen_320x200 + y * screen_width;
        uint8_t* shown_row = present.shown_screen.data() + y * screen_width;
        if (same_colours && std::equal(row, row + screen_width, shown_row))
            continue;
        uint32_t* pixels = present.shown_picture.data() + y * screen_width;
        for (int x = 0; x < screen_width; ++x) {
            const uint32_t pixel = colours_256[row[x]];
            changed = changed || pixel != pixels[x];
            pixels[x] = pixel;
        }
        std::copy(row, row + screen_width, shown_row);
    }
    std::copy(colours_256, colours_256 + 256, present.shown_colours.begin());
    // A colour that no pixel uses can change without a new picture; the frame time then stays as
    // it was.
    if (!changed)
        return false;
    present.last_frame_us = now_us;
    present.framed_once = true;
    return true;
}

void present_due_answers(present_state& present, const key_answers& answers) {
    present.answers_shown = answers.done;
}
