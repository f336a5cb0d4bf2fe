// Tests of the palette fades and the black palette: every register load of a
// fade is watched, the palette file is read at every fade, missing or short
// files, and the number of fades over a whole run.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "display/platform/machine.h"
#include "display/platform/standard_palette.h"
#include "display/screens/pictures.h"
#include "display/services.h"
#include "test_support.h"

namespace {

using block = std::array<uint8_t, 768>;

// Every register load, as the registers stood right after it.
struct load_recorder {
    // A load's position here is its step in the fade, so loads[0] is the first load since watch()
    // or the last clear().
    std::vector<block> loads;
    void watch() {
        loads.clear();
        // The callback keeps a pointer to this recorder, so the recorder must stay in place and
        // alive until the observer is replaced or set to nullptr. It copies the registers at every
        // load because the next load overwrites them.
        set_register_load_observer([this] {
            block registers{};
            copy_registers(registers.data());
            loads.push_back(registers);
        });
    }
};

block current_registers() {
    block registers{};
    copy_registers(registers.data());
    return registers;
}

// Intensities that differ from byte to byte; byte 0 is 63 and byte 1 is 1
// so the rounding of both ends of the range shows.
block sample_intensities(int shift) {
    block values{};
    for (int i = 0; i < 768; ++i) {
        // The factor 37 is odd, so any 64 neighbouring results take each value from 0 to 63 once
        // and no result leaves that range. A different shift modulo 64 changes every byte except
        // the two fixed below.
        values[i] = static_cast<uint8_t>((i * 37 + 11 + shift) % 64);
    }
    values[0] = 63;
    values[1] = 1;
    return values;
}

// A palette file: one little-endian word per intensity, with the given
// high byte.
std::vector<uint8_t> palette_bytes(const block& values, int high) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 768; ++i) {
        bytes.push_back(values[i]);
        // A negative high gives each word its own high byte, 7 for word 0 and 98 for word 1;
        // otherwise all words share the given one.
        bytes.push_back(static_cast<uint8_t>(high >= 0 ? high : (i * 91 + 7) % 256));
    }
    return bytes;
}

// The model for one fade step. The product is computed as int, at most 63 * 100 = 6300, and the
// division drops the fraction: 63 at 50 percent gives 3150 / 100 = 31.
block scaled(const block& values, int percent) {
    block out{};
    for (int i = 0; i < 768; ++i) {
        out[i] = static_cast<uint8_t>(values[i] * percent / 100);
    }
    return out;
}

const block all_zero{};

class fades : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = start_scratch_machine();
        recorder.watch();
    }
    // The observer points into this fixture's recorder, so it has to go before the fixture is
    // destroyed.
    void TearDown() override { set_register_load_observer(nullptr); }
    void write_palette(const std::vector<uint8_t>& bytes) {
        write_file(folder + "/pxqstnd.pal", bytes);
    }
    std::string folder;
    load_recorder recorder;
};

}  // namespace

TEST_F(fades, a_fade_in_loads_101_blocks_from_black_to_the_files_intensities) {
    const block values = sample_intensities(0);
    write_palette(palette_bytes(values, -1));
    // Only the difference is compared, so the count need not start at zero here.
    const int64_t before = headless_counters().register_loads;
    fade_palette("pxqstnd.pal", +1);
    EXPECT_EQ(headless_counters().register_loads - before, 101);
    ASSERT_EQ(recorder.loads.size(), 101u);
    EXPECT_EQ(recorder.loads[0], all_zero);
    EXPECT_EQ(recorder.loads[100], values);
    // Both 0 and 100 percent are steps of their own, which is why there are 101 loads and not 100.
    for (int p = 0; p <= 100; ++p) {
        EXPECT_EQ(recorder.loads[p], scaled(values, p)) << "step " << p;
    }
}

TEST_F(fades, intensities_are_scaled_and_rounded_down) {
    write_palette(palette_bytes(sample_intensities(0), -1));
    fade_palette("pxqstnd.pal", +1);
    ASSERT_EQ(recorder.loads.size(), 101u);
    struct step {
        int percent, of_63, of_1;
    };
    // An intensity of 63 first shows at 2 percent, as 126 / 100 = 1, while an intensity of 1 stays
    // 0 up to 99 percent and appears only at the last step.
    const step steps[] = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {50, 31, 0}, {99, 62, 0}, {100, 63, 1}};
    for (const auto& s : steps) {
        EXPECT_EQ(recorder.loads[s.percent][0], s.of_63) << s.percent << " %";
        EXPECT_EQ(recorder.loads[s.percent][1], s.of_1) << s.percent << " %";
    }
}

