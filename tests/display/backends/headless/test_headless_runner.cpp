// Tests of zantik-headless as outside checks use it: the built program run
// with scripts, its exit statuses, the counted clock and the fall step it
// gives, the screenshots, the event log and determinism; and, in the test
// process, the delivery of script keys, waits and shots to the game.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "display/platform/machine.h"
#include "display/services.h"
#include "game/game_state.h"
#include "game/measure_speed.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

const std::string binary = ZANTIK_BINARY_DIR "/zantik-headless" ZANTIK_EXE;

std::string text_of(const std::string& path) {
    const std::vector<uint8_t> bytes = read_file(path);
    return std::string(bytes.begin(), bytes.end());
}

struct run_result {
    int status = -1;
    std::string error;  // standard error
};

// Runs zantik-headless from a scratch folder with the given arguments and
// standard input.
run_result run_binary(const std::vector<std::string>& args, const std::string& input = "") {
    const std::string here = make_scratch_folder();
    write_file(here + "/stdin", std::vector<uint8_t>(input.begin(), input.end()));
    std::vector<std::string> command = {binary};
    command.insert(command.end(), args.begin(), args.end());
    process_options options;
    options.folder = here;
    options.input_file = here + "/stdin";
    options.error_file = here + "/stderr";
    run_result result;
    result.status = run_process(command, options);
    result.error = text_of(here + "/stderr");
    return result;
}

// A game folder with the art, a shots folder and the log's path.
struct game_run {
    std::string dir;
    std::string shots;
    std::string log;
    std::string keys;
};

game_run prepare_run(const std::string& script) {
    game_run run;
    run.dir = make_scratch_folder();
    copy_game_art(run.dir);
    run.shots = make_scratch_folder();
    run.log = make_scratch_folder() + "/log.txt";
    run.keys = make_scratch_folder() + "/keys.txt";
    write_file(run.keys, std::vector<uint8_t>(script.begin(), script.end()));
    return run;
}

int play(const game_run& run, const std::vector<std::string>& more = {}) {
    std::vector<std::string> args = {"--dir",   run.dir,   "--keys", run.keys,
                                     "--shots", run.shots, "--log",  run.log};
    args.insert(args.end(), more.begin(), more.end());
    const run_result result = run_binary(args);
    EXPECT_EQ(result.error, "");
    return result.status;
}

// An 8-bit indexed 320 x 200 picture with a full palette and no
// transparency, as every shot must be.
void expect_shot_format(const png_picture& picture, const std::string& what) {
    ASSERT_TRUE(picture.ok) << what;
    EXPECT_EQ(picture.width, 320) << what;
    EXPECT_EQ(picture.height, 200) << what;
    EXPECT_EQ(picture.bit_depth, 8) << what;
    EXPECT_EQ(picture.colour_type, PNG_COLOR_TYPE_PALETTE) << what;
    EXPECT_EQ(picture.palette_entries, 256) << what;
    EXPECT_FALSE(picture.transparency) << what;
    EXPECT_EQ(picture.pixels.size(), 320u * 200u) << what;
}

// The well's inside: columns 2..11 and rows 0..21 of cells 10 x 8 pixels.
constexpr int well_left = 92, well_right = 191, well_top = 12, well_bottom = 187;

// True when the well of `later` is the well of `earlier` moved down by
// `rows` well rows, with empty cells coming in at the top.
bool well_moved_down(const png_picture& earlier, const png_picture& later, int rows) {
    for (int y = well_top; y <= well_bottom; ++y) {
        for (int x = well_left; x <= well_right; ++x) {
            const int from = y - 8 * rows;
            const int wanted = from >= well_top ? earlier.pixels[from * 320 + x] : 0;
            if (later.pixels[y * 320 + x] != wanted) {
                return false;
            }
        }
    }
    return true;
}

int well_pixels_drawn(const png_picture& picture) {
    int count = 0;
    for (int y = well_top; y <= well_bottom; ++y) {
        for (int x = well_left; x <= well_right; ++x) {
            count += picture.pixels[y * 320 + x] != 0 ? 1 : 0;
        }
    }
    return count;
}

