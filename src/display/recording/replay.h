// Recording and replaying a run, at the seam between the services and the
// back end. Given the back end's answers the game is deterministic on the
// emulated machine: a recording of those answers (display/platform/
// replay_format.h) is the whole run. The services ask for them through
// the answered_ calls below, which pass the back end's answer on and, while
// recording, write it down; while replaying they give the recorded answer
// instead and tell the back end of it (backend.h's backend_replayed_
// calls), so that every back end can record and replay.
//
// A seam call is one of: key_waiting, read_key, a key of read_line,
// current_time, the opening for reading of a file that is not art (the top
// ten), and the score of an ended game. They are numbered from 1 in the
// order the game makes them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "display/formats/replay_format.h"

// ---- recording -------------------------------------------------------------

// Starts writing a recording of this run to path: a new file, or one that
// replaces a regular file of that name. False with the reason (naming the
// file) when it cannot be made. The back end's main calls it before the
// game starts.
bool start_recording(const std::string& path, std::string& error);
// The same into a new file only: false with errno EEXIST when something
// is at path already (it is left as it is). A file that was made but could
// not take the recording's start is removed again.
bool start_recording_in_new_file(const std::string& path, std::string& error);
// The end chunk with the run's exit status, and the file closed. Nothing
// when not recording.
void end_recording(int status);
// The disk is full and the top ten must be saved: the recording stops, its
// file is removed to free its space, and one line says so. False when
// nothing was being recorded.
bool give_way_recording();
// The file this run is being recorded into; empty when none was started.
const std::string& recorded_path();
// The first failed write, naming the file and the reason; empty when none.
// The recording stopped there (with one line on standard error) and the
// run went on unrecorded.
const std::string& recording_error();
// Any thread: the recording is to be written out at the end of the game's
// next seam call, so that a replay of the file as it stands reaches that
// moment; recording_writes counts the chunks written so far. A read that
// waits for a key (backend_read_waits) writes it out before it waits.
void ask_for_the_recording_written();
uint64_t recording_writes();

// ---- replaying --------------------------------------------------------------

// The most clock reads in a row that find no change in a run: a second of
// the window's clock holds 400000 of them at most (each costs 100 steps),
// and zantik-headless --ticks at most 200000000. A recording whose clock
// stands still longer is damaged (it would hold the replay for ages and
// make the speed measured overflow the fall delay).
constexpr int64_t max_still_clock_reads = 200000000;

// From now on the seam's answers come from the recording (a decoded file,
// complete or cut short); name is the file's, for the messages. With
// writes_files false the top ten's saves are left out (a replay in the
// window never touches the player's files): they succeed without writing
// and without the folder's lock. A replay
// that has used up a cut-short recording ends the run with status 3 and
// one line saying so; one whose game asks for something else than the
// recording holds ends it with status 2 and one line.
void start_replay(replay_recording recording, const std::string& name, bool writes_files);
// The line a replay ended with when it did not end as recorded (it parted
// from the game, or its recording was cut short); empty otherwise.
const std::string& replay_end_line();
// True while a replay leaves the top ten's files alone (file_pair.cpp).
bool replay_leaves_files_alone();
bool replaying();
// At the end of the run: a replay of a cut-short recording whose game
// ended by itself says so too and gives 3; otherwise the status stands.
int finish_replay(int status);
// Neither recording nor replaying: the back end answers again. A recording
// still open is closed as it stands (cut short).
void stop_recording_and_replay();

// ---- the answers, for the services -------------------------------------------------

bool answered_key_waiting();
int answered_read_key();
int answered_read_line_key();
int32_t answered_current_time();

// files.cpp: a file that is not art is opened for reading. While
// replaying, true with the recorded outcome and bytes; else false.
bool replayed_file_read(const char* name, file_outcome& outcome, std::vector<uint8_t>& bytes);
// files.cpp: while recording, what the open found; for bytes, the open
// stream, read to its end (at most max_recorded_file bytes) and rewound.
void record_file_read(const char* name, file_outcome outcome, std::FILE* stream);
