// The headless runner's whole game: a file of its own, apart from the back
// end's functions that the game calls.
#include <utility>

#include "display/backend.h"
#include "display/backends/headless/headless.h"
#include "display/services.h"

int run_headless(headless_options options) {
    start_headless(std::move(options));
    int status = 0;
    try {
        zantik_main();
    } catch (const program_stop& stop) {
        status = stop.status;
    }
    return finish_headless(status);
}
