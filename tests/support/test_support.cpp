/*
 * Makes temporary folders and test files, drives the headless machine, and checks its 320 x 200
 * screen or saved shots pixel by pixel. Each new folder is noted with a listener, which deletes or
 * keeps it once the outcome is known. The comparison helpers return an empty string for a match
 * and a description of the first difference otherwise. cell_mismatch and fill_screen_pattern work
 * on the machine's live screen, the other pixel helpers on vectors of indices. The shot readers go
 * through read_png and answer with an empty vector when the file does not fit.
 */
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <utility>

#include "display/backend.h"
#include "display/formats/png/png_read.h"
#include "display/platform/font.h"
#include "display/platform/machine.h"

namespace fs = std::filesystem;

namespace {

// The scratch folders of each test, removed when it has passed or was
// skipped, kept and named when it failed; those made outside every test
// (a suite's set-up) likewise at the end of the program.
struct scratch_keeper : ::testing::EmptyTestEventListener {
    std::vector<std::string> of_test;
    std::vector<std::string> of_program;

    // Both lists end here. The list is emptied either way, so the next test neither names nor
    // deletes folders of an earlier one.
    static void settle(std::vector<std::string>& folders, bool failed, const std::string& whose) {
        if (failed && !folders.empty()) {
            std::string names;
            for (const std::string& folder : folders)
                names += "\n  " + folder;
            std::printf("The scratch folders of %s, kept:%s\n", whose.c_str(), names.c_str());
            std::fflush(stdout);
        } else {
            for (const std::string& folder : folders) {
                // With an error code remove_all does not throw for a file system error, so a
                // folder that cannot be deleted is left behind without disturbing the run.
                std::error_code ignored;
                fs::remove_all(folder, ignored);
            }
        }
        folders.clear();
    }
    void OnTestEnd(const ::testing::TestInfo& test) override {
        settle(of_test, test.result()->Failed(),
               std::string(test.test_suite_name()) + "." + test.name());
    }
    // Failed() covers the whole run here: one failed test anywhere keeps every folder made outside
    // the tests.
    void OnTestProgramEnd(const ::testing::UnitTest& unit) override {
        settle(of_program, unit.Failed(), "the test program");
    }
};

// Where a new scratch folder is noted: the keeper, made with the first
// folder, belongs to the tests' listeners.
void note_scratch_folder(const std::string& folder) {
    // Built on the first call only. A listener appended while a test runs still hears that test's
    // end, so the first folder is settled too.
    static scratch_keeper* const keeper = [] {
        // Append hands the object over to GoogleTest, which deletes it; nothing here may do so.
        auto* made = new scratch_keeper;
        ::testing::UnitTest::GetInstance()->listeners().Append(made);
        return made;
    }();
    // During a suite's set-up there is no current test, so such a folder outlives the single tests
    // that share it.
    const bool in_test = ::testing::UnitTest::GetInstance()->current_test_info() != nullptr;
    (in_test ? keeper->of_test : keeper->of_program).push_back(folder);
}

}  // namespace

std::string make_scratch_folder() {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    static std::random_device random;
    const fs::path base = fs::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = "zantik-test-";
        for (int i = 0; i < 8; ++i) {
            // The size of letters counts the closing zero byte, hence 37 - 1 = 36 characters to
            // choose from.
            name += letters[random() % (sizeof letters - 1)];
        }
        std::error_code error;
        // Creating the folder is also the test that its name is free, so two test programs running
        // at once cannot get the same one. An existing name and an error both give false and lead
        // to another name.
        if (fs::create_directory(base / name, error)) {
            // Forward slashes on every system, as the tests join names.
            const std::string folder = (base / name).generic_string();
            note_scratch_folder(folder);
            return folder;
        }
    }
    // This failure is not fatal: the caller goes on with an empty path.
    ADD_FAILURE() << "cannot make a scratch folder";
    return "";
}

bool (*program_under_test_ended)() = nullptr;

// Only a fatal failure ends a wait; after a failed EXPECT the waiting goes on. The hook may be
// unset, so it is tested before it is called.
bool wait_is_over() {
    return ::testing::Test::HasFatalFailure() ||
           (program_under_test_ended != nullptr && program_under_test_ended());
}

