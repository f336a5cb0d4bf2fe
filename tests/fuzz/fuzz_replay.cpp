// A recording through decode_recording, then played by the game. Whatever
// the bytes, a file the reader takes has its events at increasing calls,
// each within what the recording covers, with values in range; written
// back with the writer's routines it decodes to the same recording; and
// the game plays it to an end (a status, never a crash) within a bounded
// number of polls.
#include <cstdint>
#include <string>
#include <vector>

#include "display/backends/headless/headless.h"
#include "display/formats/replay_format.h"
#include "fuzz_support.h"

namespace {

// Walks the decoded events in order, keeping the last call number seen. The range of a value
// depends on the kind of call, while the limit on the bytes holds for every event.
FUZZ_CHECKING void check_events(const replay_recording& recording) {
    int64_t last = 0;
    for (const replay_event& event : all_replay_events(recording)) {
        // Numbers must rise strictly, and as last starts at 0 the first must be at least 1. With 5
        // calls covered, events at 2 and 5 pass, while 2 and 2, or a single event at 6, fail.
        if (event.number <= last || event.number > recording.covered) {
            fuzz_fail("an event's call is out of order or past what is covered");
        }
        last = event.number;
        const bool key =
            event.call == replay_call::read_key || event.call == replay_call::read_line;
        if (key && (event.value < 0 || event.value > 255 || event.halted_us < 0)) {
            fuzz_fail("a key or a halt is out of range");
        }
        if (event.call == replay_call::poll && event.value != 0 && event.value != 1) {
            fuzz_fail("a poll's answer is neither yes nor no");
        }
        if (event.bytes.size() > max_recorded_file) {
            fuzz_fail("a file read holds more than a recording keeps");
        }
    }
}

// Builds a file in the order start, header chunk, events chunk and, for a recording that ended,
// end chunk. All events go into a single chunk, whose payload opens with the covered count before
// the first event is appended.
FUZZ_CHECKING std::vector<uint8_t> written_back(const replay_recording& recording) {
    std::vector<uint8_t> file = replay_file_start();
    auto add = [&file](char kind, const std::vector<uint8_t>& payload) {
        const std::vector<uint8_t> chunk = replay_chunk(kind, payload);
        file.insert(file.end(), chunk.begin(), chunk.end());
    };
    add('H', header_payload(recording.header));
    std::vector<uint8_t> events;
    begin_events_payload(events, recording.covered);
    // One coder serves the whole list, and the events pass through it in recording order.
    replay_coder coder;
    for (const replay_event& event : all_replay_events(recording)) {
        append_event(events, coder, event);
    }
    add('E', events);
    // The end chunk is left out when the recording has no end, so that the copy decodes with the
    // same ended flag and the same reading.
    if (recording.ended) {
        add('Z', end_payload(recording.end_number, recording.end_status));
    }
    return file;
}

// Compares the stored events as they are, then the lists all_replay_events makes of them field by
// field. Of the header, only game_version and started are compared.
FUZZ_CHECKING bool same_events(const replay_recording& a, const replay_recording& b) {
    const std::vector<replay_event> a_events = all_replay_events(a);
    const std::vector<replay_event> b_events = all_replay_events(b);
    if (a.events != b.events || a_events.size() != b_events.size() || a.covered != b.covered ||
        a.ended != b.ended || a.end_number != b.end_number || a.end_status != b.end_status ||
        a.header.game_version != b.header.game_version || a.header.started != b.header.started) {
        return false;
    }
    for (size_t i = 0; i < a_events.size(); ++i) {
        const replay_event& x = a_events[i];
        const replay_event& y = b_events[i];
        if (x.call != y.call || x.number != y.number || x.value != y.value ||
            x.halted_us != y.halted_us || x.name != y.name || x.bytes != y.bytes) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& folder = fuzz_folder();
    replay_recording recording;
    std::string problem;
    const replay_reading reading = decode_recording(data, size, recording, problem);
    // A recording that was cut short is still checked and played like a complete one. Any other
    // reading must come with a reason, and nothing is played.
    if (reading != replay_reading::complete && reading != replay_reading::cut_short) {
        if (problem.empty()) {
            fuzz_fail("a refused recording gives no reason");
        }
        return 0;
    }
    check_events(recording);
    const std::vector<uint8_t> again = written_back(recording);
    replay_recording decoded;
    const replay_reading second = decode_recording(again.data(), again.size(), decoded, problem);
    // The reading must match as well as the contents: a complete recording may not come back as
    // cut short, nor the other way round.
    if (second != reading || !same_events(recording, decoded)) {
        fuzz_fail("a recording written back does not decode the same");
    }

    headless_options options;
    options.dir = folder;
    options.keep_log = false;
    // Puts a limit on the run, so that an input whose events do not bring the game to an end
    // cannot hold up the fuzzer.
    options.max_polls = 20000;
    options.replay = true;
    // The recording is moved from here, so every check that reads it has to come before this line.
    options.recording = std::move(recording);
    options.recording_name = "fuzz";
    const int status = run_headless(std::move(options));
    // Any status from 0 to 255 passes. A non-zero one is still an end of the game and does not
    // count as a failure.
    if (status < 0 || status > 255) {
        fuzz_fail("a replay ends with no exit status");
    }
    return 0;
}
