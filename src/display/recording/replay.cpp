// The recorder and the player of the seam (display/recording/replay.h).
//
// The recorder keeps the events of the chunk being filled and writes it
// when it holds 4 KiB, at every read that waited for a key, and every 2^19
// calls, so that a run ended from outside loses at most a few seconds;
// also before a read that the back end says will wait, and at the end of
// the call after another thread asked (the window's F10). A failed write
// stops the recording, never the game.
#include "display/recording/replay.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <utility>

#include "display/backend.h"
#include "display/file_system/file_system.h"

#ifndef ZANTIK_VERSION
#define ZANTIK_VERSION "unknown"
#endif

namespace {

constexpr size_t flush_bytes = 4096;
constexpr int64_t flush_calls = int64_t{1} << 19;

enum class seam_mode { direct, recording, replaying };

struct recorder_state {
    std::FILE* file = nullptr;
    std::string path;
    std::string error;
    replay_coder coder;
    std::vector<uint8_t> payload;  // the events chunk being filled
    bool pending = false;          // events or calls not yet written
    int64_t calls = 0;
    int64_t flushed_at = 0;  // calls when the last chunk was written
    bool in_call = false;    // a call has begun and has no answer yet
    bool answer = false;     // key_waiting's last answer
    int32_t clock = 0;       // current_time's last reading
};

struct player_state {
    replay_recording recording;
    std::string name;
    bool writes_files = true;
    replay_cursor cursor;
    replay_event next;  // the next event, when have_next
    bool have_next = false;
    bool begun = false;       // the first event has been read
    replay_event given;       // the event the last call was answered with
    int64_t still_clock = 0;  // clock reads in a row that found no change
    int64_t calls = 0;
    bool answer = false;
    int32_t clock = 0;
    int games_begun = 0;
    bool game_over = true;  // no game under way: the next clock reading begins one
};

struct seam_state {
    seam_mode mode = seam_mode::direct;
    recorder_state recorder;
    player_state player;
};

seam_state& seam() {
    static seam_state state;
    return state;
}

// Shared with other threads of the back end.
std::atomic<bool> write_out_asked{false};
std::atomic<uint64_t> chunks_written{0};

// ---- the recorder -----------------------------------------------------------

// Writes bytes to the recording and pushes them to the system; false with
// the reason.
bool write_out(std::FILE* file, const std::vector<uint8_t>& bytes, std::string& why) {
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() &&
        std::fflush(file) == 0) {
        return true;
    }
    why = errno != 0 ? std::strerror(errno) : "a write failed";
    return false;
}

// A write failed during the run: one line, and the run goes on unrecorded.
void stop_recording_after(const std::string& why) {
    recorder_state& r = seam().recorder;
    r.error = "cannot record to " + path_as_shown(r.path) + ": " + why;
    std::fprintf(stderr, "zantik: %s; the run goes on unrecorded\n", r.error.c_str());
    if (r.file != nullptr) {
        std::fclose(r.file);
        r.file = nullptr;
    }
    seam().mode = seam_mode::direct;
}

bool write_chunk(char kind, const std::vector<uint8_t>& payload) {
    std::string why;
    if (!write_out(seam().recorder.file, replay_chunk(kind, payload), why)) {
        stop_recording_after(why);
        return false;
    }
    chunks_written.fetch_add(1, std::memory_order_release);
    return true;
}

// The events so far, covering every call up to `covered`.
void write_events(int64_t covered) {
    recorder_state& r = seam().recorder;
    std::vector<uint8_t> events;
    begin_events_payload(events, covered);
    events.insert(events.end(), r.payload.begin(), r.payload.end());
    r.payload.clear();
    r.pending = false;
    r.flushed_at = r.calls;
    write_chunk('E', events);
}

int64_t begin_recorded_call() {
    recorder_state& r = seam().recorder;
    r.in_call = true;
    r.pending = true;
    return ++r.calls;
}

void add_event(const replay_event& event) {
    recorder_state& r = seam().recorder;
    append_event(r.payload, r.coder, event);
}

// An event whose answer is one value alone: a clock reading, a poll, a
// game's score.
void add_value_event(replay_call call, int64_t number, int64_t value) {
    replay_event event;
    event.call = call;
    event.number = number;
    event.value = value;
    add_event(event);
}