// Stream buffer iterators take every byte, white space included. A file that cannot be opened
// gives the same empty vector as an empty one.
std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> lines_of(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    // A line feed at the very end adds no empty line: "a\nb" and "a\nb\n" both give two lines.
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

bool file_exists(const std::string& path) {
    return fs::exists(path);
}

void use_utc_as_local_time() {
#ifdef _WIN32
    _putenv_s("TZ", "UTC");
    // The C library takes up the changed TZ here; setting the variable alone need not affect a
    // zone it has already read.
    _tzset();
#else
    setenv("TZ", "UTC", 1);
    tzset();
#endif
}

void copy_game_art(const std::string& folder) {
    for (const auto& entry : fs::directory_iterator(ZANTIK_GAME_DIR)) {
        const auto ext = entry.path().extension();
        if (ext == ".pic" || ext == ".pal") {
            fs::copy_file(entry.path(), fs::path(folder) / entry.path().filename(),
                          fs::copy_options::overwrite_existing);
        }
    }
}

key_script script_of(const std::string& text) {
    key_script script;
    std::string error;
    // EXPECT lets the test continue, with the script as the parser left it.
    EXPECT_TRUE(parse_key_script(text, script, error)) << error;
    return script;
}

std::string start_scratch_machine(const std::string& script, int ticks) {
    headless_options options;
    options.dir = make_scratch_folder();
    options.script = script_of(script);
    options.ticks = ticks;
    start_headless(options);
    return options.dir;
}

// The options are a copy, so the caller's dir stays ".". Any other dir is used as it is, without
// art being copied into it.
int run_headless_game(headless_options options) {
    if (options.dir == ".") {
        options.dir = make_scratch_folder();
        copy_game_art(options.dir);
    }
    return run_headless(options);
}

std::vector<uint8_t> screen_pixels() {
    std::vector<uint8_t> pixels(320 * 200);
    copy_screen(pixels.data());
    return pixels;
}

std::vector<uint8_t> read_shot_pixels(const std::string& path) {
    png_picture picture = read_png(path);
    // A failed read leaves the size at 0 x 0, and a picture that is not 8-bit indexed has no
    // pixels, so this one condition catches both.
    if (picture.width != 320 || picture.height != 200 || picture.pixels.size() != 320u * 200u) {
        return {};
    }
    return std::move(picture.pixels);
}

// Rows and columns count from 1: row 2, column 3 covers x 16..23 and y 8..15. The highest bit of a
// glyph byte is its leftmost pixel.
std::string cell_mismatch(int row, int column, unsigned char c, int colour) {
    const uint8_t* rows = glyph_rows(c);
    for (int j = 0; j < 8; ++j) {
        for (int i = 0; i < 8; ++i) {
            const int x = 8 * (column - 1) + i;
            const int y = 8 * (row - 1) + j;
            const int wanted = (rows[j] & (0x80 >> i)) != 0 ? colour : 0;
            const int found = machine().screen[y * 320 + x].load();
            if (found != wanted) {
                return "cell (" + std::to_string(row) + ", " + std::to_string(column) +
                       ") pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                       std::to_string(found) + ", not " + std::to_string(wanted);
            }
        }
    }
    return "";
}

void fill_screen_pattern() {
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            machine().screen[y * 320 + x].store(pattern_pixel(x, y));
        }
    }
}

// Uses the same formula as fill_screen_pattern, so a copy of the screen can be compared with it to
// find what was drawn over. The last pixel, (319, 199), holds 1 + 916 mod 251 = 164.
std::vector<uint8_t> pattern_screen() {
    std::vector<uint8_t> pixels(320 * 200);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            pixels[y * 320 + x] = pattern_pixel(x, y);
        }
    }
    return pixels;
}

std::vector<uint8_t> picture_file(int width, int height, int (*colour)(int i, int j)) {
    std::vector<uint8_t> bytes(1536, 0xA5);
    const auto word = [&bytes](int low, int high) {
        bytes.push_back(static_cast<uint8_t>(low));
        bytes.push_back(static_cast<uint8_t>(high));
    };
    // The high byte is written as 0, so width and height must not exceed 255.
    word(width, 0);
    word(height, 0);
    for (int i = 0; i < width; ++i) {
        for (int j = 0; j < height; ++j) {
            // The high byte runs through 0, 1 and 2, so a reader that took it in would get wrong
            // colours. A 2 x 2 picture comes to 1536 + 4 + 8 = 1548 bytes.
            word(colour(i, j) & 255, (i + j) % 3);
        }
    }
    return bytes;
}

