/*
 * Collects the frames of a clip while a run goes on: start resets the state, each due moment is
 * compared with the last stored screen, and a difference becomes a new frame. A frame's delay is
 * unknown when it is stored; it is filled in when the next frame arrives or the clip ends. The
 * shown fields describe the newest stored screen and must change together with the frame list.
 */
#include "display/formats/gif/screen_clip.h"

#include <algorithm>

namespace {

constexpr int64_t ns_per_cs = 10'000'000;
constexpr int64_t longest_delay_cs = 65535;

// The shown frame's delay until until_ns, as hundredths of a second
// rounded up; a delay longer than a GIF holds goes on in 1 x 1 frames
// that repeat a pixel.
void close_frame(screen_clip& c, int64_t until_ns) {
    if (c.shown_ns < 0 || c.clip.frames.empty()) {
        return;
    }
    // From 20 ms to 45 ms is 2.5 hundredths, which becomes 3; the lower bound keeps a frame from
    // getting a delay of 0.
    int64_t delay = std::max<int64_t>(1, (until_ns - c.shown_ns + ns_per_cs - 1) / ns_per_cs);
    gif_frame* last = &c.clip.frames.back();
    const size_t palette = last->palette;
    for (;;) {
        // A delay of 70000 becomes 65535 here and 4465 on one added frame.
        last->delay_cs = static_cast<int>(std::min(delay, longest_delay_cs));
        delay -= last->delay_cs;
        if (delay <= 0) {
            break;
        }
        gif_frame more;
        more.width = 1;
        more.height = 1;
        // The top left pixel in its present colour, so drawing it again changes nothing visible.
        more.pixels = {c.shown[0]};
        more.palette = palette;
        c.clip.frames.push_back(more);
        // Fetched again because push_back may have moved the frames.
        last = &c.clip.frames.back();
    }
}

// Equal palettes share one entry, so returning to earlier colours adds no table.
size_t number_of(screen_clip& c, const gif_palette& palette) {
    auto found = c.palette_numbers.find(palette);
    if (found != c.palette_numbers.end()) {
        return found->second;
    }
    c.clip.palettes.push_back(palette);
    c.palette_numbers.emplace(palette, c.clip.palettes.size() - 1);
    return c.clip.palettes.size() - 1;
}

// The rectangle of pixels that differ from the shown screen; false when
// none does.
bool changed_rectangle(const screen_clip& c, const uint8_t* screen, gif_frame& frame) {
    const int width = c.clip.width;
    const int height = c.clip.height;
    int left = width, right = -1, top = height, bottom = -1;
    for (int y = 0; y < height; ++y) {
        const uint8_t* now = screen + static_cast<size_t>(y) * width;
        const uint8_t* was = c.shown.data() + static_cast<size_t>(y) * width;
        int first = 0;
        while (first < width && now[first] == was[first]) {
            ++first;
        }
        if (first == width) {
            continue;
        }
        int last = width - 1;
        // Needs no bound: the scan from the left found a differing pixel, where this one stops at
        // the latest.
        while (now[last] == was[last]) {
            --last;
        }
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y;
    }
    if (right < 0) {
        return false;
    }
    frame.left = left;
    frame.top = top;
    frame.width = right - left + 1;
    frame.height = bottom - top + 1;
    return true;
}

}  // namespace

void start_screen_clip(screen_clip& c, int width, int height, int64_t from_ns, int64_t to_ns) {
    c = screen_clip{};
    c.clip.width = width;
    c.clip.height = height;
    c.from_ns = from_ns;
    c.to_ns = to_ns;
    c.next_ns = from_ns;
}

void add_screen_moment(screen_clip& c, int64_t now_ns, const uint8_t* screen,
                       const gif_palette& palette) {
    if (!screen_clip_due(c, now_ns)) {
        return;
    }
    const int64_t moment = c.next_ns;
    // Skips every grid moment already passed: with next at 0 and now at 50 ms, the frame begins at
    // 0 and next becomes 60 ms.
    c.next_ns += ((now_ns - c.next_ns) / clip_step_ns + 1) * clip_step_ns;
    gif_frame frame;
    const size_t size = static_cast<size_t>(c.clip.width) * c.clip.height;
    // With other colours even an unchanged index looks different, so comparing indices is not
    // enough.
    const bool whole = c.shown_ns < 0 || palette != c.shown_palette;
    if (whole) {
        frame.width = c.clip.width;
        frame.height = c.clip.height;
    } else if (!changed_rectangle(c, screen, frame)) {
        return;
    }
    // Must come before the new frame is stored, since it sets the delay of the last one in the
    // list, and before shown is replaced, since its filler frames take their pixel from there.
    close_frame(c, moment);
    frame.pixels.reserve(static_cast<size_t>(frame.width) * frame.height);
    for (int y = frame.top; y < frame.top + frame.height; ++y) {
        const uint8_t* row = screen + static_cast<size_t>(y) * c.clip.width + frame.left;
        frame.pixels.insert(frame.pixels.end(), row, row + frame.width);
    }
    frame.palette = number_of(c, palette);
    c.clip.frames.push_back(std::move(frame));
    c.shown.assign(screen, screen + size);
    c.shown_palette = palette;
    c.shown_ns = moment;
}

void end_screen_clip(screen_clip& c, int64_t end_ns) {
    // A run that outlasts the clip does not lengthen the last frame past the clip's end.
    close_frame(c, std::min(end_ns, c.to_ns));
}
