// The window with a settings file (settings.conf beside the game's art in
// a scratch folder, HOME and XDG_CONFIG_HOME in scratch folders too, so
// that no test reads or writes the user's own): "arrow keys play" plays a
// game by the arrows alone, whose top ten equals the headless runner's
// for the same moves given as 4 6 2 5; a bad line is one line on standard
// error and the defaults; --settings tells the path and every value.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "process.h"
#include "test_support.h"
#include "x_session.h"

namespace {

const std::string zantik_binary = std::string(ZANTIK_BINARY_DIR) + "/zantik";
const std::string headless_binary = std::string(ZANTIK_BINARY_DIR) + "/zantik-headless";

constexpr size_t loads = 101;  // colour-register loads of one fade
constexpr int64_t start_time = 1000000;

// HOME and XDG_CONFIG_HOME of this test's own, for every program it starts.
void use_scratch_home() {
    const std::string home = make_scratch_folder();
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
}

std::string text_of(const std::string& path) {
    const std::vector<uint8_t> bytes = read_file(path);
    return std::string(bytes.begin(), bytes.end());
}

class window_settings : public ::testing::Test {
  protected:
    void SetUp() override {
        use_scratch_home();
        if (!window_session_started(x_, zantik_binary))
            return;
        folder_ = make_scratch_folder();
        copy_game_art(folder_);
    }

    bool start(const std::string& settings_text, const std::vector<std::string>& arguments = {}) {
        if (!settings_text.empty())
            write_file(folder_ + "/settings.conf", bytes_of(settings_text));
        return window_.start(zantik_binary, folder_, folder_ + "/output.txt",
                             folder_ + "/timing.log", arguments);
    }

    void send(const std::string& keys, size_t lines) {
        const size_t before = window_.log_count("key");
        ASSERT_TRUE(window_.key(keys)) << keys;
        ASSERT_TRUE(window_.wait_for_keys(before + lines))
            << keys << ": " << window_.log_count("key") - before << " of " << lines;
    }

    x_session x_;
    zantik_window window_;
    std::string folder_;
};

TEST_F(window_settings, arrow_keys_play_ranks_a_game_as_the_digits_do_and_the_name_is_typed) {
    ASSERT_TRUE(start("arrow_keys_play = yes\n", {"--start-time", std::to_string(start_time)}))
        << window_.problem;
    ASSERT_TRUE(window_.wait_for_loads(loads));
    send("space", 1);
    ASSERT_TRUE(wait_until([&] { return window_.log_count("read") >= 1; }));
    // The second page's SPACE and every move of the game at once, before the game screen
    // fades in: each stone then takes its keys at its first polls, before
    // it falls a row, as the headless runner's stones take the script's.
    // Fifteen moves fill the queue and stack the stones to the top; what
    // the game over leaves is read by the SPACE wait of its picture.
    const std::string moves =
        "Left Down Left Right Down Up Down Down Down Down Down Down Down "
        "Down Down";
    send("space " + moves, 16);
    ASSERT_LT(window_.log_count("load"), 3 * loads)
        << "the moves reached the queue only after the game screen was up";
    // The game over's picture, the congratulations: a, an arrow (the PC's
    // 0 75, which the name entry passes over), b; Enter; End.
    ASSERT_TRUE(window_.wait_for_loads(3 * loads));
    ASSERT_TRUE(wait_until([&] { return window_.log_count("read") >= 2 + 15; }));
    send("space", 1);
    ASSERT_TRUE(window_.wait_for_loads(5 * loads));
    for (const char* key : {"a", "Left", "b", "Return"})
        send(key, 1);
    ASSERT_TRUE(window_.wait_for_loads(7 * loads));  // the top ten
    send("e", 1);
    ASSERT_EQ(window_.wait_for_exit(), 0) << window_.output();
    EXPECT_EQ(window_.output(), "");

    const std::vector<std::string> keys = window_.key_bytes();
    ASSERT_GE(keys.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(keys.begin() + 2, keys.begin() + 5),
              (std::vector<std::string>{"52", "50", "52"}))
        << "the arrows gave the bytes of 4 and 2 in play";

    const std::string headless_dir = make_scratch_folder();
    copy_game_art(headless_dir);
    write_file(headless_dir + "/keys",
               bytes_of("<space><space>424625222222222<space>a<left>b<enter>e"));
    process_options options;
    options.error_file = headless_dir + "/stderr";
    ASSERT_EQ(run_process({headless_binary, "--dir", headless_dir, "--keys", headless_dir + "/keys",
                           "--start-time", std::to_string(start_time)},
                          options),
              0)
        << text_of(headless_dir + "/stderr");
    for (const char* name : {"topnames.top", "topscore.top"}) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> saved = read_file(folder_ + "/" + name);
        ASSERT_FALSE(saved.empty());
        EXPECT_EQ(saved, read_file(headless_dir + "/" + name));
    }
    EXPECT_EQ(text_of(folder_ + "/topnames.top").substr(0, 4), "ab\r\n");
}