// Seeds whose first five stones are all the 2 x 2 block (stone 5), found
// with the generator's rule: the first choice and the four after it.
std::vector<int> seeds_of_five_blocks() {
    std::vector<int> seeds;
    for (uint32_t seed = 0; seed < 65536; ++seed) {
        uint64_t state = seed;
        bool all_blocks = true;
        for (int i = 0; i < 5 && all_blocks; ++i) {
            state = (state * 1103515245ull + 12345ull) % 4294967296ull;
            all_blocks = (state / 65536) % 32768 % 7 == 5;
        }
        if (all_blocks) {
            seeds.push_back(static_cast<int>(seed));
        }
    }
    return seeds;
}

// BEEP on, then five blocks laid side by side along the floor: the block
// enters with its squares in well columns 6 and 7, and each one is moved
// to columns 2-3, 4-5, 6-7, 8-9 and 10-11 and dropped. The two rows it
// fills ring the bell twice. Then "t", SPACE, the name and End.
const char five_blocks_script[] =
    "  b"
    "44442"
    "442"
    "2"
    "662"
    "66662"
    "t<space>Ann<enter>e";

std::vector<std::string> five_blocks_log() {
    std::vector<std::string> log = {"mode 19", "key 32", "key 32", "key 98"};
    for (const char c : std::string("44442"
                                    "442"
                                    "2"
                                    "662"
                                    "66662")) {
        log.push_back("key " + std::to_string(static_cast<int>(c)));
    }
    log.insert(log.end(), {"bell", "bell", "key 116", "key 32", "key 65", "key 110", "key 110",
                           "key 13", "key 101", "mode 3", "end 0"});
    return log;
}

}  // namespace

TEST(zantik_headless, ends_with_0_when_the_game_ends_by_itself) {
    struct end_case {
        const char* script;
        std::vector<std::string> log;
    };
    const end_case cases[] = {
        {"  t<space>e",
         {"mode 19", "key 32", "key 32", "key 116", "key 32", "key 101", "mode 3", "end 0"}},
        {"  X", {"mode 19", "key 32", "key 32", "key 88", "mode 3", "end 0"}},
        // Restart skips the intro; End after the second game.
        {"  t<space>rt<space>e",
         {"mode 19", "key 32", "key 32", "key 116", "key 32", "key 114", "mode 19", "key 116",
          "key 32", "key 101", "mode 3", "end 0"}},
        // Keys other than SPACE, e and r are read and dropped where they wait.
        {"x  t q<space>ae",
         {"mode 19", "key 120", "key 32", "key 32", "key 116", "key 32", "key 113", "key 32",
          "key 97", "key 101", "mode 3", "end 0"}},
    };
    for (const end_case& c : cases) {
        const game_run run = prepare_run(c.script);
        EXPECT_EQ(play(run), 0) << c.script;
        EXPECT_EQ(lines_of(run.log), c.log) << c.script;
        EXPECT_TRUE(file_exists(run.shots + "/final.png")) << c.script;
    }
}

TEST(zantik_headless, ends_with_3_when_the_script_runs_out_in_a_blocking_read) {
    struct out_case {
        const char* script;
        std::vector<std::string> log;
    };
    const out_case cases[] = {
        {"", {"mode 19", "end 3"}},  // the first intro page
        {" ", {"mode 19", "key 32", "end 3"}},
        // Play runs on without keys until a stone cannot enter; then the
        // game-over picture waits for SPACE.
        {"  ", {"mode 19", "key 32", "key 32", "end 3"}},
        {"  t<space>", {"mode 19", "key 32", "key 32", "key 116", "key 32", "end 3"}},
        // A drop earns points, so the name entry waits for its line.
        {"  2t<space>Bo",
         {"mode 19", "key 32", "key 32", "key 50", "key 116", "key 32", "key 66", "key 111",
          "end 3"}},
        {"  p", {"mode 19", "key 32", "key 32", "key 112", "end 3"}},
    };
    for (const out_case& c : cases) {
        const game_run run = prepare_run(c.script);
        EXPECT_EQ(play(run, {"--ticks", "10"}), 3) << c.script;
        EXPECT_EQ(lines_of(run.log), c.log) << c.script;
        EXPECT_TRUE(file_exists(run.shots + "/final.png")) << c.script;
    }
}

