// A clip of the emulated screen as a run goes on, for an animated GIF
// (gif_write.h): the screen and its colours as they stand when the run's
// own time first reaches each moment of a 20 ms grid, from a start to an
// end of the clip. 20 ms is the shortest delay viewers keep (a GIF's
// delays are hundredths of a second; most show 0 or 1 as 10). A moment
// that shows what the one before showed makes no frame: the frame before
// is shown longer. A frame is the rectangle of pixels that changed, or the
// whole screen when the colours changed.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "display/formats/gif/gif_write.h"

constexpr int64_t clip_step_ns = 20'000'000;

struct screen_clip {
    int64_t from_ns = 0;    // the run's own time where the clip begins
    int64_t to_ns = 0;      // and where it ends
    int64_t next_ns = 0;    // the next moment to look at
    int64_t shown_ns = -1;  // when the last frame began; -1: none yet
    std::vector<uint8_t> shown;
    gif_palette shown_palette{};
    std::map<gif_palette, size_t> palette_numbers;
    gif_clip clip;
};

void start_screen_clip(screen_clip& clip, int width, int height, int64_t from_ns, int64_t to_ns);

// Whether the run's own time now_ns has reached a moment still to look at.
inline bool screen_clip_due(const screen_clip& clip, int64_t now_ns) {
    return now_ns >= clip.next_ns && clip.next_ns < clip.to_ns;
}

// The screen (width x height indices) and its colours at now_ns, for every
// moment of the grid up to now_ns not looked at yet.
void add_screen_moment(screen_clip& clip, int64_t now_ns, const uint8_t* screen,
                       const gif_palette& palette);

// The run ended at end_ns: the last frame is shown until then (or the
// clip's end). The clip holds no frame when the run never reached its
// start.
void end_screen_clip(screen_clip& clip, int64_t end_ns);
