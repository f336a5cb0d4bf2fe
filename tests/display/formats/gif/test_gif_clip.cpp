// zantik-headless --gif: a replayed run as an animated GIF. Read back with
// giflib, the frame shown at each 20 ms moment of the run's own time (its
// frames drawn one over the other, each for its delay) is the screen the
// replay had at that moment, index for index, with its colours: the
// moments come from a second replay that looks at the screen at each one
// itself.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "clip_check.h"
#include "display/formats/gif/gif_write.h"
#include "display/formats/png/png_write.h"
#include "display/formats/replay_format.h"
#include "display/platform/machine.h"
#include "test_support.h"

namespace {

// A run with the intro's fades, a game of moves and drops, its end and the
// game-over picture's fade, recorded headless.
replay_recording recorded_run(const std::string& folder) {
    headless_options options;
    options.dir = folder;
    options.script = script_of(
        "  <wait 3000>4444<wait 2000>2222<wait 500>66<wait 4000>5"
        "<wait 9000>2<wait 20000>44<wait 8000>t");
    options.record_path = folder + "/run.zrp";
    EXPECT_EQ(run_headless_game(options), 3);
    const std::vector<uint8_t> bytes = read_file(folder + "/run.zrp");
    replay_recording recording;
    std::string problem;
    EXPECT_EQ(decode_recording(bytes.data(), bytes.size(), recording, problem),
              replay_reading::complete)
        << problem;
    return recording;
}

}  // namespace

TEST(gif_clip, every_moment_of_a_replay_is_shown_as_the_replay_had_it) {
    const std::string folder = make_scratch_folder();
    copy_game_art(folder);
    const replay_recording recording = recorded_run(folder);
    struct part {
        const char* name;
        int64_t from_ns, to_ns;
    };
    for (const part& p : {part{"the whole run", 0, INT64_MAX},
                          part{"0.3 s to 1.1 s", 300'000'000, 1'100'000'000}}) {
        const moments seen = screens_at_moments(folder, recording, p.from_ns, p.to_ns);
        ASSERT_EQ(run_headless(
                      replay_options(folder, recording, folder + "/clip.gif", p.from_ns, p.to_ns)),
                  3)
            << p.name;
        const std::vector<shown_frame> shown = read_clip(folder + "/clip.gif", p.from_ns);
        expect_clip_shows(shown, seen, p.from_ns, p.name);
        // The fades are there, each step with colours of its own.
        if (p.from_ns == 0) {
            EXPECT_GT(shown.size(), 40u);
            EXPECT_GT(seen.end_ns, 1'000'000'000) << "a run of more than a second";
        }
    }
}

// The command line's --from and --to give the clip of those seconds, the
// same bytes as asked for in the program; a clip that begins after the
// run's end is refused with status 1 and one line.
TEST(gif_clip, the_runner_writes_the_part_asked_for) {
    const std::string folder = make_scratch_folder();
    copy_game_art(folder);
    const replay_recording recording = recorded_run(folder);
    ASSERT_EQ(run_headless(replay_options(folder, recording, folder + "/inside.gif", 300'000'000,
                                          1'100'000'000)),
              3);
    const std::string runner = std::string(ZANTIK_BINARY_DIR) + "/zantik-headless" ZANTIK_EXE;
    EXPECT_EQ(run_process({runner, "--dir", folder, "--replay", folder + "/run.zrp", "--gif",
                           folder + "/outside.gif", "--from", "0.3", "--to", "1.1"}),
              3);
    EXPECT_EQ(read_file(folder + "/outside.gif"), read_file(folder + "/inside.gif"));

    process_options quiet;
    quiet.error_file = folder + "/error.txt";
    EXPECT_EQ(run_process({runner, "--dir", folder, "--replay", folder + "/run.zrp", "--gif",
                           folder + "/late.gif", "--from", "1000"},
                          quiet),
              1);
    EXPECT_FALSE(file_exists(folder + "/late.gif"));
    const std::vector<std::string> lines = lines_of(folder + "/error.txt");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("before the clip"), std::string::npos) << lines[0];
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--from", "1"},
                                                {"--gif", "x.gif", "--from", "2", "--to", "1"},
                                                {"--gif", "x.gif", "--to", "1e3"}}) {
        std::vector<std::string> args = {runner, "--dir", folder};
        args.insert(args.end(), bad.begin(), bad.end());
        EXPECT_EQ(run_process(args, quiet), 2) << bad[0] << " " << bad[1];
    }
}