TEST(zantik_headless, ends_with_4_at_the_poll_limit) {
    for (const char* limit : {"0", "1", "1000"}) {
        const game_run run = prepare_run("  <wait 1000000>");
        EXPECT_EQ(play(run, {"--max-polls", limit}), 4) << limit;
        EXPECT_EQ(lines_of(run.log),
                  (std::vector<std::string>{"mode 19", "key 32", "key 32", "end 4"}))
            << limit;
        EXPECT_TRUE(file_exists(run.shots + "/final.png")) << limit;
    }
}

TEST(zantik_headless, ends_with_2_and_one_line_for_bad_arguments) {
    const std::string dir = make_scratch_folder();
    copy_game_art(dir);
    const std::string shots = make_scratch_folder();
    const std::string good_keys = make_scratch_folder() + "/keys.txt";
    write_file(good_keys, {'X'});
    const std::string bad_keys = make_scratch_folder() + "/bad.txt";
    const std::string bad_script = "  <wait 10><jump>X";
    write_file(bad_keys, std::vector<uint8_t>(bad_script.begin(), bad_script.end()));
    const std::string a_file = dir + "/pxqstnd.pal";
    const std::string too_big = make_scratch_folder() + "/big.txt";
    write_file(too_big, std::vector<uint8_t>(4 * 1024 * 1024 + 1, 'x'));
    std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"--bogus", "1"},
        {"--ticks"},
        {"--keys"},
        {"--ticks", "2"},
        {"--ticks", "0"},
        {"--ticks", "abc"},
        {"--ticks", "5x"},
        {"--ticks", "-5"},
        {"--ticks", "200000001"},
        {"--ticks", "2147483647"},
        {"--max-polls", "-1"},
        {"--max-polls", "many"},
        {"--start-time", "soon"},
        {"--dir", dir + "/not-there"},
        {"--dir", a_file},
        {"--keys", dir + "/no-such-script"},
        {"--keys", dir},
        {"--keys", bad_keys},
        {"--keys", too_big},
        {"--shots", dir + "/no-shots"},
        {"--shots", a_file},
        {"--log", dir + "/no-folder/log.txt"},
        {"dir"},
    };
#ifndef _WIN32
    // A device, and a named pipe nobody writes into: opening it to read
    // would wait (both a POSIX system's).
    const std::string pipe = make_scratch_folder() + "/pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    cases.push_back({"--keys", "/dev/zero"});
    cases.push_back({"--keys", pipe});
#endif
    for (const auto& bad : cases) {
        std::vector<std::string> args = {"--dir", dir, "--keys", good_keys, "--shots", shots};
        args.insert(args.end(), bad.begin(), bad.end());
        const run_result result = run_binary(args);
        std::string shown;
        for (const auto& a : bad) {
            shown += a + " ";
        }
        EXPECT_EQ(result.status, 2) << shown;
        ASSERT_FALSE(result.error.empty()) << shown;
        EXPECT_EQ(result.error.find('\n'), result.error.size() - 1)
            << shown << ": not one line: " << result.error;
        EXPECT_FALSE(file_exists(shots + "/final.png")) << shown;
    }
    // Nothing was written into the game's folder.
    EXPECT_FALSE(file_exists(dir + "/topnames.top"));
    EXPECT_FALSE(file_exists(dir + "/topscore.top"));
}

// With --ticks N the measurement counts N - 2 passes: fall_delay is
// 10 (N - 2) and a fall step at level 1 is 5 (N - 2) polls. A shot after
// P - 1 polls still shows the stone where it entered; after P polls it has
// fallen one row, after 2P two.
TEST(zantik_headless, a_fall_step_at_level_1_is_5_times_n_minus_2_polls) {
    for (const int ticks : {3, 4, 10, 100}) {
        const int polls = (10 * (ticks - 2) + 1) / 2;
        const std::string before = std::to_string(polls - 1);
        const std::string script = "  <shot s0><wait " + before + "><shot s1><wait 1><shot s2>" +
                                   "<wait " + before + "><shot s3><wait 1><shot s4>t<space>e";
        const game_run run = prepare_run(script);
        ASSERT_EQ(play(run, {"--ticks", std::to_string(ticks)}), 0) << ticks;
        std::vector<png_picture> shots;
        for (int i = 0; i <= 4; ++i) {
            shots.push_back(read_png(run.shots + "/s" + std::to_string(i) + ".png"));
            expect_shot_format(shots.back(), "s" + std::to_string(i));
        }
        ASSERT_GT(well_pixels_drawn(shots[0]), 0) << "no stone in the well";
        EXPECT_EQ(shots[1].pixels, shots[0].pixels) << "ticks " << ticks;
        EXPECT_TRUE(well_moved_down(shots[1], shots[2], 1)) << "ticks " << ticks;
        EXPECT_EQ(shots[3].pixels, shots[2].pixels) << "ticks " << ticks;
        EXPECT_TRUE(well_moved_down(shots[1], shots[4], 2)) << "ticks " << ticks;
    }
}

