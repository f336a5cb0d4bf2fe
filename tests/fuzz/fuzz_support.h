// What every fuzz target shares: a scratch folder on a memory file system
// that the game's file services read and write, and the headless machine
// started on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Starts the headless machine on a new empty folder (once per process) and
// returns the folder.
const std::string& fuzz_folder();
// Writes bytes as a file of the fuzz folder.
void write_fuzz_file(const char* name, const uint8_t* data, size_t size);
void remove_fuzz_file(const char* name);
// Reads a file of the fuzz folder whole; empty when it is missing.
std::string read_fuzz_file(const char* name);
// For the checking code of a target: it gets no coverage feedback, so that
// the fuzzer is guided by the game's code alone and runs fast.
#define FUZZ_CHECKING __attribute__((no_sanitize("coverage")))

// Stops the run with a message: libFuzzer keeps the input as a crash.
[[noreturn]] void fuzz_fail(const char* what);
