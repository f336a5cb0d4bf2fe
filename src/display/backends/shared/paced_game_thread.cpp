#include "display/backends/shared/paced_game_thread.h"

#include "display/backend.h"

namespace {

using steady = std::chrono::steady_clock;

int64_t real_ns(const paced_game& game) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(steady::now() - game.start).count();
}

}  // namespace

int64_t calendar_now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void start_pacing(paced_game& game, key_queue& keys, steady::time_point start,
                  int64_t wall_now_ns) {
    game.keys = &keys;
    game.start = start;
    const int64_t now = real_ns(game);
    game.processor = start_processor(wall_now_ns - now);
    resume_at(game.processor, now);
    game.pushes_seen = key_pushes(keys);
}

bool charge_paced_steps(paced_game& game, int32_t count) {
    return add_steps(game.processor, count);
}

// A key pushed after the last look ends the wait: the poll that follows
// finds it at once, not a millisecond later.
bool wait_for_real_clock(paced_game& game) {
    while (pace(game.processor, real_ns(game)) > 0) {
        const auto deadline = game.start + std::chrono::nanoseconds(emulated_ns(game.processor));
        if (wait_for_push(*game.keys, game.pushes_seen, deadline)) {
            game.pushes_seen = key_pushes(*game.keys);
            return true;
        }
    }
    return false;
}

bool paced_key_waiting(paced_game& game) {
    game.pushes_seen = key_pushes(*game.keys);
    return key_byte_waiting(*game.keys);
}

int read_paced_key(paced_game& game, key_reader reader) {
    const bool waits = !key_byte_waiting(*game.keys);
    const int byte = wait_key_byte(*game.keys, reader);
    if (byte < 0)
        throw program_stop{0};
    if (waits)
        resume_at(game.processor, real_ns(game));
    game.pushes_seen = key_pushes(*game.keys);
    return byte;
}

// A first reading fixed in advance puts the calendar there at this moment
// of emulated time, however long the game ran or waited before it.
int32_t paced_clock_seconds(paced_game& game) {
    if (game.first_reading_seconds >= 0) {
        game.processor.wall_start_ns =
            game.first_reading_seconds * 1'000'000'000 - emulated_ns(game.processor);
        game.first_reading_seconds = -1;
    }
    return clock_seconds(game.processor);
}
