// What the tests of GIF clips share: the screens a replay has at each
// 20 ms moment of its own time (looked at by the replay itself), the
// frames of a GIF as a viewer shows them (read back with giflib), and the
// check that a clip shows each moment's screen, index for index, with
// its colours.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/backends/headless/headless.h"
#include "display/formats/replay_format.h"

constexpr int64_t moment_ns = 20'000'000;

// The headless runner's options to replay the recording in folder; with
// a GIF of from_ns to to_ns when gif names one.
headless_options replay_options(const std::string& folder, const replay_recording& recording,
                                const std::string& gif = "", int64_t from_ns = 0,
                                int64_t to_ns = INT64_MAX);

struct moments {
    std::vector<uint32_t> screens;  // at from, from + 20 ms, ...
    int64_t end_ns = 0;             // the run's own time at its end
};

// The replay looks at the screen at each moment from from_ns on, before
// to_ns: as it stands when the run's own time first reaches the moment.
// art, when given, is where the art missing from folder is read.
moments screens_at_moments(const std::string& folder, const replay_recording& recording,
                           int64_t from_ns, int64_t to_ns, const std::string& art = "");

struct shown_frame {
    int64_t start_ns = 0;
    int64_t delay_ns = 0;
    uint32_t screen = 0;  // the picture drawn so far, with the frame's colours
};

// The frames as a viewer shows them, the first from from_ns on; empty
// (with a failure) when the file is no 320 x 200 GIF of 256 colours.
std::vector<shown_frame> read_clip(const std::string& path, int64_t from_ns);

// Every moment's screen is the frame shown then; the clip lasts to the
// last moment's end and no further.
void expect_clip_shows(const std::vector<shown_frame>& shown, const moments& seen, int64_t from_ns,
                       const std::string& name);
