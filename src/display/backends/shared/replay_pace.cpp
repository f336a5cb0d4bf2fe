/*
 * Turns control keys into a speed, a pause or a skip, and converts real time to emulated time and
 * back. Both conversions start from a base pair, one real and one emulated moment, and scale the
 * distance from it by the speed. Controls move the base to the present first, so a new speed
 * applies only from then on.
 */
#include "display/backends/shared/replay_pace.h"

namespace {

constexpr int fastest = 8;

void rebase(replay_pace& pace, int64_t real_ns, int64_t emulated_ns) {
    pace.real_base_ns = real_ns;
    pace.emulated_base_ns = emulated_ns;
}

}  // namespace

replay_control replay_control_of(int key) {
    switch (key) {
        case 'p':
        case 'P':
            return replay_control::pause;
        case '+':
            return replay_control::faster;
        case '-':
            return replay_control::slower;
        case 'n':
        case 'N':
            return replay_control::next_game;
        case 'X':
            // Capital only: a small x does nothing.
            return replay_control::end;
        default:
            return replay_control::none;
    }
}

void apply_replay_control(replay_pace& pace, replay_control control, int64_t real_ns,
                          int64_t emulated_ns, int games_begun) {
    // Every change starts the new pace from this moment.
    rebase(pace, real_ns, emulated_ns);
    switch (control) {
        case replay_control::pause:
            // The base moves on the second press too, which leaves the paused time out.
            pace.paused = !pace.paused;
            break;
        case replay_control::faster:
            pace.speed = pace.speed < fastest ? pace.speed * 2 : fastest;
            break;
        case replay_control::slower:
            pace.speed = pace.speed > 1 ? pace.speed / 2 : 1;
            break;
        case replay_control::next_game:
            pace.skip_to_game = games_begun + 1;
            break;
        case replay_control::none:
        case replay_control::end:
            break;
    }
}

bool replay_skipping(const replay_pace& pace, int games_begun) {
    return pace.skip_to_game > games_begun;
}

int64_t replay_paced_now_ns(const replay_pace& pace, int64_t real_ns) {
    // With bases 1000 and 4000 at speed 4, real 1500 gives 4000 + 500 * 4 = 6000.
    return pace.emulated_base_ns + (real_ns - pace.real_base_ns) * pace.speed;
}

int64_t replay_real_moment_ns(const replay_pace& pace, int64_t emulated_ns) {
    // The inverse: 6000 gives 1000 + 2000 / 4 = 1500. The division drops any fraction of a
    // nanosecond.
    return pace.real_base_ns + (emulated_ns - pace.emulated_base_ns) / pace.speed;
}