TEST_F(window_settings, a_bad_line_is_one_line_on_standard_error_and_the_game_starts) {
    // The default kept, and the arrows as the PC's keyboard gives them.
    ASSERT_TRUE(start("arrow_keys_play = maybe\n")) << window_.problem;
    ASSERT_TRUE(window_.wait_for_loads(loads));
    send("Left", 1);
    send("space", 1);
    send("space", 1);
    ASSERT_TRUE(window_.wait_for_loads(3 * loads));
    send("X", 1);
    ASSERT_EQ(window_.wait_for_exit(), 0) << window_.output();
    EXPECT_EQ(window_.output(), "zantik: " + folder_ +
                                    "/settings.conf:1: arrow_keys_play = maybe: not yes or no; "
                                    "kept no\n");
    const std::vector<std::string> keys = window_.key_bytes();
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[0], "0 75");
    // The window remembers itself in the file; the player's line stays.
    EXPECT_EQ(text_of(folder_ + "/settings.conf").substr(0, 24), "arrow_keys_play = maybe\n");
}

// The bell as SDL's disk driver writes it (48 kHz mono 16-bit samples,
// as the window asks): BEEP on and five blocks along the floor ring it
// twice; at the volume 50 the square wave swings to half the 6000 of the
// bell as it always was, at 0 no sound device is opened at all.
TEST_F(window_settings, the_bell_sounds_at_the_volume_set) {
    for (const int volume : {50, 0}) {
        SCOPED_TRACE(volume);
        const std::string audio = folder_ + "/audio-" + std::to_string(volume) + ".raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", audio.c_str(), 1);
        write_file(folder_ + "/settings.conf",
                   bytes_of("bell_volume = " + std::to_string(volume) + "\n"));
        zantik_window window;
        ASSERT_TRUE(window.start(zantik_binary, folder_, folder_ + "/output.txt",
                                 folder_ + "/timing.log",
                                 {"--start-time", std::to_string(five_block_start_time())}))
            << window.problem;
        auto send = [&](const std::string& keys, size_t lines) {
            const size_t before = window.log_count("key");
            ASSERT_TRUE(window.key(keys)) << keys;
            ASSERT_TRUE(window.wait_for_keys(before + lines)) << keys;
        };
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        ASSERT_TRUE(window.wait_for_loads(loads));
        send("space", 1);
        send("space", 1);
        ASSERT_TRUE(window.wait_for_loads(3 * loads));
        // As in the window's replay test: a pause in the middle, so that
        // the second half is sent once the game has read the first.
        send("b 4 4 4 4 2 4 4 2 p", 10);
        ASSERT_TRUE(wait_until([&] { return window.log_count("read") >= 12; }));
        send("p 2 6 6 2 6 6 6 6 2 5", 11);
        ASSERT_TRUE(wait_until([&] { return window.log_count("read") >= 23; }));
        // Two beeps of a third of a second, each sample 2 bytes.
        const size_t two_beeps = 2 * 2 * 48000 / 3;
        auto sounding = [&] {
            const std::vector<uint8_t> bytes = read_file(audio);
            size_t loud = 0;
            int peak = 0;
            for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
                const int sample = static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8));
                loud += sample != 0 ? 2 : 0;
                peak = std::max(peak, std::abs(sample));
            }
            return std::make_pair(loud, peak);
        };
        if (volume > 0) {
            ASSERT_TRUE(wait_until([&] { return sounding().first >= two_beeps - 2 * 480; }))
                << sounding().first << " bytes of sound";
        }
        send("X", 1);
        ASSERT_EQ(window.wait_for_exit(), 0) << window.output();
        if (volume > 0) {
            EXPECT_EQ(sounding().second, 3000);
        } else {
            EXPECT_FALSE(file_exists(audio)) << "a sound device was opened";
            EXPECT_EQ(sounding().second, 0);
        }
    }
}