std::string shaded_text_mismatch(const std::vector<uint8_t>& screen, int row, int column,
                                 const std::string& text, const int (&row_colours)[8]) {
    for (size_t k = 0; k < text.size(); ++k) {
        const uint8_t* rows = glyph_rows(static_cast<unsigned char>(text[k]));
        for (int j = 0; j < 8; ++j) {
            for (int i = 0; i < 8; ++i) {
                // Each character moves one cell to the right: with column 5, the third one (k = 2)
                // starts at x = 48. The text must end within the screen's 40 columns, since x is
                // not checked.
                const int x = 8 * (column - 1 + static_cast<int>(k)) + i;
                const int y = 8 * (row - 1) + j;
                const int wanted = (rows[j] & (0x80 >> i)) != 0 ? row_colours[j] : 0;
                const int found = screen[y * 320 + x];
                if (found != wanted) {
                    return "'" + text + "' at (" + std::to_string(row) + ", " +
                           std::to_string(column) + "): pixel (" + std::to_string(x) + ", " +
                           std::to_string(y) + ") is " + std::to_string(found) + ", not " +
                           std::to_string(wanted);
                }
            }
        }
    }
    return "";
}

std::vector<uint8_t> read_shot_palette(const std::string& path) {
    png_picture picture = read_png(path);
    if (picture.palette_entries != 256) {
        return {};
    }
    // A member is not moved by a plain return, so the move is spelled out to avoid a copy.
    return std::move(picture.palette);
}

png_picture read_png(const std::string& path) {
    png_picture picture;
    decoded_png image;
    std::string error;
    if (!read_png_file(path, 1 << 16, image, error)) {
        // Still the default picture: ok false, colour_type -1 and no pixels. The reader's error
        // text is dropped.
        return picture;
    }
    picture.width = image.width;
    picture.height = image.height;
    picture.bit_depth = image.bit_depth;
    picture.colour_type = image.colour_type;
    picture.transparency = image.transparency;
    // Three bytes make an entry, so a full palette of 768 bytes gives 256.
    picture.palette_entries = static_cast<int>(image.palette.size() / 3);
    picture.palette = image.palette;
    if (image.bit_depth == 8 && image.indexed) {
        picture.pixels = std::move(image.pixels);
    }
    picture.ok = true;
    return picture;
}

std::string first_difference(const std::vector<uint8_t>& found,
                             const std::vector<uint8_t>& wanted) {
    // The shared part is compared first, so a wrong pixel is reported before a difference in size.
    // Index 645 becomes pixel (5, 2).
    for (size_t i = 0; i < found.size() && i < wanted.size(); ++i) {
        if (found[i] != wanted[i]) {
            return "pixel (" + std::to_string(i % 320) + ", " + std::to_string(i / 320) + ") is " +
                   std::to_string(found[i]) + ", not " + std::to_string(wanted[i]);
        }
    }
    if (found.size() != wanted.size()) {
        return std::to_string(found.size()) + " pixels, not " + std::to_string(wanted.size());
    }
    return "";
}

// Gives 176 rows of 100 pixels, 17600 in all. first_difference assumes rows of 320, so the
// positions it names for two such areas are not screen positions: index 100 is screen pixel (92,
// 13).
std::vector<uint8_t> well_area(const std::vector<uint8_t>& screen) {
    std::vector<uint8_t> area;
    for (int y = 12; y <= 187; ++y) {
        for (int x = 92; x <= 191; ++x) {
            area.push_back(screen[y * 320 + x]);
        }
    }
    return area;
}

std::vector<std::string> folder_listing(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
#ifdef _WIN32
        // The file the save lock is taken on there, which stays.
        if (name == "zantik.lock") {
            continue;
        }
#endif
        names.push_back(name);
    }
    // The directory iterator promises no order, so sorting is what lets a test compare the list
    // with a fixed one.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<uint8_t> bytes_of(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<uint8_t> word_bytes(const std::vector<int>& words) {
    std::vector<uint8_t> bytes;
    for (const int word : words) {
        // Only the low 16 bits are kept: 300 becomes 44, 1 and -1 becomes 255, 255.
        bytes.push_back(static_cast<uint8_t>(word & 255));
        bytes.push_back(static_cast<uint8_t>((word >> 8) & 255));
    }
    return bytes;
}

// Any other exception passes through to the caller. A stop whose own status is -1 looks the same
// as no stop.
int status_of_stop(const std::function<void()>& action) {
    try {
        action();
    } catch (const program_stop& stop) {
        return stop.status;
    }
    return -1;
}

std::vector<uint8_t> sample_palette_file() {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 768; ++i) {
        // Runs of 64 do not line up with groups of three, so the values shift from group to group:
        // the first is 0, 1, 2 and the one at i = 63 is 63, 0, 1.
        bytes.push_back(static_cast<uint8_t>(i % 64));
        bytes.push_back(0);
    }
    return bytes;
}
