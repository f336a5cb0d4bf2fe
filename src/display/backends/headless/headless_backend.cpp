// The headless back end. The clock counts its own calls: call c returns
// start_time + c / ticks. The keyboard is a script consumed only when the
// game asks for a key: key_waiting carries out the shots standing next and
// uses up waits one poll at a time; read_key skips what remains of a wait.
#include <cerrno>

// The emulated processor's steps cost the host nothing here: they are only
// counted.
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "display/backend.h"
#include "display/backends/headless/headless.h"
#include "display/file_system/file_system.h"
#include "display/files/game_folder.h"
#include "display/formats/gif/screen_clip.h"
#include "display/formats/png/png_write.h"
#include "display/platform/machine.h"
#include "display/platform/paced_processor.h"
#include "display/platform/processor_costs.h"
#include "display/services.h"

namespace {

struct log_closer {
    void operator()(FILE* f) const { std::fclose(f); }
};

struct headless_machine {
    headless_options options;
    script_cursor position;  // next script item
    long wait_left = -1;     // polls left of the wait at `position`; -1: not begun
    headless_counts counts;
    int64_t read_halt_us = 0;  // set_read_halt
    std::vector<std::string> log;
    std::unique_ptr<FILE, log_closer> log_file;
    std::string write_error;  // the first shot or log write that failed
    std::function<void()> on_register_load;
    std::function<void()> on_poll;
    std::function<void(int)> on_key;
    screen_clip clip;  // with options.gif_path
};

headless_machine& headless() {
    static headless_machine state;
    return state;
}

void note_write_error(const std::string& error) {
    auto& h = headless();
    if (h.write_error.empty()) {
        h.write_error = error;
    }
}

void note_log_error(int error_number) {
    note_write_error("cannot write the log " + headless().options.log_path + ": " +
                     std::strerror(error_number));
}

void log_event(const std::string& line) {
    auto& h = headless();
    if (h.options.keep_log) {
        h.log.push_back(line);
    }
    if (h.log_file && std::fprintf(h.log_file.get(), "%s\n", line.c_str()) < 0) {
        note_log_error(errno);
        h.log_file.reset();
    }
}

// The screen as an indexed PNG; false with a reason on failure.
bool write_screen_png(const std::string& path, std::string& error) {
    std::vector<uint8_t> pixels(screen_size);
    uint8_t registers[register_block_size];
    uint8_t palette[register_block_size];
    copy_screen(pixels.data());
    copy_registers(registers);
    registers_to_rgb8(registers, palette);
    return write_indexed_png(path, screen_width, screen_height, pixels.data(), palette, error);
}

void take_shot(const std::string& name) {
    auto& h = headless();
    if (h.options.shots_dir.empty()) {
        return;
    }
    std::string error;
    if (!write_screen_png(h.options.shots_dir + "/" + name + ".png", error)) {
        note_write_error(error);
    }
}

void run_pending_shots() {
    auto& h = headless();
    script_item item{};
    while (script_item_at(h.options.script, h.position, item) && item.kind == script_kind::shot) {
        take_shot(std::string(item.name));
        step_past_item(h.options.script, h.position);
    }
}

void finish_wait() {
    auto& h = headless();
    step_past_item(h.options.script, h.position);
    h.wait_left = -1;
}

// The poll limit, then a poll counted.
void count_poll() {
    auto& h = headless();
    if (h.counts.polls >= h.options.max_polls) {
        throw program_stop{4};
    }
    ++h.counts.polls;
}

// A replay's call of any kind against the limit, so that a recording
// holding nothing but clock reads ends too.
void count_replayed_call() {
    auto& h = headless();
    if (h.counts.replayed_calls >= h.options.max_polls) {
        throw program_stop{4};
    }
    ++h.counts.replayed_calls;
}

void log_key(int key) {
    auto& h = headless();
    log_event("key " + std::to_string(key));
    if (h.on_key) {
        h.on_key(key);  // may add to the script
    }
}

// The clip's moments that the run's own time has reached, with the screen
// as it stands.
void look_for_clip() {
    auto& h = headless();
    const int64_t now = headless_own_ns();
    if (h.options.on_moment) {
        h.options.on_moment(now);
    }
    if (h.options.gif_path.empty()) {
        return;
    }
    if (!screen_clip_due(h.clip, now)) {
        return;
    }
    std::vector<uint8_t> pixels(screen_size);
    uint8_t registers[register_block_size];
    gif_palette palette;
    copy_screen(pixels.data());
    copy_registers(registers);
    registers_to_rgb8(registers, palette.data());
    add_screen_moment(h.clip, now, pixels.data(), palette);
}

void finish_clip() {
    auto& h = headless();
    if (h.options.gif_path.empty()) {
        return;
    }
    const int64_t end = headless_own_ns();
    end_screen_clip(h.clip, end);
    if (h.clip.clip.frames.empty()) {
        note_write_error("no clip written to " + h.options.gif_path + ": the run ends at " +
                         std::to_string(end / 1'000'000) + " ms of its time, before the clip");
        return;
    }
    std::string error;
    if (!write_gif(h.options.gif_path, h.clip.clip, error)) {
        note_write_error(error);
    }
}

}  // namespace

