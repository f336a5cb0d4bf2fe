// The bytes of a recording (docs/replay.md): what the back end answered the
// game during one run, in the order of the calls, so that the run can be
// played again. The writer's side encodes one chunk at a time as the run
// goes; the reader's side checks a whole file a chunk at a time, and the
// player decodes it again a chunk at a time as it plays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

constexpr uint32_t replay_format_version = 1;
constexpr size_t replay_file_start_size = 16;  // magic, version, check
// The most a chunk may hold, and the most of a file the game read that a
// recording keeps.
constexpr uint32_t max_replay_chunk = 4 * 1024 * 1024;
constexpr size_t max_recorded_file = 1024 * 1024;

// The calls of the seam whose answers are recorded (display/recording/replay.h).
enum class replay_call : uint8_t {
    clock = 1,       // current_time: an event when the reading changes
    poll = 2,        // key_waiting: an event when the answer changes
    read_key = 3,    // read_key: every one, with its key
    read_line = 4,   // a key of read_line: every one
    file_read = 5,   // a file that is not art opened for reading
    game_score = 6,  // a game ended with this score
};

// What a file read found.
enum class file_outcome : uint8_t { bytes = 0, missing = 1, unreadable = 2 };

struct replay_event {
    replay_call call = replay_call::clock;
    int64_t number = 0;  // the seam call it answers, counting from 1
    // clock: the reading; poll: 1 or 0; reads: the key byte; file: its
    // file_outcome; score: the score.
    int64_t value = 0;
    int64_t halted_us = 0;       // reads: how long the processor was halted first
    std::string name;            // file reads: the file's name
    std::vector<uint8_t> bytes;  // file reads: what it held
};

struct replay_header {
    std::string game_version;
    int64_t started = 0;  // seconds since 1970 when the run began
};

// The running state that a chunk's events are encoded against: each event
// gives its call number as a gap from the previous one and a clock
// reading as a change, across chunks.
struct replay_coder {
    int64_t last_number = 0;
    int64_t last_clock = 0;
};

// ---- writing ---------------------------------------------------------------

// The file's first 16 bytes.
std::vector<uint8_t> replay_file_start();
// A whole chunk: kind, length, its complement, payload, CRC-32.
std::vector<uint8_t> replay_chunk(char kind, const std::vector<uint8_t>& payload);
std::vector<uint8_t> header_payload(const replay_header& header);
// An events chunk's payload begins with the number of the last call it
// covers (every call up to it is answered by this chunk and those before).
void begin_events_payload(std::vector<uint8_t>& payload, int64_t covered);
void append_event(std::vector<uint8_t>& payload, replay_coder& coder, const replay_event& event);
// The end chunk: the call during which the run ended (0: it ended by
// itself after its last call) and its exit status.
std::vector<uint8_t> end_payload(int64_t end_number, int status);

// ---- reading ---------------------------------------------------------------

enum class replay_reading {
    complete,         // to its end chunk
    cut_short,        // whole chunks up to a point, then nothing or a part
    empty,            // no bytes at all
    not_a_recording,  // no recording's magic
    newer,            // a format this game cannot play
    damaged,          // a check failed, or a field is impossible
    unreadable,       // the file cannot be opened or read
};

// Where a recording's bytes are read from while it plays: the file,
// kept open, or bytes in memory. Only a chunk at a time is held, so a
// replay's memory does not grow with the file.
struct replay_source {
    std::shared_ptr<std::FILE> file;
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    uint64_t size = 0;
};

struct replay_recording {
    replay_header header;
    uint32_t format = 0;
    replay_source source;
    int64_t events = 0;   // how many events it holds
    int64_t covered = 0;  // every call up to this one is answered
    bool ended = false;   // the end chunk is there
    int64_t end_number = 0;
    int end_status = 0;
    uint64_t readable_bytes = 0;  // where the last whole chunk ends
};

// Called with each event as the file is checked (kept_runs.cpp reads the
// scores so, without holding the events).
using replay_visitor = std::function<void(const replay_event&)>;

// Checks a whole recording held in memory (the bytes are copied). complete
// and cut_short fill the recording; the others leave a reason (no file
// name) in problem. A cut-short file must hold at least its header chunk.
replay_reading decode_recording(const uint8_t* data, size_t size, replay_recording& recording,
                                std::string& problem, const replay_visitor& visit = {});

// Opens the file at path (a regular file, never waited on) and checks it
// whole, a chunk at a time; the recording reads its events from the open
// file as it plays. A problem names the file (as `shown_as` when given).
// Memory running out is told as a problem too.
replay_reading open_recording(const std::string& path, replay_recording& recording,
                              std::string& problem, const replay_visitor& visit = {},
                              const std::string& shown_as = {});

// The reading position of a replay: the chunk being played and the next
// event in it.
struct replay_cursor {
    uint64_t next_chunk = replay_file_start_size;
    std::vector<uint8_t> payload;
    size_t position = 0;
    replay_coder coder;
};

// The next event in the order of the calls; false when there is none left,
// or with problem set when the file no longer reads as it did when it was
// checked (it changed while it played).
bool next_replay_event(const replay_recording& recording, replay_cursor& cursor,
                       replay_event& event, std::string& problem);

// Every event of a recording, in order (for tests and small recordings).
std::vector<replay_event> all_replay_events(const replay_recording& recording);

uint32_t crc32_of(const uint8_t* data, size_t size);

// Text that came from a file (a recording's version text, a recorded file
// name, a name in the kept runs' folder) as a line on a terminal may show
// it: each control byte (below 32, and 127) as \xNN, so that none moves
// the cursor, sets a title or begins a line of its own.
std::string escaped_text(const std::string& text);
