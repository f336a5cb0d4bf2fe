// The window's timing log for the benchmarks (ZANTIK_LATENCY_LOG=path):
// one line per event, times in microseconds since the program started.
//   key T C B...     a key reached the queue; T and C (the change counter)
//                    are read just before it entered, so that the game
//                    cannot have answered it yet;
//                    B its bytes
//   present T C D    a frame was presented (T after the present returned),
//                    showing the machine at change counter C; drawing and
//                    presenting it took D
//   latency D        for each key, T of the first present showing a change
//                    made after the key, minus the key's T
//   load T S         the colour registers were loaded (game thread); S is
//                    the CRC-32 (8 hex digits) of the screen's 64000 bytes
//                    and then the 768 register bytes at that moment: a
//                    fade's every step, which a replay of the run shows the
//                    same
//   read T B         the game read the key byte B (game thread)
//   suspend T C      the game thread halts the emulated PC for the
//                    minimised window, at change counter C
//   resume T C       it goes on, the window shown again; C as the halt
//                    left it
//   renderer N refresh R vsync V    once, how the window presents
//   first_present T  once, the first frame
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

struct latency_log {
    std::FILE* file = nullptr;
    struct pending_key {
        int64_t time_us;
        uint32_t changes;
    };
    std::vector<pending_key> pending;
};

// Opens the log at path, written line by line so that a test can read it
// while the game runs; false (no log) when it cannot be made.
bool open_latency_log(latency_log& log, const char* path);
// Puts what was logged on the disk; at the program's end.
void flush_latency_log(latency_log& log);

void log_key(latency_log& log, int64_t time_us, uint32_t changes, const uint8_t* bytes, int count);
void log_present(latency_log& log, int64_t time_us, uint32_t frame_changes, int64_t draw_us);
void log_registers_loaded(latency_log& log, int64_t time_us);
void log_key_read(latency_log& log, int64_t time_us, int byte);
// The game thread at the start and at the end of a halt for the minimised
// window.
void log_suspend(latency_log& log, int64_t time_us, uint32_t changes);
void log_resume(latency_log& log, int64_t time_us, uint32_t changes);
// How the window presents: the renderer's name ("surface" for the
// window's surface), the display's refresh rate and whether the presents
// wait for it.
void log_renderer(latency_log& log, const char* name, double refresh_hz, bool vsync);
void log_first_present(latency_log& log, int64_t time_us);