int64_t headless_own_ns() {
    const headless_counts& counts = headless().counts;
    return (counts.steps + counts.register_loads * register_load_steps) * ns_per_step +
           counts.halted_us * 1000;
}

void backend_run_steps(int32_t count) {
    headless().counts.steps += count;
    look_for_clip();
}

bool backend_key_waiting() {
    auto& h = headless();
    if (h.on_poll) {
        h.on_poll();
    }
    count_poll();
    script_item item{};
    for (;;) {
        run_pending_shots();
        if (!script_item_at(h.options.script, h.position, item)) {
            return false;
        }
        if (item.kind == script_kind::key) {
            return true;
        }
        if (h.wait_left < 0) {
            h.wait_left = item.value;
        }
        if (h.wait_left == 0) {
            finish_wait();
            continue;
        }
        if (--h.wait_left == 0) {
            finish_wait();
        }
        return false;
    }
}

int backend_read_key() {
    auto& h = headless();
    script_item item{};
    for (;;) {
        run_pending_shots();
        if (!script_item_at(h.options.script, h.position, item)) {
            throw program_stop{3};
        }
        if (item.kind == script_kind::key) {
            const int key = item.value;
            step_past_item(h.options.script, h.position);
            log_key(key);
            return key;
        }
        finish_wait();
    }
}

// A script's bytes are what every read gets: no Caps Lock here.
int backend_read_line_key() {
    return backend_read_key();
}

// Nothing here waits for a key: no time passes in a blocking read (unless
// a test says otherwise).
bool backend_read_waits() {
    return false;
}

int64_t backend_halted_us() {
    return headless().read_halt_us;
}

void backend_replayed_poll() {
    count_replayed_call();
    count_poll();
    run_pending_shots();
}

void backend_replayed_clock(int games_begun) {
    count_replayed_call();
    auto& h = headless();
    ++h.counts.clock_reads;
    h.counts.replay_games = games_begun;
}

void backend_replayed_read(int key, int64_t halted_us) {
    count_replayed_call();
    headless().counts.halted_us += halted_us;
    look_for_clip();
    run_pending_shots();
    log_key(key);
}

void backend_set_video_mode(int mode) {
    log_event("mode " + std::to_string(mode));
}

// Standard error, where the line already is, is the headless runner's only
// place for it.
void backend_report(const char*) {}

void backend_sound_bell() {
    ++headless().counts.bells;
    log_event("bell");
}

int32_t backend_current_time() {
    auto& h = headless();
    const int64_t call = h.counts.clock_reads++;
    return static_cast<int32_t>(h.options.start_time + call / h.options.ticks);
}

void backend_registers_loaded() {
    auto& h = headless();
    ++h.counts.register_loads;
    look_for_clip();
    if (h.on_register_load) {
        h.on_register_load();
    }
}

void start_headless(headless_options options) {
    auto& h = headless();
    h.options = std::move(options);
    if (h.options.ticks < 1) {
        h.options.ticks = 1;
    }
    h.position = script_cursor{};
    h.wait_left = -1;
    h.counts = headless_counts{};
    h.read_halt_us = 0;
    h.log.clear();
    h.log_file.reset();
    h.write_error.clear();
    h.on_register_load = nullptr;
    h.on_poll = nullptr;
    h.on_key = nullptr;
    if (!h.options.log_path.empty()) {
        h.log_file.reset(open_for_writing_at_once(h.options.log_path));
        if (!h.log_file) {
            note_log_error(errno);
        }
    }
    start_screen_clip(h.clip, screen_width, screen_height, h.options.gif_from_ns,
                      h.options.gif_to_ns);
    reset_machine();
    game_folders folders;
    folders.own = h.options.dir.empty() ? "." : h.options.dir;
    folders.data = h.options.art_dir;
    use_game_folders(folders);
}

int finish_headless(int status) {
    auto& h = headless();
    if (!h.options.shots_dir.empty()) {
        take_shot("final");
    }
    finish_clip();
    if (!h.write_error.empty()) {
        status = 1;
    }
    log_event("end " + std::to_string(status));
    if (h.log_file) {
        const bool written = std::fflush(h.log_file.get()) == 0 && !std::ferror(h.log_file.get());
        const int error_number = errno;
        if (std::fclose(h.log_file.release()) != 0 || !written) {
            note_log_error(written ? errno : error_number);
        }
    }
    if (!h.write_error.empty()) {
        std::fprintf(stderr, "zantik-headless: %s\n", h.write_error.c_str());
        return 1;
    }
    return status;
}

const headless_counts& headless_counters() {
    return headless().counts;
}

const std::vector<std::string>& headless_log() {
    return headless().log;
}

void set_register_load_observer(std::function<void()> observer) {
    headless().on_register_load = std::move(observer);
}

void set_poll_observer(std::function<void()> observer) {
    headless().on_poll = std::move(observer);
}

void set_key_observer(std::function<void(int)> observer) {
    headless().on_key = std::move(observer);
}

void set_read_halt(int64_t halted_us) {
    headless().read_halt_us = halted_us;
}

void add_script_keys(const std::string& script_text) {
    key_script more;
    std::string error;
    if (parse_key_script(script_text, more, error)) {
        append_key_script(headless().options.script, more);
    }
}
