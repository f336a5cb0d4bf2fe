/*
 * Writes one text line per timing event and works out how long each key waited for a frame that
 * answers it. log_key puts the key with its change counter into the pending list, and log_present
 * takes out the keys its frame answers and writes their latency. Without an open file the logging
 * calls do nothing, so callers need not ask whether a log is wanted.
 */
#include "display/backends/window/latency_log.h"

#include <array>
#include <cinttypes>

#include "display/formats/replay_format.h"
#include "display/platform/machine.h"

bool open_latency_log(latency_log& log, const char* path) {
    log.file = std::fopen(path, "wb");
    if (log.file == nullptr)
        return false;
        // Line by line. Windows' C runtime has no line buffering: there each
        // call is written at once.
#ifdef _WIN32
    std::setvbuf(log.file, nullptr, _IONBF, 0);
#else
    std::setvbuf(log.file, nullptr, _IOLBF, 0);
#endif
    return true;
}

void flush_latency_log(latency_log& log) {
    if (log.file != nullptr)
        std::fflush(log.file);
}

// A count of 2 writes both bytes, any other count only the first, so there must be at least one.
void log_key(latency_log& log, int64_t time_us, uint32_t changes, const uint8_t* bytes, int count) {
    if (log.file == nullptr)
        return;
    // One call per line: stdio writes each call whole, and the game thread
    // logs into the same file.
    if (count == 2) {
        std::fprintf(log.file, "key %" PRId64 " %" PRIu32 " %d %d\n", time_us, changes, bytes[0],
                     bytes[1]);
    } else {
        std::fprintf(log.file, "key %" PRId64 " %" PRIu32 " %d\n", time_us, changes, bytes[0]);
    }
    log.pending.push_back({time_us, changes});
}

void log_present(latency_log& log, int64_t time_us, uint32_t frame_changes, int64_t draw_us) {
    if (log.file == nullptr)
        return;
    std::fprintf(log.file, "present %" PRId64 " %" PRIu32 " %" PRId64 "\n", time_us, frame_changes,
                 draw_us);
    // A key is answered by the first frame that shows any change after it.
    size_t kept = 0;
    // A key logged at counter 7 stays pending through a present at 7 and is answered by one at 9.
    // Testing for a difference, not for greater, keeps this right when the counter wraps.
    for (const latency_log::pending_key& key : log.pending) {
        if (key.changes != frame_changes) {
            std::fprintf(log.file, "latency %" PRId64 "\n", time_us - key.time_us);
        } else {
            // Packs the kept keys to the front in their order; kept never passes the entry being
            // read, so no unread key is overwritten.
            log.pending[kept++] = key;
        }
    }
    log.pending.resize(kept);
}

void log_registers_loaded(latency_log& log, int64_t time_us) {
    if (log.file == nullptr)
        return;
    // Static to keep the large buffer off the stack; the calls share it, so two threads must not
    // be in here at once.
    static std::array<uint8_t, screen_size + register_block_size> shown;
    copy_screen(shown.data());
    copy_registers(shown.data() + screen_size);
    std::fprintf(log.file, "load %" PRId64 " %08" PRIx32 "\n", time_us,
                 crc32_of(shown.data(), shown.size()));
}

void log_key_read(latency_log& log, int64_t time_us, int byte) {
    if (log.file != nullptr)
        std::fprintf(log.file, "read %" PRId64 " %d\n", time_us, byte);
}

namespace {

void log_halt_line(latency_log& log, const char* kind, int64_t time_us, uint32_t changes) {
    if (log.file != nullptr)
        std::fprintf(log.file, "%s %" PRId64 " %" PRIu32 "\n", kind, time_us, changes);
}

}  // namespace

void log_suspend(latency_log& log, int64_t time_us, uint32_t changes) {
    log_halt_line(log, "suspend", time_us, changes);
}

void log_resume(latency_log& log, int64_t time_us, uint32_t changes) {
    log_halt_line(log, "resume", time_us, changes);
}

void log_renderer(latency_log& log, const char* name, double refresh_hz, bool vsync) {
    if (log.file != nullptr)
        std::fprintf(log.file, "renderer %s refresh %g vsync %d\n", name, refresh_hz,
                     vsync ? 1 : 0);
}

void log_first_present(latency_log& log, int64_t time_us) {
    if (log.file != nullptr)
        std::fprintf(log.file, "first_present %" PRId64 "\n", time_us);
}
