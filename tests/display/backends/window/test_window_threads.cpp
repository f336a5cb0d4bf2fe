// The window's two threads on the shared machine, without a window. A game
// thread draws through the services, loads the colour registers and reads
// keys from the key queue, both by its lock-free poll and by its blocking
// read; a presenting thread pushes keys and, whenever the change counter
// moved, copies the screen and the registers and builds a frame from them,
// as the window's main thread does. Both log into one timing log. At the
// end the presenter stops the queue under the game's last, blocked read.
// Built with ZANTIK_TSAN=ON, the thread sanitizer watches every access.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "display/backends/shared/key_queue.h"
#include "display/backends/window/latency_log.h"
#include "display/formats/argb_pixels.h"
#include "display/platform/machine.h"
#include "display/services.h"
#include "key_wait.h"
#include "test_support.h"

namespace {

using steady = std::chrono::steady_clock;

constexpr int game_steps = 30000;
constexpr int keys_to_push = 12000;
// Rows 0..99 take the drawing; rows 100..199 get one pixel of the progress
// colour per step, in order, and nothing else.
constexpr int progress_top = 100;
constexpr int progress_colour = 7;
// The drawn indices differ in their low six bits, and every colour
// register block keeps red = index & 63: a frame's red tells which index
// a pixel shows.
constexpr int text_colour = 14;
const int drawing_colours[] = {3, 12, 21, 45, 60, 63};
constexpr int blocking_read_every = 25;

struct test_key {
    uint8_t bytes[2];
    int count;
};

// Every third key an extended one (0 and a code), the others a character.
test_key key_number(int i) {
    if (i % 3 == 0)
        return {{0, static_cast<uint8_t>(59 + i % 76)}, 2};
    return {{static_cast<uint8_t>(1 + i % 254), 0}, 1};
}

std::vector<int> all_key_bytes() {
    std::vector<int> bytes;
    for (int i = 0; i < keys_to_push; ++i) {
        test_key key = key_number(i);
        for (int b = 0; b < key.count; ++b)
            bytes.push_back(key.bytes[b]);
    }
    return bytes;
}

// A block of colour registers, number k: red fixed per index, green and
// blue moving with k.
void register_block(int k, uint8_t* block) {
    for (int i = 0; i < 256; ++i) {
        block[3 * i] = static_cast<uint8_t>(i & 63);
        block[3 * i + 1] = static_cast<uint8_t>((k + i) & 63);
        block[3 * i + 2] = static_cast<uint8_t>((3 * k + 2 * i) & 63);
    }
}

int64_t microseconds_since(steady::time_point start) {
    return std::chrono::duration_cast<std::chrono::microseconds>(steady::now() - start).count();
}

struct shared_run {
    key_queue keys;
    key_wait_watch watch{keys};
    latency_log log;
    steady::time_point start = steady::now();
    std::atomic<bool> drawing_done{false};
    std::atomic<bool> at_last_read{false};
    std::atomic<bool> game_returned{false};
    bool last_read_asleep = false;   // the presenter's; read after it is joined
    bool presenter_gave_up = false;  // likewise: the game drew nothing new for too long
};

// What the game thread saw; read only after it is joined.
struct game_record {
    std::vector<int> bytes;
    // The change counter when the first byte of each key was taken.
    std::vector<uint32_t> changes_at_key;
    // The change counter once step n's progress pixel was set.
    std::vector<uint32_t> changes_after_step;
    int split_keys = 0;  // an extended key whose second byte was not there with the first
    int loads = 0;
    int last_read = -2;
};

// Reads one key, both bytes of an extended one; false once stopped.
bool read_one_key(shared_run& run, game_record& record) {
    const long number = static_cast<long>(record.bytes.size());
    int byte = watched_key_byte(run.watch, run.keys, "the game's key byte", number);
    if (byte < 0)
        return false;
    record.bytes.push_back(byte);
    record.changes_at_key.push_back(machine().changes.load(std::memory_order_relaxed));
    if (byte != 0)
        return true;
    if (!key_byte_waiting(run.keys))
        ++record.split_keys;
    int second = watched_key_byte(run.watch, run.keys, "the game's key byte", number + 1);
    if (second < 0)
        return false;
    record.bytes.push_back(second);
    return true;
}

uint32_t next_random(uint32_t& state) {
    state = state * 1103515245u + 12345u;
    return state >> 8;
}

// One step of drawing in rows 0..99 with the drawing and text colours.
void draw_step(int step, uint32_t& random, game_record& record, shared_run& run,
               std::vector<uint8_t>& image) {
    const int colour = drawing_colours[next_random(random) % 6];
    const int x = static_cast<int>(next_random(random) % 300);
    const int y = static_cast<int>(next_random(random) % 90);
    set_colour(colour);
    switch (step % 4) {
        case 0:
            draw_rectangle(filled, x, y, x + static_cast<int>(next_random(random) % 20),
                           y + static_cast<int>(next_random(random) % 10));
            break;
        case 1:
            draw_rectangle(outline, x, y, x + 19, y + 9);
            set_pixel(x + 10, y + 5);
            break;
        case 2: {
            char text[4] = {static_cast<char>('A' + step % 26), static_cast<char>('0' + step % 10),
                            '\0', '\0'};
            set_text_colour(text_colour);
            set_text_position(1 + step % 12, 1 + step % 37);
            output_text(text);
            break;
        }
        default:
            // The well block moved down by a line removal: a copy within
            // the drawn rows.
            get_image(x, y, x + 15, y + 7, image.data());
            put_image(static_cast<int>(next_random(random) % 300),
                      static_cast<int>(next_random(random) % 90), image.data());
            break;
    }
    if (step % 16 == 0) {
        uint8_t block[768];
        register_block(step / 16, block);
        write_colour_registers(block);
        log_registers_loaded(run.log, microseconds_since(run.start));
        ++record.loads;
    } else if (step % 16 == 8) {
        const int index = drawing_colours[step % 6];
        remap_palette(index, (index & 63) | ((step & 63) << 8) | (((step >> 6) & 63) << 16));
    }
}

void run_game_thread(shared_run& run, game_record& record) {
    const size_t total_bytes = all_key_bytes().size();
    uint32_t random = 12345;
    std::vector<uint8_t> image(image_size(0, 0, 15, 7));
    record.changes_after_step.reserve(game_steps);
    bool stopped = false;
    for (int step = 0; step < game_steps && !stopped; ++step) {
        draw_step(step, random, record, run, image);
        set_colour(progress_colour);
        set_pixel(step % screen_width, progress_top + step / screen_width);
        record.changes_after_step.push_back(machine().changes.load(std::memory_order_relaxed));
        if (record.bytes.size() >= total_bytes)
            continue;
        if (step % blocking_read_every == 0 || key_byte_waiting(run.keys))
            stopped = !read_one_key(run, record);
    }
    run.drawing_done.store(true, std::memory_order_release);
    while (!stopped && record.bytes.size() < total_bytes)
        stopped = !read_one_key(run, record);
    run.at_last_read.store(true, std::memory_order_release);
    record.last_read =
        watched_key_byte(run.watch, run.keys, "the stop of the game's last, blocked read");
    run.game_returned.store(true, std::memory_order_release);
}

// What the presenting thread saw; read only after it is joined.
struct presenter_record {
    int frames = 0;
    int keys_pushed = 0;
    std::vector<uint32_t> logged_changes;  // the counter logged with each key
    int counter_went_back = 0;
    int bad_pixels = 0;
    std::string first_bad_pixel;
    // For each frame: the counter read before the copy, and how many
    // progress pixels in a row from the first were set in the copy.
    std::vector<std::pair<uint32_t, int>> progress;
};

bool drawn_in_rows_0_99(int index) {
    if (index == 0 || index == text_colour)
        return true;
    return std::find(std::begin(drawing_colours), std::end(drawing_colours), index) !=
           std::end(drawing_colours);
}

void note_bad_pixel(presenter_record& record, int i, const char* what, uint32_t value) {
    if (record.bad_pixels++ == 0) {
        record.first_bad_pixel = std::string(what) + " at x " + std::to_string(i % 320) + " y " +
                                 std::to_string(i / 320) + ": " + std::to_string(value);
    }
}

// Checks one frame: every index in the copy and every colour in the frame
// is one that was drawn there.
void check_frame(const uint8_t* screen, const uint32_t* frame, presenter_record& record) {
    int index_of_red[256];
    std::fill(std::begin(index_of_red), std::end(index_of_red), -1);
    bool intensity[256] = {};
    for (int v = 0; v < 64; ++v)
        intensity[intensity_to_8bit(static_cast<uint8_t>(v))] = true;
    for (int index : {0, text_colour, progress_colour})
        index_of_red[intensity_to_8bit(static_cast<uint8_t>(index & 63))] = index;
    for (int index : drawing_colours)
        index_of_red[intensity_to_8bit(static_cast<uint8_t>(index & 63))] = index;

    for (int i = 0; i < 320 * 200; ++i) {
        const bool progress_rows = i >= progress_top * 320;
        const int index = screen[i];
        const bool index_drawn =
            progress_rows ? (index == 0 || index == progress_colour) : drawn_in_rows_0_99(index);
        if (!index_drawn)
            note_bad_pixel(record, i, "index never drawn", index);
        const uint32_t argb = frame[i];
        const int shown = index_of_red[(argb >> 16) & 255];
        const bool shown_drawn = progress_rows ? (shown == 0 || shown == progress_colour)
                                               : (shown >= 0 && drawn_in_rows_0_99(shown));
        if ((argb >> 24) != 0xFF || !shown_drawn || !intensity[(argb >> 8) & 255] ||
            !intensity[argb & 255]) {
            note_bad_pixel(record, i, "colour of no drawn index", argb);
        }
    }
    int set = 0;
    while (set < game_steps && screen[progress_top * 320 + set] == progress_colour)
        ++set;
    record.progress.back().second = set;
}

void run_presenter_thread(shared_run& run, presenter_record& record) {
    static uint8_t screen[320 * 200];
    static uint8_t registers[768];
    static uint32_t colours[256];
    static uint32_t frame[320 * 200];
    uint32_t last_seen = machine().changes.load(std::memory_order_acquire);
    uint32_t shown = last_seen - 1;  // the first round presents
    // The presenter waits for the game to finish drawing: as long as the
    // game goes on drawing or taking keys, and at most wait_limit without.
    auto progress_at = steady::now();
    int pushed_at_progress = 0;
    for (;;) {
        while (record.keys_pushed < keys_to_push) {
            test_key key = key_number(record.keys_pushed);
            // As the window does: the time and the counter before the push,
            // so that the game cannot answer the key first.
            const int64_t time = microseconds_since(run.start);
            const uint32_t changes = machine().changes.load(std::memory_order_acquire);
            if (!push_key(run.keys, key.bytes, key.count))
                break;  // full: the same key again next round
            log_key(run.log, time, changes, key.bytes, key.count);
            record.logged_changes.push_back(changes);
            ++record.keys_pushed;
        }
        const bool last_round =
            record.keys_pushed == keys_to_push && run.drawing_done.load(std::memory_order_acquire);
        const uint32_t changes = machine().changes.load(std::memory_order_acquire);
        if (changes < last_seen)
            ++record.counter_went_back;
        if (changes != last_seen || record.keys_pushed != pushed_at_progress) {
            progress_at = steady::now();
            pushed_at_progress = record.keys_pushed;
        } else if (steady::now() - progress_at > wait_limit) {
            run.presenter_gave_up = true;
            break;
        }
        last_seen = changes;
        if (changes != shown) {
            shown = changes;
            const int64_t draw_start = microseconds_since(run.start);
            copy_registers(registers);
            copy_screen(screen);
            registers_to_argb(registers, colours);
            screen_to_argb(screen, colours, frame, 320);
            const int64_t done = microseconds_since(run.start);
            log_present(run.log, done, changes, done - draw_start);
            ++record.frames;
            record.progress.push_back({changes, 0});
            check_frame(screen, frame, record);
        } else {
            std::this_thread::yield();
        }
        if (last_round)
            break;
    }
    // The game ends on a blocking read; the stop must end it. Stopped only
    // once that read is asleep (or never, which the test reports).
    run.last_read_asleep = wait_until([&] {
                               return key_queue_stopped(run.keys) ||
                                      (run.at_last_read.load(std::memory_order_acquire) &&
                                       key_readers_waiting(run.keys) == 1);
                           }) &&
                           !key_queue_stopped(run.keys);
    stop_key_queue(run.keys);
}

// How many whitespace-separated numbers follow the line's first word.
int number_count(const std::string& line) {
    std::istringstream in(line);
    std::string word;
    in >> word;
    int count = 0;
    long long value = 0;
    while (in >> value)
        ++count;
    return in.eof() ? count : -1;
}

// "load T CRC": the time, then the CRC-32 of the machine in 8 hex digits.
bool is_load_line(const std::string& line) {
    const size_t crc = line.rfind(' ');
    if (line.rfind("load ", 0) != 0 || crc <= 5 || line.size() - crc - 1 != 8)
        return false;
    for (size_t i = 5; i < line.size(); ++i) {
        const char c = line[i];
        const bool digit = c >= '0' && c <= '9';
        const bool hex = i > crc && c >= 'a' && c <= 'f';
        if (i != crc && !digit && !hex)
            return false;
    }
    return true;
}

}  // namespace

