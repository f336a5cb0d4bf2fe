// The null back end: a machine with no screen to show, no keyboard, no
// speaker, and the system's real clock. Programs that run services without
// playing (the fall-timing benchmark, tests that need no script) link it.
// A key is never waiting; a read that would wait for one ends the program,
// since none will ever come.
#include <ctime>

#include "display/backend.h"

bool backend_key_waiting() {
    return false;
}

int backend_read_key() {
    throw program_stop{3};
}

int backend_read_line_key() {
    throw program_stop{3};
}

void backend_set_video_mode(int) {}

void backend_sound_bell() {}

int32_t backend_current_time() {
    return static_cast<int32_t>(std::time(nullptr));
}

void backend_registers_loaded() {}
