// The headless runner's whole game: a file of its own, apart from the back
// end's functions that the game calls.
#include <cstdio>
#include <string>
#include <utility>

#include "display/backend.h"
#include "display/backends/headless/headless.h"
#include "display/recording/replay.h"
#include "display/services.h"

// A recording, asked for, begins with the game and ends with its status.
int run_headless(headless_options options) {
    const std::string record_path = options.record_path;
    const bool replay = options.replay;
    replay_recording recording = std::move(options.recording);
    const std::string recording_name = options.recording_name;
    const bool writes_files = options.replay_writes_files;
    start_headless(std::move(options));
    stop_recording_and_replay();
    if (replay) {
        start_replay(std::move(recording), recording_name, writes_files);
    }
    std::string error;
    if (!record_path.empty() && !start_recording(record_path, error)) {
        std::fprintf(stderr, "zantik-headless: %s\n", error.c_str());
        return 2;
    }
    int status = 0;
    try {
        zantik_main();
    } catch (const program_stop& stop) {
        status = stop.status;
    }
    if (status == 4 && replaying()) {
        // The runner's limit ended the replay: its 4 stands, cut short or not.
        stop_recording_and_replay();
    } else {
        status = finish_replay(status);
    }
    end_recording(status);
    // The recorder has said why it stopped, in a line of its own.
    return finish_headless(recording_error().empty() ? status : 1);
}