TEST_F(fades, a_fade_out_runs_from_the_files_intensities_down_to_black) {
    const block values = sample_intensities(5);
    write_palette(palette_bytes(values, -1));
    fade_palette("pxqstnd.pal", -1);
    ASSERT_EQ(recorder.loads.size(), 101u);
    EXPECT_EQ(recorder.loads[0], values);
    EXPECT_EQ(recorder.loads[100], all_zero);
    for (int k = 0; k <= 100; ++k) {
        // Load k stands at 100 - k percent, so load 1 is the 99 percent step.
        EXPECT_EQ(recorder.loads[k], scaled(values, 100 - k)) << "step " << k;
    }
    EXPECT_EQ(current_registers(), all_zero);
}

TEST_F(fades, the_high_bytes_of_the_words_are_ignored) {
    const block values = sample_intensities(9);
    for (int high : {0, 1, 0x40, 0xFF, -1}) {
        SCOPED_TRACE("high byte " + std::to_string(high));
        write_palette(palette_bytes(values, high));
        fade_palette("pxqstnd.pal", +1);
        EXPECT_EQ(current_registers(), values);
    }
}

TEST_F(fades, the_palette_file_is_read_again_at_every_fade) {
    const block first = sample_intensities(0);
    const block second = sample_intensities(30);
    // With equal palettes the checks below would pass even if the file were read only once.
    ASSERT_NE(first, second);
    write_palette(palette_bytes(first, 0));
    fade_palette("pxqstnd.pal", +1);
    EXPECT_EQ(current_registers(), first);

    // The file changes between a fade in and the fade out after it. The fade out must therefore
    // start from the new intensities, although the registers still hold the old ones.
    write_palette(palette_bytes(second, 0));
    recorder.loads.clear();
    fade_palette("pxqstnd.pal", -1);
    ASSERT_EQ(recorder.loads.size(), 101u);
    EXPECT_EQ(recorder.loads[0], second);
    fade_palette("pxqstnd.pal", +1);
    EXPECT_EQ(current_registers(), second);
}

TEST_F(fades, a_short_file_leaves_the_missing_intensities_at_zero) {
    const block values = sample_intensities(3);
    const std::vector<uint8_t> whole = palette_bytes(values, 0x11);
    // Whole words only: 0 words, 50 words, all but the last word.
    for (int words : {0, 50, 767}) {
        SCOPED_TRACE(std::to_string(words) + " words");
        // With 0 words the file exists but is empty. That must end in black, unlike a missing
        // file, which brings the standard colours. With 767 words only the last intensity is cut
        // off; it is 41 in the sample, so a wrong value there shows.
        write_palette(std::vector<uint8_t>(whole.begin(), whole.begin() + 2 * words));
        fade_palette("pxqstnd.pal", +1);
        block expected{};
        for (int i = 0; i < words; ++i) {
            expected[i] = values[i];
        }
        EXPECT_EQ(current_registers(), expected);
    }
}

TEST_F(fades, bytes_behind_the_first_1536_are_never_used) {
    const block values = sample_intensities(1);
    std::vector<uint8_t> bytes = palette_bytes(values, 0);
    for (int i = 0; i < 1536; ++i) {
        // Read as words, these bytes would begin with intensity 0 where the real palette has 63,
        // so taking the wrong half shows at once.
        bytes.push_back(static_cast<uint8_t>(i % 64));  // a second, different palette
    }
    write_palette(bytes);
    fade_palette("pxqstnd.pal", +1);
    EXPECT_EQ(current_registers(), values);
}

TEST_F(fades, without_a_palette_file_the_standard_colours_are_faded) {
    block standard{};
    standard_palette(standard.data());
    // If the standard palette were black, the comparisons below could not tell it from an empty
    // one.
    ASSERT_NE(standard, all_zero);
    fade_palette("pxqstnd.pal", +1);
    ASSERT_EQ(recorder.loads.size(), 101u);
    EXPECT_EQ(recorder.loads[0], all_zero);
    EXPECT_EQ(recorder.loads[50], scaled(standard, 50));
    EXPECT_EQ(recorder.loads[100], standard);
    fade_palette("pxqstnd.pal", -1);
    // The recorder is not cleared between the two fades, so the second one starts at index 101.
    EXPECT_EQ(recorder.loads[101], standard);
    EXPECT_EQ(current_registers(), all_zero);
}