// After an answer: the chunk is written when it is full or old, or when
// asked (a read that waited, another thread).
void end_recorded_call(bool write_now) {
    recorder_state& r = seam().recorder;
    r.in_call = false;
    if (write_out_asked.load(std::memory_order_relaxed) &&
        write_out_asked.exchange(false, std::memory_order_acq_rel)) {
        write_now = true;
    }
    if (write_now || r.payload.size() >= flush_bytes || r.calls - r.flushed_at >= flush_calls) {
        write_events(r.calls);
    }
}

int recorded_read(replay_call call, int key) {
    recorder_state& r = seam().recorder;
    replay_event event;
    event.call = call;
    event.number = r.calls;
    event.value = key & 255;
    event.halted_us = backend_halted_us();
    add_event(event);
    end_recorded_call(event.halted_us > 0);
    return key;
}

// ---- the player -------------------------------------------------------------------

const char* call_name(replay_call call) {
    switch (call) {
        case replay_call::clock:
            return "a clock reading";
        case replay_call::poll:
            return "a keyboard poll";
        case replay_call::read_key:
            return "a key";
        case replay_call::read_line:
            return "a key of a typed line";
        case replay_call::file_read:
            return "a file";
        case replay_call::game_score:
            return "a game's end";
    }
    return "?";
}

std::string& end_line() {
    static std::string line;
    return line;
}

void say_of_replay(const std::string& what) {
    const std::string line = escaped_text(path_as_shown(seam().player.name) + ": " + what);
    end_line() = line;
    std::fprintf(stderr, "zantik: %s\n", line.c_str());
}

[[noreturn]] void end_replay(int status, const std::string& why) {
    seam().mode = seam_mode::direct;
    if (!why.empty()) {
        say_of_replay(why);
    }
    throw program_stop{status};
}

std::string cut_short_message() {
    return "the recording is cut short (" + std::to_string(seam().player.recording.readable_bytes) +
           " bytes of it are whole): played to there";
}

// The event after the one given, read from the recording's file.
void take_next_event() {
    player_state& p = seam().player;
    std::string problem;
    p.have_next = next_replay_event(p.recording, p.cursor, p.next, problem);
    if (!problem.empty()) {
        end_replay(2, problem);
    }
}

// The recorded event of this call, or nullptr when the call is answered
// as the one before it was (a clock or a poll whose answer did not
// change). Ends the replay where the recording ends or parts from the game.
const replay_event* replayed_call(replay_call call) {
    player_state& p = seam().player;
    const replay_recording& recording = p.recording;
    const int64_t number = ++p.calls;
    if (!p.begun) {
        p.begun = true;
        take_next_event();
    }
    if (recording.ended && number >= recording.end_number) {
        end_replay(recording.end_status, "");
    }
    if (number > recording.covered) {
        end_replay(3, cut_short_message());
    }
    if (p.have_next && p.next.number == number) {
        if (p.next.call != call) {
            end_replay(2, "the game asks for " + std::string(call_name(call)) + " at call " +
                              std::to_string(number) + " where the recording holds " +
                              call_name(p.next.call) + " (it was made by zantik " +
                              recording.header.game_version + ")");
        }
        p.still_clock = 0;
        std::swap(p.given, p.next);
        take_next_event();
        return &p.given;
    }
    if (call != replay_call::clock && call != replay_call::poll) {
        end_replay(2, "the game asks for " + std::string(call_name(call)) + " at call " +
                          std::to_string(number) + " where the recording holds none (it was made " +
                          "by zantik " + recording.header.game_version + ")");
    }
    if (call == replay_call::clock && ++p.still_clock > max_still_clock_reads) {
        end_replay(2, "damaged: its clock stands still for more than " +
                          std::to_string(max_still_clock_reads) +
                          " reads in a row, which no run does");
    }
    if (call != replay_call::clock) {
        p.still_clock = 0;
    }
    return nullptr;
}

int replayed_read(replay_call call) {
    const replay_event* event = replayed_call(call);
    backend_replayed_read(static_cast<int>(event->value), event->halted_us);
    return static_cast<int>(event->value);
}

}  // namespace

// ---- recording ---------------------------------------------------------------

