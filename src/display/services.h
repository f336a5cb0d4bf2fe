// Platform services of the emulated 320 x 200, 256-colour PC.
//
// Every routine of the game reaches the screen, the colour registers, the
// keyboard, the clock, the random numbers and the disk through these calls
// only. They run on the game's own thread. The emulated machine behind them
// (platform/machine.cpp) is the same for every back end; what differs
// between the window, the browser, the headless runner and the null back
// end lives behind backend.h.
//
// Who calls what, and when:
//   set_video_mode            main, graphics_mode at the start of every game,
//                             text_mode as the last call before the program ends
//   remap_palette             set_palette_black, once per register
//   write_colour_registers    fade_palette, 101 times per fade
//   set_colour, draw_rectangle, set_pixel, get_pixel
//                             stones, frames, pictures, recolouring passes
//   set_text_colour, set_text_position, output_text
//                             labels, panel figures, pause text, top ten
//   clear_screen              draw_border, at the start of every full screen
//   image_size, get_image, put_image
//                             line removal: the well block moved down
//   key_waiting               the fall loop, once per poll
//   read_key                  the fall loop after a poll found a key; the
//                             SPACE waits; the pause; the End/Restart prompt
//   read_line, discard_line_input
//                             the name entry of the top ten
//   sound_bell                a full row with BEEP on
//   report_problem            the top ten's save when it fails
//   current_time              the seed of every game; measure_speed
//   seed_random, random_number
//                             the choice of the stones
//   note_game_score           play_game, when a game is over
//   open_file ... close_file  pictures, the palette file, the top-ten files (reading)
//   lock_file_pair, finish_file_pair, replace_file_pair
//                             the top ten's load and save
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "display/platform/machine_sizes.h"

// ---- graphics --------------------------------------------------------------

// set_video_mode's modes: 19 the 320 x 200 graphics screen of the game, 3
// the text display the program leaves behind.
constexpr int graphics_mode = 19;
constexpr int text_mode = 3;

// draw_rectangle kinds
constexpr int outline = 2;
constexpr int filled = 3;

void set_video_mode(int mode);
void remap_palette(int index, int32_t colour);
void write_colour_registers(const uint8_t* block);
void set_colour(int c);
void set_text_colour(int c);
void draw_rectangle(int kind, int x1, int y1, int x2, int y2);
void set_pixel(int x, int y);
int get_pixel(int x, int y);
void set_text_position(int row, int column);
void output_text(const char* text);
void clear_screen();

// An image buffer holds a 4-byte header (width, height as 16-bit
// little-endian words) followed by the pixels row by row.
int image_size(int x1, int y1, int x2, int y2);
void get_image(int x1, int y1, int x2, int y2, uint8_t* buffer);
void put_image(int x, int y, const uint8_t* buffer);

// ---- console, clock, random numbers ------------------------------------------

bool key_waiting();
int read_key();
void discard_line_input();
void read_line(char* buffer, int size);
void sound_bell();
// A line for the player about the game's files (a save that failed): on
// standard error as "zantik: LINE", and where the back end has a place for
// it, such as a window's title, shown there for a few seconds.
void report_problem(const char* line);
int32_t current_time();
void seed_random(int seed);
// A game has ended with this score: a recording of the run keeps it, for
// the list of kept runs (display/recording/replay.h). Nothing else.
void note_game_score(int score);
int random_number();

// ---- files of the game's folder ------------------------------------------------

enum class file_mode { read_bytes, read_text };

// An open file for reading. Handles open only regular files (never waiting
// on a named pipe or a device) and follow symbolic links. The game's files
// are written only in pairs, by replace_file_pair below.
struct game_file_data;
struct game_file_closer {
    void operator()(game_file_data* file) const;
};
using game_file = std::unique_ptr<game_file_data, game_file_closer>;

constexpr int end_of_file = -1;

// The folder whose files the game reads and writes ("." by default).
void set_game_folder(const char* path);

// Empty (none) when the file cannot be opened. Names are plain file names:
// anything with a path separator is refused.
game_file open_file(const char* name, file_mode mode);
// After open_file gave none: true when no file of that name was there at
// all (a missing file is no fault), false when one was but could not be
// opened or is no regular file.
bool last_file_missing();
int read_byte(game_file& file);
int read_bytes(game_file& file, uint8_t* buffer, int count);
// Reads up to a newline (kept) or size - 1 characters and ends them with a
// zero; returns the number of characters read, 0 at the end of the file.
int read_text_line(game_file& file, char* buffer, int size);
// False when a read failed (an I/O error), which the reads themselves show
// only as the end of the file.
bool close_file(game_file& file);
const char* last_file_error();

// ---- files replaced together -----------------------------------------------------

// The save lock of a pair of files: an advisory lock that every copy of
// the game takes to read files it is about to replace, and to replace
// them. It is taken on the game's folder and on each folder that the
// files' symbolic links lead to, so that copies in several folders sharing
// one table through links exclude each other too. Where a file system
// keeps no locks, a lock file (".zantik-lock", made exclusively) stands
// for the folder's lock; one older than 30 seconds is taken over. Held
// until the handle is dropped.
struct folder_lock_data;
struct folder_lock_closer {
    void operator()(folder_lock_data* lock) const;
};
using folder_lock = std::unique_ptr<folder_lock_data, folder_lock_closer>;

// Waits at most `milliseconds` for the lock; empty (with a reason left in
// last_file_error) when another copy held it all that time.
folder_lock lock_file_pair(const char* first, const char* second, int milliseconds);
// A back end whose copies of the game share their files beyond the file
// system (the browser's tabs, each with its own copy of the stored files)
// adds a lock of its own, taken with the folder's: try_lock tries once
// without waiting and gives true when it holds the lock with the files
// brought up to date; release stores what was saved under it and gives it
// back, or withdraws a try that did not succeed in time.
struct shared_folder_lock {
    bool (*try_lock)();
    void (*release)();
};
void set_shared_folder_lock(shared_folder_lock lock);
// For a holder of the lock: replaces two files of the folder as one. Each
// new file is written beside the file its name stands for (through
// symbolic links) and takes that file's permission bits; both are on the
// disk before the first takes its place. A crash at any moment leaves,
// once finish_file_pair has run, both old files or both new ones; a
// failure leaves both old files (false, with a reason in last_file_error).
bool replace_file_pair(const char* first, const std::vector<uint8_t>& first_bytes,
                       const char* second, const std::vector<uint8_t>& second_bytes);
// For a holder of the lock, before it reads the pair: finishes a
// replacement that a crash cut short, forward when the first file had
// already taken its place, back otherwise, and removes what saves left.
// False (with a reason) when that cannot be done.
bool finish_file_pair(const char* first, const char* second);
// After lock_file_pair and finish_file_pair: the files in the save's names
// that were left alone (another user's, not regular files, an earlier
// version's) and a stale lock file taken over, one line, or empty.
const char* last_pair_note();
// The second file as a committed replacement left it when finish_file_pair
// could not put it in place (a read-only disk, the lock held elsewhere):
// opened for reading, or none when no such file is there.
game_file open_pending_second(const char* first, const char* second, file_mode mode);

// ---- the program -------------------------------------------------------------

// The game's entry routine, provided by the game: plays games until End or
// "X" and returns after the text display has been set again. A back end's
// main calls it on the game's thread.
void zantik_main();
