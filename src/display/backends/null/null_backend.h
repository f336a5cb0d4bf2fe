// The null back end's keyboard: bytes pressed here wait, in order, for
// key_waiting and read_key, so that a benchmark can run commands during a
// fall step.
#pragma once

void press_null_keys(const char* bytes);
