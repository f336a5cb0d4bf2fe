// The game thread's part of F10's clips (sdl_clip_saver.cpp makes them):
// the run's own time at its latest poll or clock look, and whether it
// waits in a read for a key, and since when, for the thread that saves
// the clip. The run's own time is what a replay of the recording counts:
// the steps run and the halts of the reads, from the pacing's start,
// without the time the window stood minimised (no recording holds that).
#include <atomic>
#include <chrono>
#include <cstdint>

#include "display/backends/sdl/sdl_window.h"
#include "display/platform/paced_processor.h"

namespace {

struct clip_moments {
    int64_t origin_ns = 0;  // the game thread's
    int64_t minimised_ns = 0;
    std::atomic<int64_t> latest_ns{0};
    std::atomic<bool> read_waits{false};
    std::atomic<int64_t> read_from_ns{0};
};

clip_moments& moments() {
    static clip_moments state;
    return state;
}

int64_t clip_own_ns() {
    const clip_moments& m = moments();
    return own_ns(threads().game.processor) - m.origin_ns - m.minimised_ns;
}

}  // namespace

void note_clip_time_origin_at(steady::time_point start) {
    // The pacing starts at the real clock's now: that is the run's time 0.
    moments().origin_ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(steady::now() - start).count();
}

void note_minimised_time(int64_t ns) {
    moments().minimised_ns += ns;
}

void note_clip_moment() {
    moments().latest_ns.store(clip_own_ns(), std::memory_order_relaxed);
}

void clip_read_begins(bool waits) {
    if (!waits)
        return;
    clip_moments& m = moments();
    m.read_from_ns.store(clip_own_ns(), std::memory_order_relaxed);
    m.read_waits.store(true, std::memory_order_release);
}

void clip_read_ends() {
    moments().read_waits.store(false, std::memory_order_release);
}

int64_t latest_clip_moment_ns() {
    return moments().latest_ns.load(std::memory_order_relaxed);
}

bool clip_read_waits_since(int64_t& from_ns) {
    const clip_moments& m = moments();
    if (!m.read_waits.load(std::memory_order_acquire))
        return false;
    from_ns = m.read_from_ns.load(std::memory_order_relaxed);
    return true;
}
