// Measures on the real clock what fall timing rests on: speed_count, the
// time of one keyboard poll and of one measuring pass, the fall-step times
// they give at level 1 and level 10, what the paced processor costs the
// host meanwhile, and a level-1 fall step with 0, 10 and 40 moves pressed
// during it. Run by hand:
//   build/bench/fall_timing [--record FILE]
// With --record the polls and clock reads are recorded into FILE as a run
// of the game records them (display/recording/replay.h), to show what that
// costs.
// The polls go through the same service as in the game, against the null
// back end (no key is waiting unless the benchmark pressed one), whose
// emulated processor is paced to the real clock as in the window.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "display/backends/null/null_backend.h"
#include "display/platform/processor_costs.h"
#include "display/recording/replay.h"
#include "display/services.h"
#include "game/commands.h"
#include "game/game_main.h"
#include "game/measure_speed.h"
#include "game/well.h"

namespace {

double processor_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           1e-6 * (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

// A level-1 fall step as the stone loop makes it, with `moves` keys
// pressed at even intervals: each found by a poll, read and carried out
// (the stone moves right and left again). Its length in seconds.
double fall_step_with_moves(int32_t count, int moves) {
    game_state game{};
    fill_stone_tables(game);
    start_new_game(game);
    game.current_matrix = game.stone_shapes[0];
    game.stone_x = 5;
    game.stone_y = 3;
    game.fall_delay = 10 * count;
    const int32_t polls = (game.fall_delay + 1) / 2;
    int pressed = 0;
    const auto begin = std::chrono::steady_clock::now();
    int32_t poll = 0;
    for (int32_t p = 0; p < game.fall_delay; p += 2, ++poll) {
        if (pressed < moves && poll == static_cast<int64_t>(pressed + 1) * polls / (moves + 1)) {
            press_null_keys(pressed % 2 == 0 ? "6" : "4");
            ++pressed;
        }
        if (key_waiting()) {
            game.last_key = static_cast<uint8_t>(read_key());
            handle_key(game);
        }
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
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
    // Each the median of three steps: a wake-up late by a millisecond or
    // two on a busy host moves one step's end.
    const int moves[] = {0, 10, 40};
    double with_moves[3];
    for (int i = 0; i < 3; ++i) {
        double steps[3];
        for (double& step : steps)
            step = fall_step_with_moves(count, moves[i]);
        std::sort(std::begin(steps), std::end(steps));
        with_moves[i] = steps[1];
    }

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
    // A move (its key, 4 cells erased, 16 rings drawn) costs 13 664 steps.
    for (int i = 0; i < 3; ++i) {
        std::printf("level 1 step, %2d moves %.4f s median of 3 (model %.4f s)\n", moves[i],
                    with_moves[i],
                    5.0 * (poll_steps + key_test_steps) / (1000 + clock_read_steps) +
                        moves[i] * 13664.0 / steps_per_second);
    }
    if (recording) {
        end_recording(0);
        std::printf("recorded               into %s%s\n", argv[2],
                    recording_error().empty() ? "" : " (cut short by a failed write)");
    }
    return found == 0 ? 0 : 1;
}
