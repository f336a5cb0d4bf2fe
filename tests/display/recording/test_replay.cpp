// Recordings: their bytes, zantik-headless --record and --replay giving
// the same log, final screen and top-ten files byte for byte, and what a
// damaged, cut-short, newer or strange file gives.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "display/backends/headless/headless.h"
#include "display/file_system/file_system.h"
#include "display/formats/replay_format.h"
#include "display/recording/replay.h"
#include "display/services.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

const std::string binary = ZANTIK_BINARY_DIR "/zantik-headless" ZANTIK_EXE;

using bytes = std::vector<uint8_t>;

struct program_result {
    int status = -1;
    std::string error;  // standard error
};

program_result run_headless_program(const std::vector<std::string>& args) {
    const std::string here = make_scratch_folder();
    std::vector<std::string> command = {binary};
    command.insert(command.end(), args.begin(), args.end());
    process_options options;
    options.folder = here;
    options.error_file = here + "/stderr";
    program_result result;
    result.status = run_process(command, options);
    const bytes error = read_file(here + "/stderr");
    result.error.assign(error.begin(), error.end());
    return result;
}

void put_u32(bytes& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

// A chunk laid out by hand: kind, length, its complement, payload, CRC-32.
bytes chunk_by_hand(char kind, const bytes& payload) {
    bytes out = {static_cast<uint8_t>(kind)};
    put_u32(out, static_cast<uint32_t>(payload.size()));
    put_u32(out, ~static_cast<uint32_t>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    put_u32(out, crc32_of(out.data(), out.size()));
    return out;
}

bytes file_start_by_hand(uint32_t version) {
    bytes out = bytes_of("ZANTIKRP");
    put_u32(out, version);
    put_u32(out, crc32_of(out.data(), out.size()));
    return out;
}

// Where each chunk of a recording starts, read from the layout alone, and
// the file's end.
std::vector<size_t> chunk_starts(const bytes& file) {
    std::vector<size_t> starts;
    size_t at = 16;
    while (at + 9 <= file.size()) {
        starts.push_back(at);
        const uint32_t length = file[at + 1] | (file[at + 2] << 8) | (file[at + 3] << 16) |
                                (static_cast<uint32_t>(file[at + 4]) << 24);
        at += 13 + length;
    }
    starts.push_back(file.size());
    return starts;
}

// A whole recording: the file start, a header chunk and the chunks given.
bytes recording_of(const std::vector<bytes>& chunks) {
    bytes file = file_start_by_hand(1);
    const bytes header = chunk_by_hand('H', {3, '1', '.', '0', 0});
    file.insert(file.end(), header.begin(), header.end());
    for (const bytes& chunk : chunks) {
        file.insert(file.end(), chunk.begin(), chunk.end());
    }
    return file;
}

// Decodes a file laid so that its last byte is the last of a page and the
// next page cannot be read: a reader that runs past the file stops the
// test there and then.
replay_reading decode_at_a_page_end(const bytes& file, replay_recording& recording,
                                    std::string& problem) {
#ifdef _WIN32
    return decode_recording(file.data(), file.size(), recording, problem);
#else
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t pages = (file.size() + page - 1) / page;
    void* area = mmap(nullptr, (pages + 1) * page, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED) {
        ADD_FAILURE() << "mmap: " << std::strerror(errno);
        return replay_reading::empty;
    }
    uint8_t* const guard = static_cast<uint8_t*>(area) + pages * page;
    EXPECT_EQ(mprotect(guard, page, PROT_NONE), 0);
    std::copy(file.begin(), file.end(), guard - file.size());
    const replay_reading reading =
        decode_recording(guard - file.size(), file.size(), recording, problem);
    munmap(area, (pages + 1) * page);
    return reading;
#endif
}

}  // namespace

TEST(replay_format, the_check_is_crc_32) {
    const std::string check = "123456789";
    EXPECT_EQ(crc32_of(reinterpret_cast<const uint8_t*>(check.data()), check.size()), 0xCBF43926u);
}

TEST(replay_format, the_file_start_and_a_chunk_are_laid_out_as_documented) {
    const bytes start = {'Z', 'A', 'N', 'T', 'I',  'K',  'R',  'P',
                         1,   0,   0,   0,   0x53, 0x6C, 0xA5, 0xA4};
    EXPECT_EQ(replay_file_start(), start);
    const bytes chunk = replay_chunk('E', {7, 8});
    ASSERT_EQ(chunk.size(), 15u);
    EXPECT_EQ(bytes(chunk.begin(), chunk.begin() + 11),
              (bytes{'E', 2, 0, 0, 0, 0xFD, 0xFF, 0xFF, 0xFF, 7, 8}));
    EXPECT_EQ(chunk, chunk_by_hand('E', {7, 8}));
}

// Events written by hand, as docs/replay.md lays them out, decode to the
// calls and answers they stand for.
TEST(replay_format, events_laid_out_by_hand_decode_to_their_calls) {
    bytes file = file_start_by_hand(1);
    bytes header = {3, '1', '.', '0', 0x80, 0x01};  // version "1.0", started 64
    const bytes h = chunk_by_hand('H', header);
    file.insert(file.end(), h.begin(), h.end());
    const bytes events = {
        9,                               // every call up to 9 answered
        1, 1, 0xD0, 0x0F,                // call 1: the clock reads 1000
        2, 2, 1,                         // call 3: a poll answers yes
        3, 1, 32,   0xE8, 0x07,          // call 4: read_key gives 32 after 1000 us halted
        2, 1, 0,                         // call 5: a poll answers no
        1, 2, 1,                         // call 7: the clock reads 999
        5, 1, 1,    2,    'a',  'b', 0,  // call 8: the file "ab" is missing
        6, 1, 0x14,                      // call 9: a game ends with 10 points
    };
    const bytes e = chunk_by_hand('E', events);
    file.insert(file.end(), e.begin(), e.end());
    const bytes z = chunk_by_hand('Z', {11, 6});  // ended in call 11 with status 3
    file.insert(file.end(), z.begin(), z.end());

    replay_recording recording;
    std::string problem;
    ASSERT_EQ(decode_recording(file.data(), file.size(), recording, problem),
              replay_reading::complete)
        << problem;
    EXPECT_EQ(recording.header.game_version, "1.0");
    EXPECT_EQ(recording.header.started, 64);
    EXPECT_EQ(recording.covered, 9);
    EXPECT_TRUE(recording.ended);
    EXPECT_EQ(recording.end_number, 11);
    EXPECT_EQ(recording.end_status, 3);
    struct wanted {
        replay_call call;
        int64_t number, value, halted_us;
    };
    const wanted expected[] = {
        {replay_call::clock, 1, 1000, 0},     {replay_call::poll, 3, 1, 0},
        {replay_call::read_key, 4, 32, 1000}, {replay_call::poll, 5, 0, 0},
        {replay_call::clock, 7, 999, 0},      {replay_call::file_read, 8, 1, 0},
        {replay_call::game_score, 9, 10, 0},
    };
    const std::vector<replay_event> decoded = all_replay_events(recording);
    ASSERT_EQ(decoded.size(), std::size(expected));
    EXPECT_EQ(recording.events, static_cast<int64_t>(std::size(expected)));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(decoded[i].call, expected[i].call);
        EXPECT_EQ(decoded[i].number, expected[i].number);
        EXPECT_EQ(decoded[i].value, expected[i].value);
        EXPECT_EQ(decoded[i].halted_us, expected[i].halted_us);
    }
    EXPECT_EQ(decoded[5].name, "ab");
}