struct geometry {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const geometry& o) const {
        return x == o.x && y == o.y && w == o.w && h == o.h;
    }
};

std::ostream& operator<<(std::ostream& out, const geometry& g) {
    return out << g.w << "x" << g.h << "+" << g.x << "+" << g.y;
}

geometry geometry_of(const std::string& window) {
    const std::string out = output_of(x_tool + "xdotool getwindowgeometry --shell " + window);
    geometry g;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string name = line.substr(0, equals);
        const int value = std::atoi(line.c_str() + equals + 1);
        if (name == "X")
            g.x = value;
        if (name == "Y")
            g.y = value;
        if (name == "WIDTH")
            g.w = value;
        if (name == "HEIGHT")
            g.h = value;
    }
    return g;
}

// The window where it was opened: closed as it is, it makes no file.
TEST_F(window_settings, a_window_left_as_it_opened_makes_no_settings_file) {
    ASSERT_TRUE(start("")) << window_.problem;
    ASSERT_TRUE(window_.wait_for_loads(loads));
    ASSERT_TRUE(window_.close_as_the_desktop_does());
    ASSERT_EQ(window_.wait_for_exit(), 0) << window_.output();
    EXPECT_FALSE(file_exists(folder_ + "/settings.conf")) << text_of(folder_ + "/settings.conf");
}

// Resized, moved and closed, the window opens there again; closed in
// fullscreen, it opens fullscreen and goes back to that size.
TEST_F(window_settings, the_window_reopens_where_it_was_closed) {
    ASSERT_TRUE(start("# mine\n")) << window_.problem;
    ASSERT_TRUE(window_.wait_for_loads(loads));
    const std::string first_window = window_.window;
    ASSERT_EQ(run_command(x_tool + "xdotool windowsize " + first_window + " 800 600"), 0);
    ASSERT_EQ(run_command(x_tool + "xdotool windowmove " + first_window + " 150 100"), 0);
    geometry closed;
    ASSERT_TRUE(wait_until([&] {
        closed = geometry_of(first_window);
        return closed.w == 800 && closed.h == 600 && closed.x >= 150 && closed.y >= 100;
    })) << closed;
    // The window has seen its new place once the settings it would write
    // name it: closing writes what the window last heard from the desktop.
    ASSERT_TRUE(window_.close_as_the_desktop_does());
    ASSERT_EQ(window_.wait_for_exit(), 0) << window_.output();
    const std::string written = text_of(folder_ + "/settings.conf");
    EXPECT_EQ(written.compare(0, 7, "# mine\n"), 0) << written;
    EXPECT_NE(written.find("\nwindow.size = 800 600\n"), std::string::npos) << written;

    zantik_window again;
    ASSERT_TRUE(
        again.start(zantik_binary, folder_, folder_ + "/output2.txt", folder_ + "/timing2.log"))
        << again.problem;
    geometry reopened;
    EXPECT_TRUE(wait_until([&] {
        reopened = geometry_of(again.window);
        return reopened == closed;
    })) << reopened
        << " after " << closed;
    ASSERT_TRUE(again.wait_for_loads(loads));
    ASSERT_TRUE(again.key("F11"));
    EXPECT_TRUE(wait_until([&] {
        reopened = geometry_of(again.window);
        return reopened.w == 1280 && reopened.h == 1024;
    })) << reopened;
    ASSERT_TRUE(again.close_as_the_desktop_does());
    ASSERT_EQ(again.wait_for_exit(), 0) << again.output();
    EXPECT_NE(text_of(folder_ + "/settings.conf").find("\nwindow.fullscreen = yes\n"),
              std::string::npos);

    zantik_window third;
    ASSERT_TRUE(
        third.start(zantik_binary, folder_, folder_ + "/output3.txt", folder_ + "/timing3.log"))
        << third.problem;
    EXPECT_TRUE(wait_until([&] {
        reopened = geometry_of(third.window);
        return reopened.w == 1280 && reopened.h == 1024;
    })) << "not fullscreen: "
        << reopened;
    ASSERT_TRUE(third.wait_for_loads(loads));
    ASSERT_TRUE(third.key("F11"));
    EXPECT_TRUE(wait_until([&] {
        reopened = geometry_of(third.window);
        return reopened.w == 800 && reopened.h == 600;
    })) << reopened;
    ASSERT_TRUE(third.close_as_the_desktop_does());
    ASSERT_EQ(third.wait_for_exit(), 0) << third.output();
}

