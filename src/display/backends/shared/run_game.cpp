// The game's entry as a back end's game thread runs it.
#include <cstdio>
#include <exception>

#include "display/backend.h"
#include "display/services.h"

int run_zantik_main() {
    try {
        zantik_main();
    } catch (const program_stop& stop) {
        return stop.status;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "zantik: %s\n", error.what());
        return 1;
    }
    return 0;
}