namespace {

// The header written to a new file; false with the reason, the file
// removed again (a start on a full disk leaves no empty run behind).
bool start_recording_into(std::FILE* file, const std::string& path, std::string& error) {
    seam_state& s = seam();
    recorder_state& r = s.recorder;
    replay_header header;
    header.game_version = ZANTIK_VERSION;
    header.started = static_cast<int64_t>(std::time(nullptr));
    std::vector<uint8_t> start = replay_file_start();
    const std::vector<uint8_t> chunk = replay_chunk('H', header_payload(header));
    start.insert(start.end(), chunk.begin(), chunk.end());
    std::string why;
    if (!write_out(file, start, why)) {
        error = "cannot record to " + path_as_shown(path) + ": " + why;
        std::fclose(file);
        remove_file(path);
        errno = 0;
        return false;
    }
    r.file = file;
    r.path = path;
    s.mode = seam_mode::recording;
    return true;
}

}  // namespace

bool start_recording(const std::string& path, std::string& error) {
    seam_state& s = seam();
    s.mode = seam_mode::direct;
    s.recorder = recorder_state{};
    const path_kind kind = kind_of_path(path);
    if (kind == path_kind::other) {
        error = "cannot record to " + path_as_shown(path) + ": not a regular file";
        return false;
    }
    if (kind == path_kind::regular && !remove_file(path)) {
        error = "cannot record to " + path_as_shown(path) + ": " + std::strerror(errno);
        return false;
    }
    std::FILE* file = create_new_file(path);
    if (file == nullptr) {
        error = "cannot record to " + path_as_shown(path) + ": " + std::strerror(errno);
        return false;
    }
    return start_recording_into(file, path, error);
}

bool start_recording_in_new_file(const std::string& path, std::string& error) {
    seam_state& s = seam();
    s.mode = seam_mode::direct;
    s.recorder = recorder_state{};
    std::FILE* file = create_new_file(path);
    if (file == nullptr) {
        const int why = errno;
        error = "cannot record to " + path_as_shown(path) + ": " + std::strerror(why);
        errno = why;
        return false;
    }
    return start_recording_into(file, path, error);
}

void end_recording(int status) {
    seam_state& s = seam();
    recorder_state& r = s.recorder;
    if (s.mode != seam_mode::recording) {
        return;
    }
    // A run stopped inside a call never got its answer: the replay stops at
    // that call. Otherwise it would stop at the next one.
    const int64_t end_number = r.in_call ? r.calls : r.calls + 1;
    write_events(end_number - 1);
    if (s.mode != seam_mode::recording || !write_chunk('Z', end_payload(end_number, status))) {
        return;
    }
    std::FILE* file = r.file;
    r.file = nullptr;
    if (std::fclose(file) != 0) {
        stop_recording_after(std::strerror(errno));
        return;
    }
    s.mode = seam_mode::direct;
}

void ask_for_the_recording_written() {
    write_out_asked.store(true, std::memory_order_release);
}

uint64_t recording_writes() {
    return chunks_written.load(std::memory_order_acquire);
}

bool give_way_recording() {
    seam_state& s = seam();
    recorder_state& r = s.recorder;
    if (s.mode != seam_mode::recording || r.file == nullptr) {
        return false;
    }
    std::fclose(r.file);
    r.file = nullptr;
    remove_file(r.path);
    r.error = "the recording " + r.path + " was removed to make room for the top ten";
    std::fprintf(stderr, "zantik: %s; the run goes on unrecorded\n", r.error.c_str());
    s.mode = seam_mode::direct;
    return true;
}

const std::string& recorded_path() {
    return seam().recorder.path;
}

const std::string& recording_error() {
    return seam().recorder.error;
}

// ---- replaying -----------------------------------------------------------------

void start_replay(replay_recording recording, const std::string& name, bool writes_files) {
    seam_state& s = seam();
    s.player = player_state{};
    s.player.recording = std::move(recording);
    s.player.name = name;
    s.player.writes_files = writes_files;
    end_line().clear();
    s.mode = seam_mode::replaying;
}

const std::string& replay_end_line() {
    return end_line();
}

bool replay_leaves_files_alone() {
    return seam().mode == seam_mode::replaying && !seam().player.writes_files;
}

bool replaying() {
    return seam().mode == seam_mode::replaying;
}

int finish_replay(int status) {
    seam_state& s = seam();
    if (s.mode != seam_mode::replaying) {
        return status;
    }
    s.mode = seam_mode::direct;
    if (s.player.recording.ended) {
        return status;
    }
    say_of_replay(cut_short_message());
    return 3;
}

void stop_recording_and_replay() {
    seam_state& s = seam();
    if (s.recorder.file != nullptr) {
        std::fclose(s.recorder.file);
        s.recorder.file = nullptr;
    }
    s.mode = seam_mode::direct;
}

