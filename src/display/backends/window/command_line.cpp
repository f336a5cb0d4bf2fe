/*
 * Turns the argument list into one start_request and prints nothing itself: help, version and
 * error texts travel in its text field. One loop takes the options in order, collecting paths, the
 * start time, a listing flag and a settings action, and returns at the first malformed or unknown
 * option. Combinations are checked only after the loop, because options may come in any order; a
 * help or version request is returned ahead of those checks. status_of then maps the result to an
 * exit status.
 */
#include "display/backends/window/command_line.h"

#include <cstring>

#include "display/backends/shared/start_time.h"

#ifndef ZANTIK_VERSION
#define ZANTIK_VERSION "unknown"
#endif

namespace {

const char help_text[] =
    "usage: zantik [--start-time T] [--record FILE | [--replay] FILE | --replays]\n"
    "       zantik --settings [write]\n"
    "A falling-stone puzzle game in a window.\n"
    "\n"
    "Play: 4 and 6 move the stone, 2 drops it, 5, Space or Enter turn it;\n"
    "n NEXT box, b BEEP, s five-square stones, p pause, + next level,\n"
    "A measure the speed again, t end the game, X leave at once.\n"
    "Gamepad: d-pad or left stick to move and drop, A or B to turn, Start to\n"
    "pause. Window: Alt+Enter or F11 fullscreen, F12 screenshot, F10 GIF clip.\n"
    "\n"
    "Files: when the current folder, or the program's own, holds pxqstnd.pal,\n"
    "the game reads and writes all its files there, settings and shots included.\n"
    "Otherwise the top ten is kept in $XDG_DATA_HOME/zantik (~/.local/share/zantik)\n"
    "and the settings in $XDG_CONFIG_HOME/zantik (~/.config/zantik); the art is read\n"
    "from there when present, else from ../share/zantik beside the program; shots\n"
    "go to ~/Pictures/zantik. Every run is kept in replays/ beside the top ten.\n"
    "\n"
    "  --start-time T the clock's first reading, seconds since 1970: known stones\n"
    "  --record FILE  record this run into FILE instead\n"
    "  --replay FILE  show a recorded run again: p pauses, + and - change the\n"
    "                 speed (1x, 2x, 4x, 8x), n goes to the next game, X ends\n"
    "  --replays      list the kept runs, newest first, with their files\n"
    "  --settings     the settings file and every value in force (write: make it)\n"
    "  --help, --version  this text; the version\n";

}  // namespace

// The first of --help and --version asks, before anything else; --record
// and --replay take a file and exclude each other and --replays.
start_request read_command_line(int argc, const char* const* argv) {
    start_request request;
    start_request asked;  // help or version, when asked for
    // Fills the shared request and returns a copy of it, so that each check can end with a single
    // return; paths collected before the error stay in it beside the bad_usage action.
    auto bad = [&request](const std::string& why) {
        request.action = start_action::bad_usage;
        request.text = "zantik: " + why + " (zantik --help lists the options)\n";
        return request;
    };
    bool listing = false;
    // A recording as the one argument (dropped on the program, or opened
    // with it) is played.
    if (argc == 2 && argv[1][0] != '-' && argv[1][0] != '\0') {
        // A leading dash leaves the argument to the loop, and so does an empty one, which ends
        // there as an unknown option.
        request.replay_path = argv[1];
        return request;
    }
    // Here play stands for no --settings seen yet, as it does in asked for no help or version.
    start_action settings = start_action::play;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        const bool help = std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0;
        const bool version = std::strcmp(argument, "--version") == 0;
        if (help || version) {
            if (asked.action == start_action::play) {
                asked.action = help ? start_action::help : start_action::version;
                asked.text = help ? help_text : std::string("zantik ") + ZANTIK_VERSION + "\n";
            }
            // The scan goes on, so --help --foo is still bad usage, while --version --help gives
            // the version.
            continue;
        }
        const bool record = std::strcmp(argument, "--record") == 0;
        const bool replay = std::strcmp(argument, "--replay") == 0;
        if (record || replay) {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                return bad(std::string(argument) + " needs a file");
            }
            (record ? request.record_path : request.replay_path) = argv[++i];
            continue;
        }
        if (std::strcmp(argument, "--start-time") == 0) {
            if (i + 1 >= argc || !read_start_time(argv[i + 1], request.start_time)) {
                return bad("--start-time needs a time: seconds since 1970, 0 to 2147483647");
            }
            ++i;
            continue;
        }
        if (std::strcmp(argument, "--settings") == 0) {
            // The word write belongs to --settings only straight after it; following --replays,
            // say, it is an unknown option.
            const bool write = i + 1 < argc && std::strcmp(argv[i + 1], "write") == 0;
            i += write ? 1 : 0;
            if (settings != start_action::play)
                return bad("--settings goes alone, or as --settings write");
            settings = write ? start_action::write_settings : start_action::show_settings;
            continue;
        }
        if (std::strcmp(argument, "--replays") == 0) {
            listing = true;
            continue;
        }
        return bad(std::string("unknown option ") + argument);
    }
    if (asked.action != start_action::play) {
        return asked;
    }
    // Each bool counts as 0 or 1: --record a --replay b gives 1 + 1 + 0 = 2 and is refused. The
    // same option given twice passes, the later file replacing the earlier.
    if (!request.record_path.empty() + !request.replay_path.empty() + listing > 1) {
        return bad("--record, --replay and --replays go one at a time");
    }
    // 0 is a valid time, so the default -1 is what marks none given; --record together with a
    // start time is allowed.
    if (request.start_time >= 0 && (!request.replay_path.empty() || listing)) {
        return bad("--start-time is for a game played, not with --replay or --replays");
    }
    if (listing) {
        request.action = start_action::list_replays;
    }
    // A listing may already have set the action; bad overwrites it.
    if (settings != start_action::play) {
        if (listing || !request.record_path.empty() || !request.replay_path.empty() ||
            request.start_time >= 0)
            return bad("--settings goes alone, or as --settings write");
        request.action = settings;
    }
    return request;
}

int status_of(const start_request& request) {
    return request.action == start_action::bad_usage ? 2 : 0;
}