TEST(measure_speed, counts_n_minus_2_passes_with_the_counted_clock) {
    for (const int ticks : {3, 4, 7, 100, 1000}) {
        headless_options options;
        options.ticks = ticks;
        for (const int32_t start : {0, 1000000, 65535}) {
            options.start_time = start;
            start_headless(options);
            measure_speed();
            EXPECT_EQ(speed_count, ticks - 2) << "ticks " << ticks << ", start " << start;
        }
    }
}

TEST(zantik_headless, a_shot_is_the_screen_indices_with_the_registers_as_plte) {
    const game_run run = prepare_run("  <shot play>t<space>e");
    ASSERT_EQ(play(run), 0);
    const png_picture shot = read_png(run.shots + "/play.png");
    expect_shot_format(shot, "play");
    // The game screen is faded in: the registers hold the palette file.
    const std::vector<uint8_t> palette = read_file(run.dir + "/pxqstnd.pal");
    ASSERT_GE(palette.size(), 1536u);
    ASSERT_EQ(shot.palette.size(), 768u);
    for (int i = 0; i < 768; ++i) {
        const int v = palette[2 * i];
        ASSERT_LE(v, 63) << "palette word " << i;
        ASSERT_EQ(shot.palette[i], (v * 255 + 31) / 63) << "entry " << i / 3 << ", part " << i % 3;
    }
    // The drawn game screen: the border, the well frame, the captions.
    EXPECT_NE(shot.pixels[0], 0);
    EXPECT_GT(well_pixels_drawn(shot), 0);
}

TEST(zantik_headless, final_png_after_the_end_keeps_the_indices_under_a_black_palette) {
    const game_run run = prepare_run("  t<space>e");
    ASSERT_EQ(play(run), 0);
    const png_picture final_shot = read_png(run.shots + "/final.png");
    expect_shot_format(final_shot, "final");
    // Faded out before text mode: black to look at.
    EXPECT_EQ(final_shot.palette, std::vector<uint8_t>(768, 0));
    // The top-ten screen is still there in its indices.
    int drawn = 0;
    for (const uint8_t p : final_shot.pixels) {
        drawn += p != 0 ? 1 : 0;
    }
    EXPECT_GT(drawn, 1000);
}

TEST(zantik_headless, final_png_is_written_on_3_and_4_too) {
    const game_run out = prepare_run("");
    ASSERT_EQ(play(out), 3);
    const png_picture intro = read_png(out.shots + "/final.png");
    expect_shot_format(intro, "final on 3");
    // The intro page waits for SPACE faded in.
    EXPECT_NE(intro.palette, std::vector<uint8_t>(768, 0));

    const game_run limit = prepare_run("  ");
    ASSERT_EQ(play(limit, {"--max-polls", "50"}), 4);
    expect_shot_format(read_png(limit.shots + "/final.png"), "final on 4");
}

TEST(zantik_headless, a_full_row_with_beep_on_logs_a_bell) {
    const std::vector<int> seeds = seeds_of_five_blocks();
    ASSERT_FALSE(seeds.empty());
    const game_run run = prepare_run(five_blocks_script);
    const std::string start = std::to_string(seeds[0] + 7 * 65536);
    ASSERT_EQ(play(run, {"--start-time", start}), 0);
    EXPECT_EQ(lines_of(run.log), five_blocks_log());
    // The entry was saved: a top-ten place for the game's points.
    EXPECT_TRUE(file_exists(run.dir + "/topnames.top"));
    EXPECT_TRUE(file_exists(run.dir + "/topscore.top"));
}