// ---- the answers -----------------------------------------------------------------

bool answered_key_waiting() {
    seam_state& s = seam();
    if (s.mode == seam_mode::direct) {
        return backend_key_waiting();
    }
    if (s.mode == seam_mode::replaying) {
        backend_replayed_poll();
        if (const replay_event* event = replayed_call(replay_call::poll)) {
            s.player.answer = event->value != 0;
        }
        return s.player.answer;
    }
    recorder_state& r = s.recorder;
    const int64_t number = begin_recorded_call();
    const bool answer = backend_key_waiting();
    if (answer != r.answer) {
        r.answer = answer;
        add_value_event(replay_call::poll, number, answer ? 1 : 0);
    }
    end_recorded_call(false);
    return answer;
}

namespace {

// A read, by the back end's reader of its kind.
int answered_read(replay_call call, int (*read)()) {
    seam_state& s = seam();
    if (s.mode == seam_mode::direct) {
        return read();
    }
    if (s.mode == seam_mode::replaying) {
        return replayed_read(call);
    }
    // Written out before a wait: a run ended or clipped meanwhile has it all.
    recorder_state& r = s.recorder;
    if (backend_read_waits() && (!r.payload.empty() || r.calls > r.flushed_at)) {
        write_events(r.calls);
        if (s.mode != seam_mode::recording) {
            return read();
        }
    }
    begin_recorded_call();
    return recorded_read(call, read());
}

}  // namespace

int answered_read_key() {
    return answered_read(replay_call::read_key, backend_read_key);
}

int answered_read_line_key() {
    return answered_read(replay_call::read_line, backend_read_line_key);
}

int32_t answered_current_time() {
    seam_state& s = seam();
    if (s.mode == seam_mode::direct) {
        return backend_current_time();
    }
    if (s.mode == seam_mode::replaying) {
        if (s.player.game_over) {
            s.player.game_over = false;
            ++s.player.games_begun;
        }
        backend_replayed_clock(s.player.games_begun);
        if (const replay_event* event = replayed_call(replay_call::clock)) {
            s.player.clock = static_cast<int32_t>(event->value);
        }
        return s.player.clock;
    }
    recorder_state& r = s.recorder;
    const int64_t number = begin_recorded_call();
    const int32_t reading = backend_current_time();
    if (reading != r.clock) {
        r.clock = reading;
        add_value_event(replay_call::clock, number, reading);
    }
    end_recorded_call(false);
    return reading;
}

bool replayed_file_read(const char* name, file_outcome& outcome, std::vector<uint8_t>& bytes) {
    if (seam().mode != seam_mode::replaying) {
        return false;
    }
    const replay_event* event = replayed_call(replay_call::file_read);
    outcome = static_cast<file_outcome>(event->value);
    bytes = event->bytes;
    if (event->name != name) {
        end_replay(2, "the game reads the file " + std::string(name) +
                          " where the recording holds " + event->name);
    }
    return true;
}

void record_file_read(const char* name, file_outcome outcome, std::FILE* stream) {
    if (seam().mode != seam_mode::recording) {
        return;
    }
    replay_event event;
    event.call = replay_call::file_read;
    event.number = begin_recorded_call();
    event.value = static_cast<int64_t>(outcome);
    event.name = name;
    if (outcome == file_outcome::bytes) {
        uint8_t buffer[4096];
        size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, stream)) > 0 &&
               event.bytes.size() < max_recorded_file) {
            event.bytes.insert(event.bytes.end(), buffer, buffer + got);
        }
        if (event.bytes.size() > max_recorded_file) {
            event.bytes.resize(max_recorded_file);
        }
        std::clearerr(stream);
        std::rewind(stream);
    }
    add_event(event);
    end_recorded_call(false);
}

void note_game_score(int score) {
    seam_state& s = seam();
    if (s.mode == seam_mode::replaying) {
        s.player.game_over = true;
        const replay_event* event = replayed_call(replay_call::game_score);
        if (event->value != score) {
            end_replay(2, "a game ends with " + std::to_string(score) +
                              " points where the recording's ended with " +
                              std::to_string(event->value));
        }
        return;
    }
    if (s.mode != seam_mode::recording) {
        return;
    }
    add_value_event(replay_call::game_score, begin_recorded_call(), score);
    end_recorded_call(false);
}
