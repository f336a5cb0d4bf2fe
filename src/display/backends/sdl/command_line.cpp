/*
 * Turns the program's arguments into one start_request, which carries the action to take and the
 * finished text to print. Nothing is printed here and no state is kept: the caller writes the text
 * to the stream that suits the action, then passes the same request to status_of for the exit
 * status.
 */
#include "display/backends/sdl/command_line.h"

#include <cstring>

#ifndef ZANTIK_VERSION
// Must be a string literal or convert to one, since it is appended to a std::string below.
#define ZANTIK_VERSION "unknown"
#endif

namespace {

const char help_text[] =
    "usage: zantik [--help | --version]\n"
    "\n"
    "A falling-stone puzzle game in a window.\n"
    "\n"
    "Play: 4 and 6 move the stone, 2 drops it, 5, Space or Enter turn it;\n"
    "n NEXT box, b BEEP, s five-square stones, p pause, + next level,\n"
    "A measure the speed again, t end the game, X leave at once.\n"
    "Gamepad: d-pad or left stick to move and drop, A or B to turn, Start to\n"
    "pause. Window: Alt+Enter or F11 fullscreen, F12 screenshot.\n"
    "\n"
    "Files: when the current folder, or the program's own, holds pxqstnd.pal,\n"
    "the game reads and writes all its files there, F12's shots included.\n"
    "Otherwise the top ten (topnames.top, topscore.top) is kept in\n"
    "$XDG_DATA_HOME/zantik, by default ~/.local/share/zantik; the palette and\n"
    "pictures are read from there when present, else from the installed\n"
    "../share/zantik beside the program; shots go to ~/Pictures/zantik.\n"
    "\n"
    "  --help     this text\n"
    "  --version  the version\n";

}  // namespace

// The first of --help and --version asks; any other argument is an
// unknown option, whatever comes with it.
start_request read_command_line(int argc, const char* const* argv) {
    start_request request;
    // Starts at 1 because argv[0] is the program's name; with no arguments the request stays at
    // play with empty text.
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        const bool help = std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0;
        const bool version = std::strcmp(argument, "--version") == 0;
        if (!help && !version) {
            // Replaces an answer already chosen: "--help --foo" ends as bad_usage with status 2.
            request.action = start_action::bad_usage;
            request.text = std::string("zantik: unknown option ") + argument +
                           " (zantik --help lists the options)\n";
            return request;
        }
        // Goes on rather than returning, so that later arguments are still checked; "--version
        // --help" keeps the version.
        if (request.action != start_action::play)
            continue;
        request.action = help ? start_action::help : start_action::version;
        request.text = help ? help_text : std::string("zantik ") + ZANTIK_VERSION + "\n";
    }
    return request;
}

int status_of(const start_request& request) {
    return request.action == start_action::bad_usage ? 2 : 0;
}