// The first game's seed is the clock's low 16 bits: start times that share
// them play the same game, others do not.
TEST(zantik_headless, the_first_seed_is_the_start_time_low_16_bits) {
    const std::vector<int> seeds = seeds_of_five_blocks();
    ASSERT_FALSE(seeds.empty());
    std::vector<std::vector<uint8_t>> finals;
    for (const int high : {0, 1, 300}) {
        const game_run run = prepare_run(std::string(five_blocks_script) + "<shot end>");
        const std::string start = std::to_string(seeds[0] + high * 65536);
        ASSERT_EQ(play(run, {"--start-time", start}), 0) << start;
        EXPECT_EQ(lines_of(run.log), five_blocks_log()) << start;
        finals.push_back(read_file(run.shots + "/final.png"));
    }
    EXPECT_EQ(finals[1], finals[0]);
    EXPECT_EQ(finals[2], finals[0]);
    // A seed whose first stone is not the block: the same keys ring no bell.
    int other = seeds[0] + 1;
    while (std::find(seeds.begin(), seeds.end(), other) != seeds.end()) {
        ++other;
    }
    const game_run run = prepare_run(five_blocks_script);
    play(run, {"--start-time", std::to_string(other + 65536)});
    EXPECT_NE(lines_of(run.log), five_blocks_log());
}

TEST(zantik_headless, the_same_script_twice_gives_the_same_files_byte_for_byte) {
    const std::vector<int> seeds = seeds_of_five_blocks();
    ASSERT_FALSE(seeds.empty());
    const std::string script = std::string("  <shot a><wait 700><shot b>") + "b44442" +
                               "<shot c>442<wait 3000><shot d>2662<shot e>66662" +
                               "<wait 100><shot f>t<shot g><space>Ann<bs>a<enter><shot h>e";
    std::vector<game_run> runs;
    for (int i = 0; i < 2; ++i) {
        runs.push_back(prepare_run(script));
        ASSERT_EQ(play(runs.back(), {"--start-time", std::to_string(seeds[0])}), 0);
    }
    const std::vector<std::string> shot_names = {"a", "b", "c", "d", "e", "f", "g", "h", "final"};
    for (const std::string& name : shot_names) {
        const std::vector<uint8_t> first = read_file(runs[0].shots + "/" + name + ".png");
        ASSERT_FALSE(first.empty()) << name;
        EXPECT_EQ(read_file(runs[1].shots + "/" + name + ".png"), first) << name;
    }
    EXPECT_EQ(text_of(runs[1].log), text_of(runs[0].log));
    for (const char* file : {"topnames.top", "topscore.top"}) {
        EXPECT_FALSE(read_file(runs[0].dir + "/" + file).empty()) << file;
        EXPECT_EQ(read_file(runs[1].dir + "/" + file), read_file(runs[0].dir + "/" + file)) << file;
    }
}

TEST(zantik_headless, keys_from_standard_input) {
    const std::string script = "  <wait 40><shot mid>t<space>e";
    const game_run from_file = prepare_run(script);
    ASSERT_EQ(play(from_file), 0);
    const game_run from_input = prepare_run("");
    const run_result result = run_binary({"--dir", from_input.dir, "--keys", "-", "--shots",
                                          from_input.shots, "--log", from_input.log},
                                         script);
    EXPECT_EQ(result.status, 0) << result.error;
    EXPECT_EQ(text_of(from_input.log), text_of(from_file.log));
    EXPECT_EQ(read_file(from_input.shots + "/mid.png"), read_file(from_file.shots + "/mid.png"));
    EXPECT_FALSE(read_file(from_input.shots + "/mid.png").empty());
}

