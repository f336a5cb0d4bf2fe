// Measures on the real clock what fall timing rests on: speed_count, the
// time of one keyboard poll and of one measuring pass, the fall-step times
// they give at level 1 and level 10, and what the paced processor costs the
// host meanwhile. Run by hand:
//   build/bench/fall_timing [--record FILE]
// With --record the polls and clock reads are recorded into FILE as a run
// of the game records them (display/platform/replay.h), to show what that
// costs.
// The polls go through the same service as in the game, against the null
// back end (no key is ever waiting), whose emulated processor is paced to
// the real clock as in the window.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "display/platform/empty_steps.h"
#include "display/platform/replay.h"
#include "display/services.h"
#include "game/measure_speed.h"

namespace {

double processor_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           1e-6 * (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

}  // namespace

int main(int argc, char** argv) {
    using clock = std::chrono::steady_clock;
    const bool recording = argc == 3 && std::strcmp(argv[1], "--record") == 0;
    if (recording) {
        std::string error;
        if (!start_recording(argv[2], error)) {
            std::fprintf(stderr, "fall_timing: %s\n", error.c_str());
            return 2;
        }
    }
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
    const double busy_before = processor_seconds();
    const double level_1 = fall_step(1);
    const double level_10 = fall_step(10);
    const double host_share = 100 * (processor_seconds() - busy_before) / (level_1 + level_10);

    std::printf("speed_count            %d passes per second (36364 when the host keeps up)\n",
                count);
    std::printf("measuring pass         %.3f us\n", pass_seconds * 1e6);
    std::printf("poll (key_waiting)     %.3f us\n", poll_seconds * 1e6);
    std::printf("poll / pass            %.4f (target 0.16)\n", poll_seconds / pass_seconds);
    std::printf("fall step, level 1     %.3f s (target 0.80 s +-3%%)\n", level_1);
    std::printf("fall step, level 10    %.3f s (target 0.08 s +-5%%)\n", level_10);
    std::printf("predicted from ratio   level 1 %.3f s, level 10 %.3f s\n",
                5.0 * poll_seconds / pass_seconds, 0.5 * poll_seconds / pass_seconds);
    std::printf("host processor use     %.2f %% of a core while polling (target <= 3 %%)\n",
                host_share);
    if (recording) {
        end_recording(0);
        std::printf("recorded               into %s%s\n", argv[2],
                    recording_error().empty() ? "" : " (cut short by a failed write)");
    }
    return found == 0 ? 0 : 1;
}
