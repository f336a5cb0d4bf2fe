// Other programs for the tests, on POSIX systems and on Windows: started
// with a list of arguments (no shell), standard input, output and error
// from and into files, waited for with a time limit.
#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

struct process_options {
    std::string folder;       // the working folder; empty: the test's own
    std::string input_file;   // standard input from this file; empty: none
    std::string output_file;  // standard output into this file; empty: nowhere
    std::string error_file;   // standard error likewise; may be output_file
    // Variables set for the program (an empty value removes one).
    std::vector<std::pair<std::string, std::string>> environment;
};

struct process {
#ifdef _WIN32
    void* handle = nullptr;
#else
    int pid = -1;
#endif
    bool running() const;
};

// Starts args[0], found on the PATH when it is a bare name. False when
// it cannot be started.
bool start_process(const std::vector<std::string>& args, const process_options& options,
                   process& child);
// The exit status (128 + the signal's number for a program a signal
// ended), or -1 when the program is still running at the limit.
int wait_for_process(process& child, std::chrono::milliseconds limit);
// Ends the program at once and waits for it.
void end_process(process& child);

// Runs a program to its end: its exit status; -1 when it could not start
// or was still running at the limit, and was ended.
int run_process(const std::vector<std::string>& args, const process_options& options = {},
                std::chrono::milliseconds limit = std::chrono::minutes(2));
// What a program writes on standard output, its ending blanks and line
// breaks removed; empty when it fails to run in time.
std::string output_of_process(const std::vector<std::string>& args,
                              std::chrono::milliseconds limit = std::chrono::seconds(20));
// Whether a program of that name is on the PATH.
bool program_on_path(const std::string& name);