// A place and size from screens that are no longer there: the window
// opens inside the screen there is.
TEST_F(window_settings, a_window_remembered_off_the_screen_opens_inside_it) {
    ASSERT_TRUE(start("window.size = 3000 2000\nwindow.place = 4000 3000\n")) << window_.problem;
    geometry opened;
    EXPECT_TRUE(wait_until([&] {
        opened = geometry_of(window_.window);
        return opened.w > 0 && opened.x >= 0 && opened.y >= 0 && opened.x + opened.w <= 1280 &&
               opened.y + opened.h <= 1024;
    })) << opened;
    ASSERT_TRUE(window_.wait_for_loads(loads));
    ASSERT_TRUE(window_.close_as_the_desktop_does());
    ASSERT_EQ(window_.wait_for_exit(), 0) << window_.output();
}

// Neither needs a desktop: --settings reads the file of the config folder
// when the game has no folder of its own (a copy of the program away from
// the build's game folder, as an installed one is).
TEST(window_settings_listing, tells_the_path_and_every_value_and_write_makes_the_file) {
    use_scratch_home();
    const std::string here = make_scratch_folder();
    const std::string program = here + "/zantik";
    write_file(program, read_file(zantik_binary));
    ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
    const std::string config = std::string(getenv("XDG_CONFIG_HOME")) + "/zantik";
    process_options options;
    options.folder = here;
    options.output_file = here + "/out";
    options.error_file = here + "/err";
    ASSERT_EQ(run_process({program, "--settings"}, options), 0);
    const std::string listed = text_of(here + "/out");
    EXPECT_EQ(listed.substr(0, listed.find('\n')), "# " + config + "/settings.conf");
    EXPECT_NE(listed.find("\nbell_volume = 100\n"), std::string::npos) << listed;
    EXPECT_NE(listed.find("\nkeys.left =\n"), std::string::npos) << listed;
    EXPECT_EQ(text_of(here + "/err"), "");
    EXPECT_FALSE(file_exists(config + "/settings.conf")) << "--settings wrote the file";

    ASSERT_EQ(run_process({program, "--settings", "write"}, options), 0);
    EXPECT_EQ(text_of(here + "/out"), config + "/settings.conf\n");
    const std::string written = text_of(config + "/settings.conf");
    EXPECT_NE(written.find("\n# The bell's volume"), std::string::npos) << written;

    write_file(config + "/settings.conf",
               bytes_of("bell_volume = 30\nbell_volume = 40\nsome.later.setting = 1\n"));
    ASSERT_EQ(run_process({program, "--settings"}, options), 0);
    EXPECT_NE(text_of(here + "/out").find("\nbell_volume = 30\n"), std::string::npos);
    EXPECT_EQ(text_of(here + "/err"),
              "zantik: " + config +
                  "/settings.conf:2: bell_volume is set on line 1 already; "
                  "kept 30\n"
                  "zantik: " +
                  config +
                  "/settings.conf:3: no setting is called \"some.later.setting\"; the "
                  "line is kept as it is\n");
}

}  // namespace
