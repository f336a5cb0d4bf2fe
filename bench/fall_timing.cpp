// Measures on the real clock what fall timing rests on: speed_count, the
// time of one keyboard poll and of one measuring pass, and the fall-step
// times they give at level 1 and level 10. Run by hand:
//   build/bench/fall_timing
// The polls go through the same service as in the game, against the null
// back end (no key is ever waiting) and the real clock.
#include <chrono>
#include <cstdio>

#include "display/empty_steps.h"
#include "display/services.h"
#include "game/measure_speed.h"

int main() {
    using clock = std::chrono::steady_clock;
    measure_speed();
    const int32_t count = speed_count;

    constexpr int passes = 20000;
    auto start = clock::now();
    for (int i = 0; i < passes; ++i) {
        (void)current_time();
        run_empty_steps(1000);
    }
    const double pass_seconds =
        std::chrono::duration<double>(clock::now() - start).count() / passes;

    constexpr int polls = 200000;
    int found = 0;
    start = clock::now();
    for (int i = 0; i < polls; ++i) {
        found += key_waiting() ? 1 : 0;
    }
    const double poll_seconds = std::chrono::duration<double>(clock::now() - start).count() / polls;

    // A fall step: ceil(fall_delay / 2) polls, fall_delay = (11 - level) x speed_count.
    auto fall_step = [&](int level) {
        const int32_t delay = (11 - level) * count;
        const auto begin = clock::now();
        for (int32_t p = 0; p < delay; p += 2) {
            found += key_waiting() ? 1 : 0;
        }
        return std::chrono::duration<double>(clock::now() - begin).count();
    };
    const double level_1 = fall_step(1);
    const double level_10 = fall_step(10);

    std::printf("speed_count            %d passes per second\n", count);
    std::printf("measuring pass         %.3f us\n", pass_seconds * 1e6);
    std::printf("poll (key_waiting)     %.3f us\n", poll_seconds * 1e6);
    std::printf("poll / pass            %.4f (target 0.16)\n", poll_seconds / pass_seconds);
    std::printf("fall step, level 1     %.3f s (target 0.80 s +-15%%)\n", level_1);
    std::printf("fall step, level 10    %.3f s (target 0.08 s +-15%%)\n", level_10);
    std::printf("predicted from ratio   level 1 %.3f s, level 10 %.3f s\n",
                5.0 * poll_seconds / pass_seconds, 0.5 * poll_seconds / pass_seconds);
    return found == 0 ? 0 : 1;
}
