// Helpers shared by the tests: scratch folders, files, the screen.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "display/backends/headless/headless.h"
#include "process.h"

// The build's programs: ZANTIK_BINARY_DIR "/zantik-headless" ZANTIK_EXE.
#ifdef _WIN32
#define ZANTIK_EXE ".exe"
#else
#define ZANTIK_EXE ""
#endif

// A new empty folder under the system's temporary folder, removed with
// all it holds once the test that made it has passed (kept, and named in
// the test's output, when it failed).
std::string make_scratch_folder();
std::vector<uint8_t> read_file(const std::string& path);
// The lines of a text file without their line feeds; none when it cannot
// be read.
std::vector<std::string> lines_of(const std::string& path);
void write_file(const std::string& path, const std::vector<uint8_t>& bytes);
bool file_exists(const std::string& path);
// Copies the generated art (palette and pictures) into a folder.
void copy_game_art(const std::string& folder);
// Local time is UTC from here on, so that a moment's text is known.
void use_utc_as_local_time();
// Starts the headless machine on a scratch folder with a script.
std::string start_scratch_machine(const std::string& script = "", int ticks = 100);
// Runs the whole game headless; options.dir defaults to a scratch folder
// holding the game's art.
int run_headless_game(headless_options options);
// Parses a script or fails the test.
key_script script_of(const std::string& text);
// The screen as 64000 indices.
std::vector<uint8_t> screen_pixels();
// The palette indices of an 8-bit indexed 320 x 200 PNG (a shot), row by
// row; empty when the file cannot be read or is not such a picture.
std::vector<uint8_t> read_shot_pixels(const std::string& path);

// Empty when the 8 x 8 cell at text position (row, column) shows exactly
// the glyph of c in colour, every other pixel of the cell 0; otherwise a
// description of the first wrong pixel.
std::string cell_mismatch(int row, int column, unsigned char c, int colour);
// Fills the screen with a pattern of non-zero indices: pixel (x, y) holds
// 1 + (x + 3y) mod 251.
void fill_screen_pattern();
inline uint8_t pattern_pixel(int x, int y) {
    return static_cast<uint8_t>(1 + (x + 3 * y) % 251);
}
// The 64000 indices that fill_screen_pattern puts on the screen.
std::vector<uint8_t> pattern_screen();

// A picture file of width x height pixels: the skipped leading block, the
// size words and the pixel words in column order, colour(i, j) at column i,
// row j (low byte; the high bytes are set to show that they are ignored).
std::vector<uint8_t> picture_file(int width, int height, int (*colour)(int i, int j));
// Empty when the text at text position (row, column) of a 64000-index
// screen shows each glyph's pixels in the colour of their pixel row
// (row_colours[0] for the cell's top row) and every other pixel of the
// cells in 0; otherwise a description of the first wrong pixel.
std::string shaded_text_mismatch(const std::vector<uint8_t>& screen, int row, int column,
                                 const std::string& text, const int (&row_colours)[8]);
// The 256 PLTE entries (8-bit red, green, blue) of a shot; empty when the
// file cannot be read or has no full palette.
std::vector<uint8_t> read_shot_palette(const std::string& path);

// What a PNG file holds, as read back by the tests.
struct png_picture {
    bool ok = false;  // false when the file cannot be read or decoded
    int width = 0, height = 0, bit_depth = 0, colour_type = -1;
    int palette_entries = 0;
    bool transparency = false;
    std::vector<uint8_t> palette;  // 8-bit red, green, blue per entry
    std::vector<uint8_t> pixels;   // row by row, for 8-bit indexed pictures only
};
png_picture read_png(const std::string& path);
// Empty when two screens of 64000 indices are equal; otherwise the first
// wrong pixel of found.
std::string first_difference(const std::vector<uint8_t>& found, const std::vector<uint8_t>& wanted);
// The well's pixels (x 92..191, y 12..187) of a screen, row by row.
std::vector<uint8_t> well_area(const std::vector<uint8_t>& screen);
// The colour at offset (dx, dy) of a well square of base colour `base`:
// rings base + 6, + 9, + 12, + 15 from the outside in.
inline int ring_colour(int base, int dx, int dy) {
    const int ring = std::min(std::min(dx, 9 - dx), std::min(dy, 7 - dy));
    return base + 6 + 3 * ring;
}
// The names in a folder, sorted; on Windows without "zantik.lock", the
// file the save lock is taken on there.
std::vector<std::string> folder_listing(const std::string& folder);
std::vector<uint8_t> bytes_of(const std::string& text);
// 16-bit words as the score file and the pictures store them, low byte
// first.
std::vector<uint8_t> word_bytes(const std::vector<int>& words);
// The status of the program_stop that action throws, -1 when it throws none.
int status_of_stop(const std::function<void()>& action);
// A palette file of 768 words 0, 1, .. 63, 0, 1, ..: every intensity in
// range.
std::vector<uint8_t> sample_palette_file();

// How long a test waits for one thing to happen before it fails: enough
// for a slow machine under heavy load. What happens ends the wait at once.
constexpr std::chrono::seconds wait_limit{180};
// Set by the helpers that start a program under test (x_session.h): true
// once such a program has ended on its own, which it has then reported as
// a failure of the test with its status and the end of its output.
extern bool (*program_under_test_ended)();
// Whether a wait is over before its limit: the test has failed fatally
// (a helper's ASSERT: the test is to end, not to wait on), or the program
// under test has ended, so that nothing it was to do can come any more.
bool wait_is_over();
// Asks holds() every 10 ms until it is true or limit has passed or the
// wait is over (wait_is_over); whether it held.
template <typename condition>
bool wait_until(condition holds, std::chrono::milliseconds limit = wait_limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!holds()) {
        if (std::chrono::steady_clock::now() >= deadline || wait_is_over())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}
