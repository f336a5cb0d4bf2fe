/*
 * Runs a Wayland desktop for the window tests out of child processes: sway, a keyboard program
 * driven over two pipes, and short-lived swaymsg and grim calls. The session's start must come
 * first, because it puts the display's name and sway's socket into this process's environment,
 * which each program started later inherits. After that, type sends keys and waits for an answer,
 * view and capture look at the result, and the destructor ends what still runs. The faulty desktop
 * at the end stands apart and shares only the environment.
 */
#include "wayland_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "test_support.h"

namespace {

// sway refuses to run as root: it runs as this user (nobody), which owns
// its runtime folder. Its clients, the tests' programs, may be root.
constexpr uid_t desktop_user = 65534;
constexpr gid_t desktop_group = 65534;

const std::string keyboard_program = ZANTIK_WAYLAND_KEYS;
const std::string faulty_desktop_program = ZANTIK_FAULTY_DESKTOP;

// One line a program has written on fd, added to said as it comes; the
// line without its line feed, or empty with ended set when fd closed.
bool take_line(int fd, std::string& said, std::string& line, bool& ended) {
    // A timeout of 0 makes poll look without blocking, so the caller's wait_until sets the pace
    // and its limit holds. A closed pipe counts as readable too: read then gives 0 and ended is
    // set.
    pollfd ready{fd, POLLIN, 0};
    while (!ended && poll(&ready, 1, 0) > 0) {
        char buffer[256];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) {
            ended = true;
        } else {
            said.append(buffer, static_cast<size_t>(got));
        }
    }
    // Looked for even when ended was just set, so a last line written before the pipe closed still
    // counts.
    const size_t end = said.find('\n');
    if (end == std::string::npos)
        return false;
    line = said.substr(0, end);
    // Only the first line goes: with "ready\ndo" in said the caller gets "ready", and "do" waits
    // there for its rest.
    said.erase(0, end + 1);
    return true;
}

// A number after "key": in text from at on.
int number_after(const std::string& text, const std::string& key, size_t at) {
    const size_t found = text.find("\"" + key + "\":", at);
    if (found == std::string::npos)
        return 0;
    // found is at the opening quote, so the key's length plus 3 passes both quotes and the colon.
    // atoi skips the space after it: "x": 160 gives 160.
    return std::atoi(text.c_str() + found + key.size() + 3);
}

// The bound end keeps a flag of a later node from being taken for this one's. The text must have
// exactly one space after the colon.
bool flag_after(const std::string& text, const std::string& key, size_t at, size_t end) {
    const size_t found = text.find("\"" + key + "\": true", at);
    return found != std::string::npos && found < end;
}

}  // namespace

const char* missing_wayland_program() {
    if (access(keyboard_program.c_str(), X_OK) != 0)
        return "the test keyboard (tests/support/wayland/wayland_keys)";
    if (access(faulty_desktop_program.c_str(), X_OK) != 0)
        return "the faulty test desktop (tests/support/wayland/faulty_desktop)";
    for (const char* program : {"sway", "swaymsg", "grim", "setpriv", "timeout"}) {
        if (!have_program(program))
            return program;
    }
    return nullptr;
}