// Numbers are LEB128, seven bits a byte: each boundary written in the
// bytes it needs, and read back as written.
TEST(replay_format, numbers_at_their_byte_boundaries_take_the_bytes_they_need) {
    struct boundary {
        replay_call call;
        int64_t value;  // a read's halt, or a clock reading (a change from 0)
        bytes encoded;  // the value's bytes in the event
    };
    const boundary cases[] = {
        {replay_call::read_key, 0, {0}},
        {replay_call::read_key, 127, {0x7F}},
        {replay_call::read_key, 128, {0x80, 0x01}},
        {replay_call::read_key, 129, {0x81, 0x01}},
        {replay_call::read_key, 16383, {0xFF, 0x7F}},
        {replay_call::read_key, 16384, {0x80, 0x80, 0x01}},
        {replay_call::read_key, 2097152, {0x80, 0x80, 0x80, 0x01}},
        {replay_call::read_key, INT64_MAX, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
        // Signed as zigzag: 63 is 126, -64 is 127, 64 is 128, -65 is 129.
        {replay_call::clock, 63, {0x7E}},
        {replay_call::clock, -64, {0x7F}},
        {replay_call::clock, 64, {0x80, 0x01}},
        {replay_call::clock, -65, {0x81, 0x01}},
        {replay_call::clock, 8192, {0x80, 0x80, 0x01}},
        {replay_call::clock, INT32_MIN, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.value));
        replay_event event;
        event.call = c.call;
        event.number = 1;
        bytes expected = {static_cast<uint8_t>(c.call), 1};
        if (c.call == replay_call::read_key) {
            event.value = 'a';
            event.halted_us = c.value;
            expected.push_back('a');
        } else {
            event.value = c.value;
        }
        expected.insert(expected.end(), c.encoded.begin(), c.encoded.end());
        bytes payload;
        replay_coder coder;
        append_event(payload, coder, event);
        EXPECT_EQ(payload, expected);

        bytes events = {1};  // every call up to 1 answered
        events.insert(events.end(), expected.begin(), expected.end());
        const bytes file = recording_of({chunk_by_hand('E', events)});
        replay_recording recording;
        std::string problem;
        ASSERT_EQ(decode_recording(file.data(), file.size(), recording, problem),
                  replay_reading::cut_short)
            << problem;
        const std::vector<replay_event> decoded = all_replay_events(recording);
        ASSERT_EQ(decoded.size(), 1u);
        EXPECT_EQ(c.call == replay_call::read_key ? decoded[0].halted_us : decoded[0].value,
                  c.value);
    }
}

