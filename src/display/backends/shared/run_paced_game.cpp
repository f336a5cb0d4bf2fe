// The body of the window's and the browser's game thread: the game on the
// paced processor. A file of its own, apart from the pacing that the back
// ends' functions call while the game runs.
#include <cstdio>
#include <exception>

#include "display/backend.h"
#include "display/backends/shared/paced_game_thread.h"
#include "display/recording/replay.h"
#include "display/services.h"

int run_paced_game(paced_game& game, key_queue& keys, std::chrono::steady_clock::time_point start,
                   int64_t wall_now_ns) {
    start_pacing(game, keys, start, wall_now_ns);
    int status = 0;
    try {
        zantik_main();
    } catch (const program_stop& stop) {
        status = stop.status;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "zantik: %s\n", error.what());
        status = 1;
    }
    // The run's recording, if any, ends with it.
    status = finish_replay(status);
    end_recording(status);
    return status;
}
