// The game's entry as a back end's game thread runs it.
#include <cstdio>
#include <exception>

#include "display/backend.h"
#include "display/platform/replay.h"
#include "display/services.h"

// The run's recording, if any, ends with it.
int run_zantik_main() {
    int status = 0;
    try {
        zantik_main();
    } catch (const program_stop& stop) {
        status = stop.status;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "zantik: %s\n", error.what());
        status = 1;
    }
    status = finish_replay(status);
    end_recording(status);
    return status;
}