TEST_F(fades, the_black_palette_sets_every_register_and_keeps_the_screen) {
    write_palette(palette_bytes(sample_intensities(2), 0));
    fade_palette("pxqstnd.pal", +1);
    // Makes sure there is something for set_palette_black() to clear.
    ASSERT_NE(current_registers(), all_zero);
    set_colour(77);
    // Gives the screen some content, so that wiping the pixels along with the registers would be
    // noticed.
    draw_rectangle(filled, 10, 10, 100, 50);
    const std::vector<uint8_t> screen = screen_pixels();
    set_palette_black();
    EXPECT_EQ(current_registers(), all_zero);
    EXPECT_EQ(screen_pixels(), screen);
}

TEST_F(fades, a_fade_changes_no_pixel) {
    set_colour(5);
    draw_rectangle(filled, 0, 0, 319, 99);
    const std::vector<uint8_t> screen = screen_pixels();
    write_palette(palette_bytes(sample_intensities(2), 0));
    fade_palette("pxqstnd.pal", +1);
    fade_palette("pxqstnd.pal", -1);
    EXPECT_EQ(screen_pixels(), screen);
}

// A whole run: every full screen is faded in and out once.
TEST(fade_count, each_screen_of_a_run_is_faded_in_and_out) {
    struct run_case {
        const char* what;
        const char* script;
        int fades;
    };
    // The counts cover the whole run. The restart case has intro in and out, game in and out, top
    // ten in and out, then game in and out: 8 fades, or 808 loads.
    const run_case cases[] = {
        // intro in and out, game in, End out
        {"X during play", "<space><space>X", 4},
        // ... game over out, top ten in, End out
        {"game over without a place", "<space><space>t<space>e", 6},
        // ... congratulations in and out
        {"game over with a place", "<space><space>2t<space>Ann<enter>e", 8},
        // a restart: top ten out, game in (no intro), End out
        {"restart, then X", "<space><space>t<space>rX", 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        headless_options options;
        options.script = script_of(c.script);
        EXPECT_EQ(run_headless_game(options), 0);
        // The count is compared as it stands, so each run has to begin at zero; otherwise the
        // second case would include the 404 loads of the first.
        EXPECT_EQ(headless_counters().register_loads, 101 * c.fades);
    }
}

namespace {

// The whole run through the command-line runner, to see its standard error.
std::string run_and_read_stderr(const std::string& folder, const std::string& script) {
    const std::string keys = folder + "/keys.txt";
    const std::string errors = folder + "/stderr.txt";
    // The script is stored in its <space> notation, without the script_of() step that the
    // in-process runs use.
    write_file(keys, std::vector<uint8_t>(script.begin(), script.end()));
    process_options options;
    options.error_file = errors;
    const int status = run_process(
        {ZANTIK_BINARY_DIR "/zantik-headless" ZANTIK_EXE, "--dir", folder, "--keys", keys},
        options);
    // The ASSERT macros need a function returning void, so a bad status is recorded here and the
    // error text is still returned.
    EXPECT_EQ(status, 0);
    const std::vector<uint8_t> bytes = read_file(errors);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

TEST(missing_palette, a_run_without_the_palette_file_says_so_once) {
    const std::string folder = make_scratch_folder();
    // Six fades, each without the file.
    const std::string text = run_and_read_stderr(folder, "<space><space>t<space>e");
    int lines = 0;
    for (char c : text) {
        // Counts line ends, so a message without a newline would count as 0 lines and a repeated
        // one as 2 or more. The run is a process of its own, so fades in other tests cannot have
        // used up the message.
        lines += c == '\n';
    }
    EXPECT_EQ(lines, 1) << text;
    EXPECT_NE(text.find("pxqstnd.pal"), std::string::npos) << text;
}

TEST(missing_palette, a_run_with_the_palette_file_writes_nothing_to_stderr) {
    const std::string folder = make_scratch_folder();
    write_file(folder + "/pxqstnd.pal", palette_bytes(sample_intensities(0), 0));
    // Any output on standard error fails this, not just a message about the palette.
    EXPECT_EQ(run_and_read_stderr(folder, "<space><space>t<space>e"), "");
}