// A length inside a payload that reaches past the payload's end is
// refused; the reader never reads past it (the file ends at a page that
// cannot be read).
TEST(replay_format, a_length_past_its_chunks_end_is_refused) {
    struct overlong {
        const char* what;
        char kind;
        bytes payload;
    };
    const overlong cases[] = {
        {"the header's version text", 'H', {200, '1', '.', '0', 0}},
        {"a file's name", 'E', {1, 5, 1, 0, 200, 'a', 'b'}},
        {"a file's bytes", 'E', {1, 5, 1, 0, 2, 'a', 'b', 0x80, 0x80, 0x04, 1, 2}},
        {"a file's bytes, one too many", 'E', {1, 5, 1, 0, 2, 'a', 'b', 3, 1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bytes file = file_start_by_hand(1);
        if (c.kind == 'E') {
            file = recording_of({});
        }
        const bytes chunk = chunk_by_hand(c.kind, c.payload);
        file.insert(file.end(), chunk.begin(), chunk.end());
        replay_recording recording;
        std::string problem;
        EXPECT_EQ(decode_at_a_page_end(file, recording, problem), replay_reading::damaged);
        EXPECT_NE(problem.find("impossible values"), std::string::npos) << problem;
    }
}

namespace {

// A folder of a recorded or replayed run: the art, a table, the outputs.
struct run_folder {
    std::string dir, shots, log;
};

run_folder folder_with_table(const std::string& names, const bytes& scores) {
    run_folder run;
    run.dir = make_scratch_folder();
    copy_game_art(run.dir);
    if (!names.empty()) {
        write_file(run.dir + "/topnames.top", bytes_of(names));
        write_file(run.dir + "/topscore.top", scores);
    }
    run.shots = make_scratch_folder();
    run.log = make_scratch_folder() + "/log.txt";
    return run;
}

const std::string a_table_names = "Cleo\r\nDan\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n";
const bytes a_table_scores = {40, 0, 30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Two games with moves, a full row with BEEP on, two names in the table,
// a restart and End.
const char two_games[] =
    "  b4442<wait 3000>62566662<wait 500>554442 62 2<wait 200000>"
    "<space>Ann<bs><bs>nn<enter>r"
    "<wait 300>4442<wait 100000><space>Bob<enter>e";

}  // namespace

// A scripted run recorded, then replayed in another folder holding the
// table it began with: the same log, final screen and top-ten files,
// whatever status it ended with.
TEST(replay_headless, a_recorded_run_replays_byte_for_byte) {
    struct round_trip {
        const char* what;
        std::string script;
        std::vector<std::string> extra;
        int status;
        bool saves;
    };
    const round_trip cases[] = {
        {"two games saved to the table, End", two_games, {}, 0, true},
        {"the script runs out at the game-over picture", "  4442<wait 300>6", {}, 3, false},
        {"the poll limit", "  b44<wait 5000>2", {"--max-polls", "30000"}, 4, false},
        {"a game ended with X", "  <wait 2000>X", {"--ticks", "7"}, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const run_folder recorded = folder_with_table(a_table_names, a_table_scores);
        const std::string keys = make_scratch_folder() + "/keys.txt";
        write_file(keys, bytes_of(c.script));
        const std::string recording = make_scratch_folder() + "/run.zrp";
        std::vector<std::string> args = {"--dir",    recorded.dir,   "--keys",       keys,
                                         "--shots",  recorded.shots, "--log",        recorded.log,
                                         "--record", recording,      "--start-time", "13415"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const program_result first = run_headless_program(args);
        ASSERT_EQ(first.status, c.status) << first.error;

        // Recorded or not, the run is the same: the files it read reached
        // the game whole.
        const run_folder plain = folder_with_table(a_table_names, a_table_scores);
        std::vector<std::string> plain_args = {"--dir",        plain.dir,   "--keys", keys,
                                               "--shots",      plain.shots, "--log",  plain.log,
                                               "--start-time", "13415"};
        plain_args.insert(plain_args.end(), c.extra.begin(), c.extra.end());
        EXPECT_EQ(run_headless_program(plain_args).status, c.status);
        EXPECT_EQ(read_file(recorded.log), read_file(plain.log));
        for (const char* name : {"topnames.top", "topscore.top"}) {
            EXPECT_EQ(read_file(recorded.dir + "/" + name), read_file(plain.dir + "/" + name))
                << name;
        }

        // The replay's folder holds the table the recorded run began with
        // (a replay writes into no other), in files of its own.
        const run_folder replayed = folder_with_table(a_table_names, a_table_scores);
        std::vector<std::string> replay_args = {"--dir",   replayed.dir, "--replay",
                                                recording, "--shots",    replayed.shots,
                                                "--log",   replayed.log};
        const program_result second = run_headless_program(replay_args);
        EXPECT_EQ(second.status, c.status) << second.error;
        EXPECT_EQ(second.error, first.error);
        EXPECT_EQ(read_file(replayed.log), read_file(recorded.log));
        EXPECT_FALSE(read_file(recorded.log).empty());
        EXPECT_EQ(read_shot_pixels(replayed.shots + "/final.png"),
                  read_shot_pixels(recorded.shots + "/final.png"));
        EXPECT_EQ(read_file(replayed.shots + "/final.png"),
                  read_file(recorded.shots + "/final.png"));
        if (c.saves) {
            EXPECT_EQ(read_file(replayed.dir + "/topnames.top"),
                      read_file(recorded.dir + "/topnames.top"));
            EXPECT_EQ(read_file(replayed.dir + "/topscore.top"),
                      read_file(recorded.dir + "/topscore.top"));
            EXPECT_NE(read_file(recorded.dir + "/topnames.top"), bytes_of(a_table_names));
        } else {
            EXPECT_EQ(read_file(replayed.dir + "/topnames.top"), bytes_of(a_table_names));
            EXPECT_EQ(read_file(replayed.dir + "/topscore.top"), a_table_scores);
        }
    }
}

namespace {

// One recording of two_games, made once.
const bytes& two_games_recording() {
    static const bytes recording = [] {
        const run_folder run = folder_with_table(a_table_names, a_table_scores);
        const std::string keys = make_scratch_folder() + "/keys.txt";
        write_file(keys, bytes_of(two_games));
        const std::string path = make_scratch_folder() + "/run.zrp";
        run_headless_program({"--dir", run.dir, "--keys", keys, "--record", path});
        return read_file(path);
    }();
    return recording;
}

}  // namespace

// Every kind of damage gives one line naming the file and what is wrong,
// and status 2; a recording cut short plays to where it stops, says so
// and ends with 3.
TEST(replay_headless, a_damaged_recording_gives_its_line_and_status) {
    const bytes& good = two_games_recording();
    const std::vector<size_t> starts = chunk_starts(good);
    ASSERT_GE(starts.size(), 4u) << "a header, events and the end";
    ASSERT_EQ(starts.back(), good.size());
    const size_t header = starts[0];
    const size_t events = starts[1];

    struct damage {
        std::string what;
        bytes file;
        int status;
        std::string says;
    };
    std::vector<damage> cases;
    auto changed = [&](size_t at) {
        bytes file = good;
        file[at] ^= 0x01;
        return file;
    };
    cases.push_back({"an empty file", {}, 2, "empty"});
    cases.push_back({"another file", bytes_of("PNG and more bytes than a header"), 2,
                     "not a zantik recording"});
    cases.push_back({"the magic changed", changed(3), 2, "not a zantik recording"});
    cases.push_back({"the format version changed", changed(8), 2, "damaged"});
    cases.push_back({"the file's check changed", changed(13), 2, "damaged"});
    cases.push_back({"a chunk's kind changed", changed(events), 2, "damaged"});
    cases.push_back({"a chunk's length changed", changed(events + 1), 2, "damaged"});
    cases.push_back({"a length's complement changed", changed(events + 6), 2, "damaged"});
    {
        // The chunk's check made again over the changed complement: the
        // complement alone tells.
        bytes file = changed(events + 6);
        const size_t crc_at = starts[2] - 4;
        const uint32_t crc = crc32_of(file.data() + events, crc_at - events);
        for (int i = 0; i < 4; ++i) {
            file[crc_at + i] = static_cast<uint8_t>(crc >> (8 * i));
        }
        cases.push_back({"a length's complement changed, the check made to match", file, 2,
                         "a chunk's length"});
    }
    {
        // A length far past the file's end: without its complement it
        // would pass for a chunk cut short.
        bytes file = good;
        file[events + 3] = 0x20;
        cases.push_back({"a chunk's length past the file's end", file, 2, "a chunk's length"});
    }
    cases.push_back({"the header's version text changed", changed(header + 10), 2, "damaged"});
    cases.push_back({"an event's byte changed", changed(events + 12), 2, "damaged"});
    cases.push_back({"a chunk's check changed", changed(starts[2] - 1), 2, "damaged"});
    cases.push_back(
        {"the end's status changed", changed(starts[starts.size() - 2] + 10), 2, "damaged"});
    {
        bytes newer = file_start_by_hand(2);
        newer.insert(newer.end(), good.begin() + 16, good.end());
        cases.push_back({"a newer format", newer, 2, "newer zantik (recording format 2"});
    }
    cases.push_back(
        {"cut inside its first 16 bytes", bytes(good.begin(), good.begin() + 10), 2, "cut short"});
    cases.push_back({"cut before its header's end", bytes(good.begin(), good.begin() + 20), 2,
                     "cut short before its header"});
    for (size_t i = 1; i + 1 < starts.size(); ++i) {
        cases.push_back({"cut at the start of chunk " + std::to_string(i),
                         bytes(good.begin(), good.begin() + starts[i]), 3,
                         "cut short (" + std::to_string(starts[i]) + " bytes of it are whole)"});
        cases.push_back({"cut inside chunk " + std::to_string(i),
                         bytes(good.begin(), good.begin() + starts[i] + 11), 3,
                         "cut short (" + std::to_string(starts[i]) + " bytes of it are whole)"});
    }
    cases.push_back({"cut inside the first events chunk",
                     bytes(good.begin(), good.begin() + events + 20), 3,
                     "cut short (" + std::to_string(events) + " bytes of it are whole)"});
    cases.push_back({"bytes after its end",
                     [&] {
                         bytes file = good;
                         file.push_back(0);
                         return file;
                     }(),
                     2, "after its end"});

    const std::vector<std::string> full_log = [&] {
        const std::string path = make_scratch_folder() + "/good.zrp";
        write_file(path, good);
        const run_folder run = folder_with_table("", {});
        EXPECT_EQ(
            run_headless_program({"--dir", run.dir, "--replay", path, "--log", run.log}).status, 0);
        return lines_of(run.log);
    }();
    ASSERT_EQ(full_log.back(), "end 0");

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = make_scratch_folder() + "/run.zrp";
        write_file(path, c.file);
        const run_folder run = folder_with_table("", {});
        const program_result result =
            run_headless_program({"--dir", run.dir, "--replay", path, "--log", run.log});
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(std::count(result.error.begin(), result.error.end(), '\n'), 1) << result.error;
        // The player's line names it as the system shows a path; the
        // runner's own refusal as it was given.
        EXPECT_TRUE(result.error.find(path) != std::string::npos ||
                    result.error.find(path_as_shown(path)) != std::string::npos)
            << result.error;
        EXPECT_NE(result.error.find(c.says), std::string::npos) << result.error;
        if (c.status == 3) {
            // It played what it holds: its log is the whole run's up to there.
            std::vector<std::string> log = lines_of(run.log);
            ASSERT_FALSE(log.empty());
            EXPECT_EQ(log.back(), "end 3");
            log.pop_back();
            ASSERT_LE(log.size(), full_log.size());
            EXPECT_TRUE(std::equal(log.begin(), log.end(), full_log.begin()));
        }
    }
}

TEST(replay_headless, a_recording_that_is_no_regular_file_is_refused) {
#ifdef _WIN32
    GTEST_SKIP() << "a POSIX system's named pipe";
#else
    const std::string folder = make_scratch_folder();
    const std::string fifo = folder + "/pipe.zrp";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const run_folder run = folder_with_table("", {});
    for (const char* option : {"--replay", "--record"}) {
        SCOPED_TRACE(option);
        const program_result result = run_headless_program({"--dir", run.dir, option, fifo});
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(std::count(result.error.begin(), result.error.end(), '\n'), 1) << result.error;
        EXPECT_NE(result.error.find(fifo), std::string::npos) << result.error;
        EXPECT_NE(result.error.find("not a regular file"), std::string::npos) << result.error;
    }
#endif
}

// A recording that cannot be made is refused at the start (2); one whose
// writes fail stops there with one line, and the run goes to its end (1).
TEST(replay_headless, a_recording_that_cannot_be_written) {
    const run_folder run = folder_with_table("", {});
    const std::string missing = make_scratch_folder() + "/no/such/run.zrp";
    const program_result refused = run_headless_program({"--dir", run.dir, "--record", missing});
    EXPECT_EQ(refused.status, 2);
    // Named as the system shows a path (backslashes on Windows).
    EXPECT_NE(refused.error.find(path_as_shown(missing)), std::string::npos) << refused.error;
#ifndef _WIN32
    // A file-size limit of 300 bytes: the header fits, the events do not.
    const std::string keys = make_scratch_folder() + "/keys.txt";
    write_file(keys, bytes_of(two_games));
    const std::string path = make_scratch_folder() + "/run.zrp";
    const std::string error_path = make_scratch_folder() + "/stderr";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{300, 300};
        setrlimit(RLIMIT_FSIZE, &limit);
        if (freopen(error_path.c_str(), "w", stderr) == nullptr) {
            _exit(126);
        }
        execl(binary.c_str(), binary.c_str(), "--dir", run.dir.c_str(), "--keys", keys.c_str(),
              "--record", path.c_str(), "--log", "/dev/null", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const bytes error_bytes = read_file(error_path);
    const std::string error(error_bytes.begin(), error_bytes.end());
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find(std::strerror(EFBIG)), std::string::npos) << error;
    // The game went on to its end: both names are in the table.
    const bytes names = read_file(run.dir + "/topnames.top");
    EXPECT_NE(std::search(names.begin(), names.end(), "Bob", "Bob" + 3), names.end());
    EXPECT_LE(read_file(path).size(), 300u);
#endif
}

namespace {

// What the recording at path holds on the disk now.
replay_recording recording_on_disk(const std::string& path) {
    const bytes file = read_file(path);
    replay_recording recording;
    std::string problem;
    const replay_reading reading = decode_recording(file.data(), file.size(), recording, problem);
    EXPECT_TRUE(reading == replay_reading::cut_short || reading == replay_reading::complete)
        << problem;
    return recording;
}

}  // namespace

// The recording is on the disk as the run goes: its start at once, and
// each read that waited for its key (a run killed at a prompt keeps the
// keys it read), before the game goes on.
TEST(replay_recorder, a_read_that_waited_is_on_the_disk_before_the_game_goes_on) {
    const std::string folder = start_scratch_machine("ab");
    const std::string path = folder + "/run.zrp";
    std::string error;
    ASSERT_TRUE(start_recording(path, error)) << error;
    EXPECT_EQ(recording_on_disk(path).events, 0);
    EXPECT_GT(read_file(path).size(), replay_file_start_size) << "the header is not on the disk";

    EXPECT_EQ(read_key(), 'a');  // found at once: nothing written yet
    set_read_halt(250'000);
    EXPECT_EQ(read_key(), 'b');  // waited a quarter of a second for its key
    const replay_recording recording = recording_on_disk(path);
    stop_recording_and_replay();
    const std::vector<replay_event> events = all_replay_events(recording);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(recording.covered, 2);
    EXPECT_EQ(events[0].value, 'a');
    EXPECT_EQ(events[0].halted_us, 0);
    EXPECT_EQ(events[1].call, replay_call::read_key);
    EXPECT_EQ(events[1].value, 'b');
    EXPECT_EQ(events[1].halted_us, 250'000);
}

// A replay tells the back end of every game it reaches (the window's n
// runs on to the next one): two games played, two reached.
TEST(replay_player, every_game_begun_is_counted) {
    const bytes& file = two_games_recording();
    headless_options options;
    options.dir = make_scratch_folder();
    copy_game_art(options.dir);
    options.keep_log = false;
    options.replay = true;
    options.recording_name = "two games";
    std::string problem;
    ASSERT_EQ(decode_recording(file.data(), file.size(), options.recording, problem),
              replay_reading::complete)
        << problem;
    EXPECT_EQ(run_headless(options), 0);
    EXPECT_EQ(headless_counters().replay_games, 2);
}