TEST(window_threads, game_and_presenter_share_screen_registers_and_keys) {
    const std::string folder = start_scratch_machine();
    uint8_t first_block[768];
    register_block(0, first_block);
    write_colour_registers(first_block);

    shared_run run;
    const std::string log_path = folder + "/latency.log";
    run.log.file = std::fopen(log_path.c_str(), "w");
    ASSERT_NE(run.log.file, nullptr);
    std::setvbuf(run.log.file, nullptr, _IOLBF, 0);
    const int64_t loads_before = headless_counters().register_loads;

    game_record game;
    presenter_record presenter;
    std::thread game_thread([&] { run_game_thread(run, game); });
    std::thread presenter_thread([&] { run_presenter_thread(run, presenter); });
    presenter_thread.join();
    const bool woke = wait_until([&] { return run.game_returned.load(std::memory_order_acquire); });
    if (!woke) {
        // Lost wake-up: a push wakes the read again, so that the thread can
        // be joined and the test can report.
        const uint8_t key = 'x';
        push_key(run.keys, &key, 1);
    }
    game_thread.join();
    std::fclose(run.log.file);
    run.log.file = nullptr;

    EXPECT_EQ(run.watch.overdue(), "");
    EXPECT_FALSE(run.presenter_gave_up)
        << "the presenter waited " << wait_limit.count() << " s for the game to draw on";
    EXPECT_TRUE(run.last_read_asleep) << "the game's last read never waited";
    EXPECT_TRUE(woke) << "the stop did not end the blocked read within " << wait_limit.count()
                      << " s";
    EXPECT_EQ(game.last_read, -1);

    // Every key once, in order, an extended one with both bytes together.
    EXPECT_EQ(presenter.keys_pushed, keys_to_push);
    const std::vector<int> expected = all_key_bytes();
    ASSERT_EQ(game.bytes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(game.bytes[i], expected[i]) << "byte " << i;
    EXPECT_EQ(game.split_keys, 0);
    // No key is logged with a change the game made after taking it.
    ASSERT_EQ(game.changes_at_key.size(), presenter.logged_changes.size());
    int logged_late = 0;
    for (size_t i = 0; i < game.changes_at_key.size(); ++i) {
        if (presenter.logged_changes[i] > game.changes_at_key[i])
            ++logged_late;
    }
    EXPECT_EQ(logged_late, 0);

    // Frames: the counter only grows, nothing shown that was never drawn,
    // and a frame shows at least every step finished before its counter.
    ASSERT_GT(presenter.frames, 0);
    EXPECT_EQ(presenter.counter_went_back, 0);
    EXPECT_EQ(presenter.bad_pixels, 0) << presenter.first_bad_pixel;
    ASSERT_EQ(game.changes_after_step.size(), static_cast<size_t>(game_steps));
    EXPECT_TRUE(std::is_sorted(game.changes_after_step.begin(), game.changes_after_step.end()));
    int behind = 0;
    std::string first_behind;
    for (const auto& [changes, set] : presenter.progress) {
        const auto finished = std::upper_bound(game.changes_after_step.begin(),
                                               game.changes_after_step.end(), changes) -
                              game.changes_after_step.begin();
        if (set < finished && behind++ == 0) {
            first_behind = "counter " + std::to_string(changes) + ": " + std::to_string(finished) +
                           " steps finished, " + std::to_string(set) + " shown";
        }
    }
    EXPECT_EQ(behind, 0) << first_behind;
    EXPECT_EQ(headless_counters().register_loads - loads_before, game.loads);

    // The timing log: whole lines from both threads, one per event.
    int key_lines = 0, present_lines = 0, load_lines = 0, latency_lines = 0, bad_lines = 0;
    for (const std::string& line : lines_of(log_path)) {
        const std::string word = line.substr(0, line.find(' '));
        const int numbers = number_count(line);
        if (word == "key" && (numbers == 3 || numbers == 4)) {
            ++key_lines;
        } else if (word == "present" && numbers == 3) {
            ++present_lines;
        } else if (word == "load" && is_load_line(line)) {
            ++load_lines;
        } else if (word == "latency" && numbers == 1) {
            ++latency_lines;
        } else if (bad_lines++ == 0) {
            ADD_FAILURE() << "log line: " << line;
        }
    }
    EXPECT_EQ(bad_lines, 0);
    EXPECT_EQ(key_lines, keys_to_push);
    EXPECT_EQ(present_lines, presenter.frames);
    EXPECT_EQ(load_lines, game.loads);
    EXPECT_LE(latency_lines, keys_to_push);
}