// The bounds: the largest --ticks and the largest script are taken (the
// script here runs out at the first page: status 3).
TEST(zantik_headless, takes_the_largest_ticks_and_script) {
    const game_run run = prepare_run("");
    EXPECT_EQ(play(run, {"--ticks", "200000000"}), 3);
    write_file(run.keys, std::vector<uint8_t>(4 * 1024 * 1024, '\n'));
    EXPECT_EQ(play(run), 3);
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZANTIK_MEASURED_MEMORY 0
#else
#define ZANTIK_MEASURED_MEMORY 1
#endif

// Memory grows with the script only (its items), not with the keys read:
// 4 MiB of keys, every one read at the first page, stay below 64 bytes a
// script byte.
TEST(zantik_headless, memory_stays_proportional_to_the_script) {
#ifdef _WIN32
    GTEST_SKIP() << "a POSIX system's test: a forked child's peak memory from wait4";
#else
    if (!ZANTIK_MEASURED_MEMORY) {
        GTEST_SKIP() << "a sanitizer's own memory would be measured";
    }
    const size_t size = 4 * 1024 * 1024;
    const game_run run = prepare_run(std::string(size, 'x'));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        execl(binary.c_str(), binary.c_str(), "--dir", run.dir.c_str(), "--keys", run.keys.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    ASSERT_EQ(wait4(child, &status, 0, &usage), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    const long bytes = usage.ru_maxrss * 1024L;
    EXPECT_LT(bytes, static_cast<long>(64 * size)) << bytes / 1048576 << " MiB";
#endif
}

// A shot or the log that cannot be written ends the run with 1 and one line
// naming the file and the reason; the run itself goes to its end.
TEST(zantik_headless, a_failed_shot_or_log_gives_1_and_one_line) {
    struct write_case {
        const char* what;
        const char* blocked_shot;  // a folder in this shot's place; nullptr: none
        bool log_to_full_disk;
        std::string named;
        std::string reason;
    };
    const write_case cases[] = {
#ifndef _WIN32
        // A full disk as a POSIX system's device gives it.
        {"the log on a full disk", nullptr, true, "/dev/full", std::strerror(ENOSPC)},
#endif
        {"a shot", "mid.png", false, "mid.png", "not a regular file"},
        {"the final shot", "final.png", false, "final.png", "not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const game_run run = prepare_run("  <wait 40><shot mid>t<space>e");
        if (c.blocked_shot != nullptr) {
            fs::create_directory(run.shots + "/" + c.blocked_shot);
        }
        const run_result result =
            run_binary({"--dir", run.dir, "--keys", run.keys, "--shots", run.shots, "--log",
                        c.log_to_full_disk ? std::string("/dev/full") : run.log});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(std::count(result.error.begin(), result.error.end(), '\n'), 1) << result.error;
        EXPECT_NE(result.error.find(c.named), std::string::npos) << result.error;
        EXPECT_NE(result.error.find(c.reason), std::string::npos) << result.error;
        if (!c.log_to_full_disk) {
            EXPECT_EQ(lines_of(run.log).back(), "end 1");
        }
        // The game still played to its end and saved nothing it should not.
        EXPECT_FALSE(file_exists(run.dir + "/topnames.top"));
        const bool final_blocked = c.blocked_shot != nullptr && c.named == "final.png";
        EXPECT_EQ(
            file_exists(run.shots + "/final.png") && !fs::is_directory(run.shots + "/final.png"),
            !final_blocked);
    }
}

// ---- the runner in a hostile environment -----------------------------------------------

#ifndef _WIN32
namespace {

// Runs zantik-headless under a shell's ulimit; the runner's status. Its
// standard error goes through a pipe to a program without the limit, as a
// file under "ulimit -f 0" could not hold it either.
run_result run_limited(const std::string& limit, const std::vector<std::string>& args) {
    const std::string here = make_scratch_folder();
    std::vector<std::string> command = {
        "sh", "-c",
        "{ (" + limit + " && exec \"$0\" \"$@\"); echo $? > " + here + "/status; } 2>&1 | cat",
        binary};
    command.insert(command.end(), args.begin(), args.end());
    process_options options;
    options.folder = here;
    options.output_file = here + "/stderr";
    run_result result;
    if (run_process(command, options) == 0) {
        result.status = std::atoi(text_of(here + "/status").c_str());
    }
    result.error = text_of(here + "/stderr");
    return result;
}

}  // namespace
#endif

// A named pipe that nobody reads as the log: refused at once (status 2,
// one line), not waited on.
TEST(zantik_headless, a_log_to_a_pipe_nobody_reads_is_refused_at_once) {
#ifdef _WIN32
    GTEST_SKIP() << "no named pipes in a folder on Windows";
#else
    const game_run run = prepare_run("e");
    const std::string pipe = make_scratch_folder() + "/pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    const std::string here = make_scratch_folder();
    process_options options;
    options.error_file = here + "/stderr";
    const int status = run_process({binary, "--dir", run.dir, "--keys", run.keys, "--log", pipe},
                                   options, std::chrono::seconds(60));
    const std::string error = text_of(here + "/stderr");
    EXPECT_EQ(status, 2) << "-1: still waiting for a reader after a minute";
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
    EXPECT_NE(error.find("cannot write the log " + pipe), std::string::npos) << error;
#endif
}

// No file may grow (ulimit -f 0): the save fails with its line and the
// run goes on to its end, instead of being ended by SIGXFSZ (status 153).
TEST(zantik_headless, a_file_size_limit_fails_the_save_and_ends_normally) {
#ifdef _WIN32
    GTEST_SKIP() << "a POSIX system's limit";
#else
    const game_run run = prepare_run("<space><space>2t<space>ZED<enter>e");
    const run_result result =
        run_limited("ulimit -f 0", {"--dir", run.dir, "--keys", run.keys, "--ticks", "20"});
    EXPECT_EQ(result.status, 0) << result.error;
    EXPECT_NE(result.error.find("top ten not saved"), std::string::npos) << result.error;
    EXPECT_FALSE(file_exists(run.dir + "/topnames.top"));
    EXPECT_FALSE(file_exists(run.dir + "/topscore.top"));
#endif
}

// A key script of the largest size in a process given little memory: too
// large to hold, status 2 and one line, not an abort.
TEST(zantik_headless, a_script_too_large_for_the_memory_given_ends_with_2) {
#ifdef _WIN32
    GTEST_SKIP() << "a POSIX system's limit";
#else
    if (!ZANTIK_MEASURED_MEMORY) {
        GTEST_SKIP() << "a sanitizer's own memory needs more than the limit";
    }
    // The runner plays a short script within the limit, but its largest
    // script (4 MiB to read, then as many key bytes) does not fit.
    const char limit[] = "ulimit -v 12000";
    const game_run small = prepare_run("  X");
    EXPECT_EQ(run_limited(limit, {"--dir", small.dir, "--keys", small.keys}).status, 0);
    const game_run run = prepare_run(std::string(4 * 1024 * 1024, 'x'));
    const run_result result = run_limited(limit, {"--dir", run.dir, "--keys", run.keys});
    EXPECT_EQ(result.status, 2) << result.error;
    EXPECT_EQ(std::count(result.error.begin(), result.error.end(), '\n'), 1) << result.error;
    EXPECT_NE(result.error.find("too large to hold"), std::string::npos) << result.error;
#endif
}

// ---- delivery of the script to key_waiting and read_key, in process ----

namespace {

std::string start_delivery(const std::string& script, int64_t max_polls = 20000000) {
    headless_options options;
    options.script = script_of(script);
    options.shots_dir = make_scratch_folder();
    options.max_polls = max_polls;
    start_headless(options);
    return options.shots_dir;
}

}  // namespace

TEST(headless_keys, a_wait_answers_no_for_its_polls_then_the_key_waits) {
    for (const int n : {0, 1, 3, 50}) {
        start_delivery("<wait " + std::to_string(n) + ">a");
        for (int i = 0; i < n; ++i) {
            ASSERT_FALSE(key_waiting()) << "wait " << n << ", poll " << i;
        }
        EXPECT_TRUE(key_waiting()) << "wait " << n;
        EXPECT_TRUE(key_waiting()) << "wait " << n;
        EXPECT_EQ(read_key(), 'a');
        EXPECT_FALSE(key_waiting());
        EXPECT_EQ(headless_counters().polls, n + 3);
        EXPECT_EQ(status_of_stop([] { read_key(); }), 3);
    }
}

TEST(headless_keys, read_key_skips_what_remains_of_a_wait) {
    start_delivery("<wait 5>a<wait 2><wait 4>b");
    EXPECT_FALSE(key_waiting());
    EXPECT_FALSE(key_waiting());
    EXPECT_EQ(read_key(), 'a');
    EXPECT_EQ(read_key(), 'b');
    EXPECT_EQ(headless_log(), (std::vector<std::string>{"key 97", "key 98"}));
    EXPECT_EQ(headless_counters().polls, 2);
}

TEST(headless_keys, waits_in_a_row_add_up) {
    start_delivery("<wait 2><wait 0><wait 3>z");
    for (int i = 0; i < 5; ++i) {
        ASSERT_FALSE(key_waiting()) << "poll " << i;
    }
    EXPECT_TRUE(key_waiting());
    EXPECT_EQ(read_key(), 'z');
}

TEST(headless_keys, a_shot_is_taken_when_the_game_next_asks_for_a_key) {
    const std::string shots = start_delivery("a<shot one><wait 2><shot two>b<shot three>");
    set_colour(10);
    set_pixel(0, 0);
    EXPECT_EQ(read_key(), 'a');
    EXPECT_FALSE(file_exists(shots + "/one.png")) << "taken before it was asked for";
    set_colour(20);
    set_pixel(0, 0);
    EXPECT_FALSE(key_waiting());  // takes "one", then the first poll of the wait
    EXPECT_TRUE(file_exists(shots + "/one.png"));
    set_colour(30);
    set_pixel(0, 0);
    EXPECT_FALSE(key_waiting());  // the wait's second poll
    EXPECT_FALSE(file_exists(shots + "/two.png"));
    set_colour(40);
    set_pixel(0, 0);
    EXPECT_TRUE(key_waiting());  // takes "two", then finds "b"
    set_colour(50);
    set_pixel(0, 0);
    EXPECT_EQ(read_key(), 'b');
    EXPECT_FALSE(file_exists(shots + "/three.png"));
    set_colour(60);
    set_pixel(0, 0);
    EXPECT_EQ(status_of_stop([] { read_key(); }), 3);
    EXPECT_EQ(read_png(shots + "/one.png").pixels.at(0), 20);
    EXPECT_EQ(read_png(shots + "/two.png").pixels.at(0), 40);
    EXPECT_EQ(read_png(shots + "/three.png").pixels.at(0), 60);
}

TEST(headless_keys, read_key_takes_the_shots_before_and_after_a_skipped_wait) {
    const std::string shots = start_delivery("<shot p><wait 9><shot q>k");
    EXPECT_EQ(read_key(), 'k');
    EXPECT_TRUE(file_exists(shots + "/p.png"));
    EXPECT_TRUE(file_exists(shots + "/q.png"));
}

TEST(headless_keys, a_shot_holds_the_screen_and_every_register) {
    const std::string shots = start_delivery("<shot all>");
    std::vector<uint8_t> registers(768);
    for (int i = 0; i < 768; ++i) {
        registers[i] = static_cast<uint8_t>((i * 37) % 64);
    }
    write_colour_registers(registers.data());
    fill_screen_pattern();
    EXPECT_FALSE(key_waiting());
    const png_picture shot = read_png(shots + "/all.png");
    expect_shot_format(shot, "all");
    EXPECT_EQ(shot.pixels, pattern_screen());
    ASSERT_EQ(shot.palette.size(), 768u);
    for (int i = 0; i < 768; ++i) {
        ASSERT_EQ(shot.palette[i], (registers[i] * 255 + 31) / 63) << "byte " << i;
    }
    // The scale's fixed points: 0, 1, 32 and 63.
    const int spot[][2] = {{0, 0}, {1, 4}, {32, 130}, {63, 255}};
    for (const auto& s : spot) {
        for (int i = 0; i < 768; ++i) {
            if (registers[i] == s[0]) {
                EXPECT_EQ(shot.palette[i], s[1]) << "intensity " << s[0];
                break;
            }
        }
    }
}

TEST(headless_keys, an_extended_key_answers_the_poll_with_its_first_byte) {
    start_delivery("<wait 1><right>");
    EXPECT_FALSE(key_waiting());
    EXPECT_TRUE(key_waiting());
    EXPECT_EQ(read_key(), 0);
    EXPECT_TRUE(key_waiting());
    EXPECT_EQ(read_key(), 77);
    EXPECT_FALSE(key_waiting());
}

TEST(headless_keys, the_poll_limit_stops_the_run_with_4) {
    start_delivery("<wait 100>", 3);
    EXPECT_FALSE(key_waiting());
    EXPECT_FALSE(key_waiting());
    EXPECT_FALSE(key_waiting());
    EXPECT_EQ(status_of_stop([] { key_waiting(); }), 4);
}