// Works in stages: folder and configuration, a check of the configuration, sway, the environment,
// the keyboard. A stage that fails returns at once and leaves what already runs in sway and
// keyboard, where the destructor finds it.
wayland_start wayland_session::start() {
    runtime_dir = make_scratch_folder();
    if (chown(runtime_dir.c_str(), desktop_user, desktop_group) != 0 ||
        chmod(runtime_dir.c_str(), 0700) != 0) {
        problem = "the runtime folder could not be given to user nobody: " +
                  std::string(std::strerror(errno));
        return wayland_start::failed;
    }
    // No bindings: every key goes to the window. The window floats at the
    // size it asks for; sway draws no frame around it. The first client
    // tells the display's name once sway takes clients.
    const std::string config = runtime_dir + "/config";
    // The shell in the configuration writes the name to display.new and moves it to display. The
    // wait below asks only whether the file exists, and the move means it is complete by then.
    const std::string named = runtime_dir + "/display";
    {
        std::ofstream out(config);
        out << "xwayland disable\n"
            << "output * mode --custom " << mode << " scale " << scale << "\n"
            << "default_border none\n"
            << "default_floating_border none\n"
            << "focus_on_window_activation focus\n"
            << "for_window [title=\"^zantik$\"] floating enable\n"
            << "exec sh -c 'echo \"$WAYLAND_DISPLAY\" >" << named << ".new && mv " << named
            << ".new " << named << "'\n";
    }
    // Without the test's desktop variables: SWAYSOCK may be an earlier
    // session's, which sway would take for its own.
    const std::vector<std::string> as_desktop = {"env",
                                                 "-u",
                                                 "DISPLAY",
                                                 "-u",
                                                 "WAYLAND_DISPLAY",
                                                 "-u",
                                                 "SWAYSOCK",
                                                 "HOME=" + runtime_dir,
                                                 "XDG_RUNTIME_DIR=" + runtime_dir,
                                                 "WLR_BACKENDS=headless",
                                                 "WLR_RENDERER=pixman",
                                                 "WLR_LIBINPUT_NO_DEVICES=1",
                                                 "setpriv",
                                                 "--reuid=" + std::to_string(desktop_user),
                                                 "--regid=" + std::to_string(desktop_group),
                                                 "--clear-groups",
                                                 "sway",
                                                 "-c",
                                                 config};
    // A configuration sway does not take is the test's fault, not the
    // machine's: it is checked on its own first.
    std::vector<std::string> check = as_desktop;
    // The same command with one more argument, so the check runs as the same user and with the
    // same environment as the real start.
    check.push_back("--validate");
    const std::string said = runtime_dir + "/sway.txt";
    pid_t checking = spawn(check, "", said);
    const int checked = ::wait_for_exit(checking);
    // Also true for -1, when the check did not end within the limit.
    if (checked != 0) {
        end_process(checking);
        const std::vector<uint8_t> text = read_file(said);
        problem = "sway does not take the configuration (status " + std::to_string(checked) +
                  "): " + std::string(text.begin(), text.end());
        return wayland_start::failed;
    }
    const auto started = std::chrono::steady_clock::now();
    // spawn empties the output file again, so a message about a failed start holds none of the
    // check's text.
    sway = spawn(as_desktop, "", said);
    int status = -1;
    wait_until([&] {
        // The file is asked for before the exit status, so status stays -1 once sway has got far
        // enough to start its client.
        if (file_exists(named))
            return true;
        status = ::wait_for_exit(sway, std::chrono::milliseconds(0));
        return status >= 0;
    });
    if (status >= 0) {
        // wait_for_exit has already reaped the process. Its number may go to another one, so the
        // destructor must not signal it.
        sway = -1;
        const std::vector<uint8_t> text = read_file(said);
        problem = "sway ended at its start with status " + std::to_string(status) + ": " +
                  std::string(text.begin(), text.end());
        return wayland_start::cannot_run;
    }
    // Neither the file nor an exit came in time. sway still runs and is left to the destructor.
    if (!file_exists(named)) {
        problem = "sway did not start its first client";
        return wayland_start::failed;
    }
    sway_start = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    const std::vector<std::string> name = lines_of(named);
    // echo writes an empty line when the variable is unset, so the file alone proves nothing.
    if (name.empty() || name[0].empty()) {
        problem = "sway gave its first client no WAYLAND_DISPLAY";
        return wayland_start::failed;
    }
    // Without DISPLAY and a forced SDL driver, the programs started from here on have the Wayland
    // display to go to.
    unsetenv("DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    setenv("XDG_RUNTIME_DIR", runtime_dir.c_str(), 1);
    setenv("WAYLAND_DISPLAY", name[0].c_str(), 1);
    // The socket's full name is not known beforehand, so the shell behind output_of expands the
    // pattern. output_of also drops the line feed, which would spoil the path.
    setenv("SWAYSOCK", output_of("ls " + runtime_dir + "/sway-ipc.*.sock").c_str(), 1);

    int in[2];
    int out[2];
    if (pipe(in) != 0 || pipe(out) != 0) {
        problem = "no pipes for the keyboard";
        return wayland_start::failed;
    }
    keyboard = fork();
    if (keyboard == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        // The child must give up its copy of the writing end: a process that holds it open never
        // sees the end of its own input.
        close(in[1]);
        close(out[0]);
        if (keymap) {
            execl(keyboard_program.c_str(), keyboard_program.c_str(), nullptr);
        } else {
            execl(keyboard_program.c_str(), keyboard_program.c_str(), "--no-keymap", nullptr);
        }
        // _exit leaves without running the exit handlers and flushing the buffers copied from the
        // test.
        _exit(127);
    }
    close(in[0]);
    // While this end stayed open here, a keyboard that had ended would look like one that is only
    // silent, and take_line would never set ended.
    close(out[1]);
    keyboard_in = in[1];
    keyboard_out = out[0];
    std::string line;
    bool ended = false;
    wait_until([&] { return take_line(keyboard_out, keyboard_said, line, ended) || ended; });
    // The line decides, not ended. It is still empty when the time ran out or the pipe closed
    // without a word.
    if (line != "ready") {
        problem = ended ? "the keyboard ended without getting ready"
                        : "the keyboard did not get ready: " + line;
        return wayland_start::failed;
    }
    return wayland_start::ready;
}

// One line out, one answer back. Anything but "done" gives false: another word, silence up to the
// limit or a closed pipe. Before start, keyboard_in is -1 and nothing is written.
bool wayland_session::type(const std::string& keys) {
    const std::string line = keys + "\n";
    if (keyboard_in < 0 ||
        write(keyboard_in, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        return false;
    }
    std::string answer;
    bool ended = false;
    wait_until([&] { return take_line(keyboard_out, keyboard_said, answer, ended) || ended; });
    return answer == "done";
}

// timeout turns a sway that does not answer into a status other than 0, so the call comes back
// with false instead of hanging.
bool wayland_session::command(const std::string& what) const {
    return run_process({"timeout", "-k", "5", "60", "swaymsg", what}) == 0;
}

// Searches swaymsg's JSON as plain text, so it depends on the spacing and the order of the fields.
// The closing quote in the pattern makes the title match only as a whole.
wayland_view wayland_session::view() const {
    wayland_view view;
    const std::string tree = output_of("timeout -k 5 60 swaymsg -t get_tree");
    const size_t name = tree.find("\"name\": \"zantik\"");
    if (name == std::string::npos)
        return view;
    // The node's own fields come before its name: the last "id" before it
    // begins the node.
    const size_t node = tree.rfind("\"id\":", name);
    // When no "id" was found, node is npos and this search finds nothing either; the test below
    // covers both. A rect after the name belongs to something else.
    const size_t rect = tree.find("\"rect\": {", node);
    if (node == std::string::npos || rect == std::string::npos || rect > name)
        return view;
    view.found = true;
    view.focused = flag_after(tree, "focused", node, name);
    // Each search begins at the rect, so the first "x", "y", "width" and "height" after it are its
    // own.
    view.rect = {number_after(tree, "x", rect), number_after(tree, "y", rect),
                 number_after(tree, "width", rect), number_after(tree, "height", rect)};
    // This field is looked for after the name, unlike those above. Any number but 0 counts as
    // fullscreen.
    const size_t mode = tree.find("\"fullscreen_mode\":", name);
    view.fullscreen = mode != std::string::npos && number_after(tree, "fullscreen_mode", name) != 0;
    return view;
}

bool wayland_session::capture(const wayland_rect& rect, rgb_picture& picture) const {
    const std::string path = runtime_dir + "/capture.png";
    // grim takes "x,y WxH": a rect of 160, 120, 960, 720 becomes "160,120 960x720".
    const std::string region = std::to_string(rect.x) + "," + std::to_string(rect.y) + " " +
                               std::to_string(rect.w) + "x" + std::to_string(rect.h);
    const bool taken = wait_until([&] {
        // Without this, a grim that failed could leave the picture of an earlier capture to be
        // read as the new one.
        std::remove(path.c_str());
        return run_process({"timeout", "-k", "5", "60", "grim", "-g", region, path}) == 0 &&
               read_png(path, picture);
    });
    if (!taken)
        picture = rgb_picture{};
    return taken;
}

// The time is taken before the signal, so what a test measures from it includes sway's end.
// end_process sets sway to -1, and the destructor then leaves it alone.
std::chrono::steady_clock::time_point wayland_session::kill_compositor() {
    const auto now = std::chrono::steady_clock::now();
    end_process(sway);
    return now;
}

// The keyboard is a client of sway and goes first. Members still at -1 are passed over, so this
// also works after a start that stopped halfway.
wayland_session::~wayland_session() {
    if (keyboard_in >= 0)
        close(keyboard_in);
    end_process(keyboard);
    if (keyboard_out >= 0)
        close(keyboard_out);
    end_process_politely(sway);
}

// Uses start_program and not zantik_window::start, which finds and focuses the window with X
// tools. Focus is asked of sway instead.
bool start_on_wayland(const wayland_session& session, zantik_window& window,
                      const std::string& folder) {
    const std::string binary = std::string(ZANTIK_BINARY_DIR) + "/zantik";
    if (!window.start_program(binary, folder, folder + "/output.txt", folder + "/timing.log"))
        return false;
    wayland_view view;
    if (!wait_until([&] {
            view = session.view();
            return view.found && view.focused;
        })) {
        // view keeps the last look, which tells a window without focus from no window at all.
        window.problem =
            view.found ? "the window never got the keyboard" : "sway shows no window titled zantik";
        return false;
    }
    return true;
}

bool send_on_wayland(wayland_session& session, const zantik_window& window, const std::string& keys,
                     size_t lines, std::string& problem) {
    // Counted before typing, or keys that arrive quickly would be missed: with 5 in the log and
    // lines at 2, the wait is for 7.
    const size_t before = window.log_count("key");
    if (!session.type(keys)) {
        problem = "the keyboard could not type " + keys;
        return false;
    }
    // The keyboard's "done" does not say the window has handled the keys, so the log is waited for
    // as well.
    if (!window.wait_for_keys(before + lines)) {
        problem = "after " + keys + " the window took " +
                  std::to_string(window.log_count("key") - before) + " of " +
                  std::to_string(lines) + " keys";
        return false;
    }
    return true;
}

bool faulty_wayland_desktop::start(const std::string& fault) {
    const std::string runtime_dir = make_scratch_folder();
    chmod(runtime_dir.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime_dir.c_str(), 1);
    const std::string said = runtime_dir + "/name.txt";
    pid = spawn({faulty_desktop_program, fault}, "", said);
    std::vector<std::string> name;
    int status = -1;
    wait_until([&] {
        // Read before the exit is looked at, so a name already written counts even if the program
        // has ended since.
        name = lines_of(said);
        if (!name.empty())
            return true;
        status = ::wait_for_exit(pid, std::chrono::milliseconds(0));
        return status >= 0;
    });
    if (name.empty()) {
        problem = status >= 0 ? "the faulty desktop ended with status " + std::to_string(status)
                              : "the faulty desktop told no display name";
        return false;
    }
    setenv("WAYLAND_DISPLAY", name[0].c_str(), 1);
    return true;
}

// Kills without asking first; with pid still at -1 nothing happens.
faulty_wayland_desktop::~faulty_wayland_desktop() {
    end_process(pid);
}
