/*
 * Runs external programs for tests: it brings up a private X server with openbox, starts a zantik
 * window in it and drives that window with xdotool and raw X requests. A test first starts the
 * session, which sets DISPLAY in the test's own environment, so the programs spawned afterwards
 * inherit it. The window then writes a timing log and an output file, and the waiting methods
 * reread these until the lines they want are there. A pid field of -1 means that nothing is left
 * to wait for or kill. Started windows are also kept in one shared list, which lets a wait notice
 * that a program has died.
 */
#include "x_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "display/formats/png/png_read.h"
#include "test_support.h"

// timeout sends SIGTERM after 60 s and SIGKILL 5 s later, so a hung tool costs at most about 65 s.
// The space at the end lets the tool's name be appended directly.
const std::string x_tool = "timeout -k 5 60 ";

namespace {

// The windows started and not yet seen to end by the test: once one has
// ended on its own, every wait is over (wait_is_over).
std::vector<zantik_window*> watched_windows;

// How long a wait goes on after the program it is about has ended: what
// it waits for may still come from a server the program spoke to (its
// window going away).
constexpr std::chrono::seconds after_the_end{5};

// The exit status of a program that has ended, as wait_for_exit gives it,
// without taking it (the test may still ask); -1 while it runs.
int status_if_ended(pid_t pid) {
    // With WNOHANG, waitid also returns 0 when the child is still running and then leaves si_pid
    // at 0. The zeroed info and the comparison with pid tell the two cases apart. WNOWAIT leaves
    // the child to be reaped later.
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
        info.si_pid != pid) {
        return -1;
    }
    // A program ended by a signal gives 128 plus the signal's number, as in a shell: SIGKILL (9)
    // gives 137.
    return info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
}

// The last count lines of a program's output, for a failure.
std::string last_lines(const std::string& text, size_t count) {
    // A line feed at the very end closes the last line and does not begin another, so the search
    // starts before it.
    size_t start = text.size();
    if (start > 0 && text[start - 1] == '\n')
        --start;
    // Each turn moves start back to the line feed in front of one more line. For "a\nb\nc\n" and a
    // count of 2, start goes 5, 3, 1, and the text from 2 on is "b\nc\n".
    while (start > 0 && count > 0) {
        const size_t feed = text.rfind('\n', start - 1);
        start = feed == std::string::npos ? 0 : feed;
        --count;
    }
    return text.substr(start == 0 ? 0 : start + 1);
}

// program_under_test_ended for the windows: true once one of them has
// ended on its own for after_the_end, reported once as a failure.
bool watched_window_ended() {
    for (zantik_window* window : watched_windows) {
        // Once the test itself has taken the exit status, pid is -1: an end the test asked about
        // is not a failure here.
        if (window->pid <= 0)
            continue;
        // A reported window keeps answering true, so later waits end at once without a second
        // failure.
        if (window->end_reported)
            return true;
        const int status = status_if_ended(window->pid);
        if (status < 0)
            continue;
        const auto now = std::chrono::steady_clock::now();
        // The zero time point stands for "not seen yet". The first call that finds the program
        // ended sets the time, and the grace period runs from there, not from the moment the
        // program really ended.
        if (window->ended_seen == std::chrono::steady_clock::time_point{})
            window->ended_seen = now;
        if (now - window->ended_seen < after_the_end)
            continue;
        window->end_reported = true;
        const std::string said = last_lines(window->output(), 20);
        ADD_FAILURE() << "zantik ended with status " << status
                      << (status > 128 ? " (signal " + std::to_string(status - 128) + ")" : "")
                      << " while the test waited on it; the end of what it wrote ("
                      << window->output_path << "):\n"
                      << (said.empty() ? "(nothing)" : said);
        return true;
    }
    return false;
}

}  // namespace

int run_command(const std::string& command) {
    return run_process({"sh", "-c", command}, {}, std::chrono::minutes(5));
}

// The name goes into the shell line as it is, so it has to be a plain program name. The shell's
// "command -v" gives status 0 when it finds it.
bool have_program(const char* name) {
    return run_command(std::string("command -v ") + name + " >/dev/null 2>&1") == 0;
}

const char* missing_x_program() {
    // The first one missing is the one reported. timeout is on the list because x_tool puts it
    // before the X tools' command lines.
    for (const char* program : {"Xvfb", "openbox", "xdotool", "import", "numlockx", "timeout"}) {
        if (!have_program(program))
            return program;
    }
    return nullptr;
}

// The exit status is not passed on: a command that fails without printing and one that has nothing
// to print both give an empty string.
std::string output_of(const std::string& command) {
    std::string out;
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr)
        return out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        out += buffer;
    pclose(pipe);
    // Callers compare window ids as text and take a line feed inside the result as a sign of
    // several windows, so the one at the end has to go.
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

pid_t spawn(const std::vector<std::string>& args, const std::string& folder,
            const std::string& output) {
    // The pointer array is built before the fork, so the child need not allocate memory between
    // fork and exec. It points into args, which outlives the call to execvp.
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const char* out_path = output.empty() ? "/dev/null" : output.c_str();
    pid_t pid = fork();
    if (pid == 0) {
        // The folder is changed before the output is opened and the program is looked up, so a
        // relative output path, or a relative program path with a slash in it, is taken from
        // folder. Statuses 126 and 127 tell a bad folder from a program that could not be run.
        if (!folder.empty() && chdir(folder.c_str()) != 0)
            _exit(126);
        int fd = open(out_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        int null_in = open("/dev/null", O_RDONLY);
        if (null_in >= 0)
            dup2(null_in, 0);
        execvp(argv[0], argv.data());
        // _exit skips the exit handlers and stdio buffers copied from the test process, which
        // would otherwise run or be written a second time.
        _exit(127);
    }
    return pid;
}

// Not by wait_until: a program is waited for to its end even where the
// test has failed (the X server, asked to end, takes its socket away).
int wait_for_exit(pid_t pid, std::chrono::milliseconds limit) {
    // To waitpid, 0 and -1 stand for groups of children, so a pid that names no program must not
    // reach it.
    if (pid <= 0)
        return -1;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int raw = 0;
        const pid_t done = waitpid(pid, &raw, WNOHANG);
        // This reaps the child, after which the system may give its number to another process. A
        // caller that gets a status of 0 or more must forget the pid.
        if (done == pid)
            return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        // The deadline is checked after asking, so a limit of 0 still asks once. A pid that is no
        // child of the test, or was reaped before, also gives -1.
        if (done < 0 || std::chrono::steady_clock::now() >= deadline)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void end_process(pid_t& pid) {
    if (pid <= 0)
        return;
    // SIGKILL cannot be caught or ignored, so the wait without a deadline comes to an end. With
    // pid then at -1, a second call does nothing.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

void end_process_politely(pid_t& pid) {
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    // When the program went in time, pid is -1 and the end_process below has nothing to do;
    // otherwise that call kills it.
    if (wait_for_exit(pid, std::chrono::seconds(30)) >= 0)
        pid = -1;
    end_process(pid);
}

bool read_png(const std::string& path, rgb_picture& picture) {
    decoded_png image;
    std::string error;
    if (!read_png_file(path, 1 << 16, image, error))
        return false;
    picture.width = image.width;
    picture.height = image.height;
    picture.indexed = image.indexed;
    picture.rgb = png_rgb(image);
    return true;
}

picture_area picture_box(const rgb_picture& picture) {
    // The edges start outside the picture on the wrong sides, so the first pixel that is not black
    // sets all four. right still at -1 means that there was none, and the box is then all zeros.
    int left = picture.width, right = -1, top = picture.height, bottom = -1;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            if (picture.black(x, y))
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0)
        return {};
    // Both edges are inside the box, hence the 1: columns 10 to 19 are 10 wide.
    return {left, top, right - left + 1, bottom - top + 1};
}

bool near_box(const rgb_picture& picture, const picture_area& expected) {
    const picture_area b = picture_box(picture);
    return std::abs(b.x - expected.x) <= 2 && std::abs(b.y - expected.y) <= 2 &&
           std::abs(b.w - expected.w) <= 2 && std::abs(b.h - expected.h) <= 2;
}

int screen_mismatches(const rgb_picture& window, const rgb_picture& screen, int step_x, int step_y,
                      int tolerance) {
    // A picture of another size shows none of them.
    if (window.width != 960 || window.height != 720 || screen.width < 320 * step_x ||
        screen.height < 200 * step_y) {
        return 320 * 200;
    }
    int count = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            // The enlarged screen is sampled at the top left of each block, the window near the
            // middle of each pixel's area. The row is 3.6y + 1.8 in whole numbers: y = 1 gives 54
            // / 10 = 5, and y = 199 gives 718, still inside the 720 rows.
            const uint8_t* colour = screen.at(step_x * x, step_y * y);
            const uint8_t* shown = window.at(3 * x + 1, (36 * y + 18) / 10);
            if (std::abs(shown[0] - colour[0]) > tolerance ||
                std::abs(shown[1] - colour[1]) > tolerance ||
                std::abs(shown[2] - colour[2]) > tolerance) {
                ++count;
            }
        }
    }
    return count;
}

bool headless_intro(rgb_picture& picture) {
    const std::string folder = make_scratch_folder();
    copy_game_art(folder);
    // The i in the script is the name of the picture read back below as i.png.
    write_file(folder + "/keys.txt", {'<', 's', 'h', 'o', 't', ' ', 'i', '>'});
    // The script ends at its last key, with status 3.
    const int status =
        run_command(std::string(ZANTIK_BINARY_DIR) + "/zantik-headless --dir " + folder +
                    " --keys " + folder + "/keys.txt --shots " + folder + " >/dev/null 2>&1");
    return status == 3 && read_png(folder + "/i.png", picture) && picture.width == 320 &&
           picture.height == 200;
}

// The file is looked for first: a program that makes it and ends at once gives -1 and is not
// reaped here. A status of 0 or more means the pid has been reaped and must be dropped.
int wait_for_file_or_exit(pid_t pid, const std::string& path) {
    int status = -1;
    wait_until([&] {
        if (file_exists(path))
            return true;
        status = ::wait_for_exit(pid, std::chrono::milliseconds(0));
        return status >= 0;
    });
    return status;
}

x_start x_session::start() {
    int fds[2];
    if (pipe(fds) != 0) {
        problem = "no pipe for Xvfb's display number";
        return x_start::failed;
    }
    // The child inherits the pipe's write end under the same number, so the number can be passed
    // on the command line.
    const std::string fd = std::to_string(fds[1]);
    xvfb = spawn({"Xvfb", "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"},
                 "", "");
    // The test has to close its own copy of the write end; while it is open, the read below would
    // never see the end of the pipe when Xvfb dies.
    close(fds[1]);
    std::string number;
    bool ended = false;
    wait_until([&] {
        pollfd ready{fds[0], POLLIN, 0};
        // poll with no waiting time guards each one-byte read, so the condition never blocks and
        // wait_until keeps control of the time. A closed pipe also counts as ready, and the read
        // then gives 0.
        while (!ended && poll(&ready, 1, 0) > 0) {
            char c;
            if (read(fds[0], &c, 1) != 1) {
                ended = true;  // Xvfb closed the pipe: it is gone
            } else {
                number += c;
            }
        }
        return ended || number.find('\n') != std::string::npos;
    });
    close(fds[0]);
    // Without the line feed the number may be cut short, "1" of "12" for instance, so it is not
    // used. An Xvfb that ended counts as unable to run here; one that is merely silent counts as a
    // failure.
    if (number.find('\n') == std::string::npos) {
        if (ended) {
            problem = "Xvfb ended without a display";
            return x_start::cannot_run;
        }
        problem = "Xvfb gave no display number";
        return x_start::failed;
    }
    number.pop_back();
    setenv("DISPLAY", (":" + number).c_str(), 1);

    // openbox claims the screen long before it handles windows: a window
    // mapped in between may never be shown, and SDL then waits for it for
    // ever. Its startup command runs once it is ready.
    const std::string folder = make_scratch_folder();
    const std::string ready = folder + "/openbox-ready";
    const std::string said = folder + "/openbox.txt";
    openbox = spawn({"openbox", "--startup", "touch '" + ready + "'"}, "", said);
    const int status = wait_for_file_or_exit(openbox, ready);
    if (status >= 0) {
        // The wait has already reaped openbox, so the destructor must not send a signal to that
        // number.
        openbox = -1;
        const std::vector<uint8_t> text = read_file(said);
        problem = "openbox ended with status " + std::to_string(status) + ": " +
                  std::string(text.begin(), text.end());
        return x_start::failed;
    }
    if (!file_exists(ready)) {
        problem = "openbox did not get ready";
        return x_start::failed;
    }
    if (run_command(x_tool + "numlockx on") != 0) {
        problem = "numlockx could not set Num Lock";
        return x_start::failed;
    }
    return x_start::ready;
}

x_session::~x_session() {
    // openbox is a client of Xvfb and goes first. For a session that never started, both pids are
    // -1 and nothing happens.
    end_process(openbox);
    end_process_politely(xvfb);
}

bool zantik_window::start(const std::string& binary, const std::string& folder,
                          const std::string& output, const std::string& log,
                          const std::vector<std::string>& arguments) {
    if (!start_program(binary, folder, output, log, arguments))
        return false;
    // A search that meets a window as it goes away fails: it is asked again,
    // until exactly one window has the name (a replay's says so after it).
    if (!wait_until([&] {
            // The anchored pattern keeps out windows that merely have zantik somewhere in their
            // names. The last answer stays in window, so the message below shows whether none or
            // several were found.
            window = output_of(x_tool + "xdotool search --name '^zantik(: replay of .*)?$'");
            return !window.empty() && window.find('\n') == std::string::npos;
        })) {
        problem = "no one window named zantik: " + window;
        return false;
    }
    // The keys xdotool sends go to the window that has the focus.
    if (!wait_until([&] {
            // Only the server's own answer about the focus counts; the status of windowactivate is
            // ignored, and the next turn asks again.
            if (output_of(x_tool + "xdotool getwindowfocus") == window)
                return true;
            run_command(x_tool + "xdotool windowactivate --sync " + window + " >/dev/null 2>&1");
            return false;
        })) {
        problem = "the window never got the keyboard";
        return false;
    }
    return true;
}

bool zantik_window::start_program(const std::string& binary, const std::string& folder,
                                  const std::string& output, const std::string& log,
                                  const std::vector<std::string>& arguments) {
    log_path = log;
    output_path = output;
    capture_path = log + ".capture.png";
    // This changes the test's own environment, which the spawned program inherits, so it has to
    // come before spawn.
    setenv("ZANTIK_LATENCY_LOG", log_path.c_str(), 1);
    // Libraries of the desktop keep memory to the end; that is theirs.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    std::vector<std::string> command = {binary};
    command.insert(command.end(), arguments.begin(), arguments.end());
    pid = spawn(command, folder, output_path);
    // The end of an earlier program started through the same object must not count against the new
    // one.
    ended_seen = {};
    end_reported = false;
    // The list holds plain pointers, one for each window object even if it is started twice; the
    // destructor takes the pointer out again.
    if (std::find(watched_windows.begin(), watched_windows.end(), this) == watched_windows.end())
        watched_windows.push_back(this);
    program_under_test_ended = watched_window_ended;
    // SDL may make the window anew for its renderer; the window that showed
    // the first frame is the one that stays.
    if (!wait_until([&] { return log_count("first_present") > 0 || !running(); })) {
        problem = "no first frame";
        return false;
    }
    if (!running()) {
        problem = "zantik ended at the start with status " + std::to_string(exit_status) + ": " +
                  this->output();
        return false;
    }
    return true;
}

bool zantik_window::running() {
    if (pid <= 0)
        return false;
    // Finding the program ended also reaps it, so the status is kept in exit_status and pid is
    // cleared. Later calls then give false without asking the system.
    const int status = ::wait_for_exit(pid, std::chrono::milliseconds(0));
    if (status < 0)
        return true;
    exit_status = status;
    pid = -1;
    return false;
}

const std::vector<const char*> named_keys = {
    "Return", "KP_Enter", "BackSpace", "Tab",  "Escape", "Up",     "Down", "Left", "Right",
    "Home",   "End",      "Prior",     "Next", "Insert", "Delete", "F1",   "F9",
};

// The entries go by position with the keys sent: 97, 43 and 81 are a, + and Q, then come the 17 of
// named_keys in their order, so a change there needs one here. A key without a character gives 0
// and then its scan code, as Up gives "0 72".
const std::vector<std::string> pc_keyboard_bytes = {
    "97",   "43",   "81",   "13",   "13",   "8",    "9",    "27",   "0 72", "0 80",
    "0 75", "0 77", "0 71", "0 79", "0 73", "0 81", "0 82", "0 83", "0 59", "0 67",
    "52",            // KP_4, Num Lock on
    "0 75", "0 72",  // KP_5 gives nothing; KP_4 and KP_8 with Num Lock off
    "56",   "46",    // KP_8 and KP_. with Num Lock on
};

void use_renderer(const std::string& renderer) {
    if (!renderer.empty()) {
        setenv("SDL_RENDER_DRIVER", renderer.c_str(), 1);
    } else {
        // Removing the variable matters as much as setting it: a choice made earlier in the same
        // process would otherwise carry over.
        unsetenv("SDL_RENDER_DRIVER");
    }
}

x_start start_window_test(x_session& x, const std::string& binary, std::string& why) {
    // The cheap checks come before any process of the session is started. For failed, why is left
    // alone and the reason is in x.problem.
    if (access(binary.c_str(), X_OK) != 0) {
        why = "zantik was not built";
        return x_start::cannot_run;
    }
    if (const char* missing = missing_x_program()) {
        why = std::string(missing) + " is not installed";
        return x_start::cannot_run;
    }
    const x_start started = x.start();
    if (started == x_start::cannot_run)
        why = "Xvfb cannot start here: " + x.problem;
    return started;
}

bool window_session_started(x_session& x, const std::string& binary) {
    std::string why;
    const x_start started = start_window_test(x, binary, why);
    if (started == x_start::cannot_run) {
        // GTEST_SKIP and FAIL return from the function they stand in and need it to return void,
        // so each gets a small lambda. They do not leave this function, hence the return false
        // after them.
        [&] { GTEST_SKIP() << why; }();
        return false;
    }
    if (started != x_start::ready) {
        [&] { FAIL() << x.problem; }();
        return false;
    }
    return true;
}

std::string zantik_window::output() const {
    const std::vector<uint8_t> bytes = read_file(output_path);
    return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> zantik_window::log_lines(const std::string& kind) const {
    std::ifstream in(log_path);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        // rfind from position 0 tests the start of the line only. The space belongs to the match,
        // so kind "key" does not pick up lines of a kind that merely begins with those letters.
        if (line.rfind(kind + " ", 0) == 0)
            lines.push_back(line.substr(kind.size() + 1));
    }
    return lines;
}

std::vector<std::string> zantik_window::key_bytes() const {
    std::vector<std::string> keys;
    for (const std::string& line : log_lines("key")) {
        std::istringstream in(line);
        long long time = 0;
        long long changes = 0;
        in >> time >> changes;
        std::string bytes;
        std::getline(in, bytes);
        // What follows the two numbers still has its separating space. From "5120 3 0 72" the rest
        // is " 0 72" and the entry "0 72"; a key without bytes leaves nothing to cut.
        keys.push_back(bytes.empty() ? bytes : bytes.substr(1));
    }
    return keys;
}

bool zantik_window::wait_for_loads(size_t count) const {
    return wait_until([&] { return log_count("load") >= count; });
}

bool zantik_window::wait_for_keys(size_t count) const {
    return wait_until([&] { return log_count("key") >= count; });
}

bool zantik_window::wait_for_reads() const {
    return wait_until([&] {
        size_t bytes = 0;
        // The bytes of a key are one more than its spaces: "0 72" counts 2, "97" counts 1 and an
        // empty entry 0. The sum is compared with the number of "read" lines, and both are taken
        // afresh on each try.
        for (const std::string& key : key_bytes())
            bytes += static_cast<size_t>(std::count(key.begin(), key.end(), ' ')) + !key.empty();
        return log_count("read") >= bytes;
    });
}

bool zantik_window::key(const std::string& keys) const {
    return run_command(x_tool + "xdotool key --delay 30 " + keys) == 0;
}

namespace {

// A connection to the session's X server speaking X's protocol itself
// (little-endian, no authorisation), for requests xdotool has no command
// for. Every read has a deadline.
struct x_connection {
    int fd = -1;
    ~x_connection() {
        if (fd >= 0)
            close(fd);
    }

    // False when the connection ends first or they do not come in 20 s.
    bool read_exactly(unsigned char* bytes, size_t count) const {
        // The deadline covers the whole count, not each piece. poll waits at most 100 ms at a
        // time, so the time is checked again even if the server stays silent.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (count > 0 && std::chrono::steady_clock::now() < give_up) {
            pollfd ready{fd, POLLIN, 0};
            if (poll(&ready, 1, 100) != 1)
                continue;
            const ssize_t got = read(fd, bytes, count);
            if (got <= 0)
                return false;
            bytes += got;
            count -= static_cast<size_t>(got);
        }
        return count == 0;
    }

    bool write_all(const std::vector<unsigned char>& bytes) const {
        // One write has to take everything, and a partial one counts as failure; the requests sent
        // here are a few dozen bytes.
        return write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }

    // Connects and reads the server's whole answer to the setup.
    bool open_session_display() {
        const char* display = std::getenv("DISPLAY");
        // Only a local display such as ":99" is accepted, which becomes the socket X99; atoi stops
        // at a screen suffix such as ".0".
        if (display == nullptr || display[0] != ':')
            return false;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "/tmp/.X11-unix/X%d",
                      std::atoi(display + 1));
        fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0 || connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            return false;
        unsigned char head[8];
        // The setup request says: 'l' for little-endian, protocol 11.0, and zero lengths for the
        // authorisation's name and data. A first byte of 1 in the answer means accepted.
        if (!write_all({'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0}) || !read_exactly(head, 8) ||
            head[0] != 1)
            return false;
        // Bytes 6 and 7 give the length of the rest in words of four bytes: 16 and 1 make 272
        // words, 1088 bytes. It has to be read to its end, or the next reply would be looked for
        // in the middle of it.
        std::vector<unsigned char> rest(4u * (head[6] | head[7] << 8));
        return read_exactly(rest.data(), rest.size());
    }

    // The requests, then GetInputFocus (opcode 43), whose answer says the
    // server has carried them out.
    bool send_then_sync(std::vector<unsigned char> requests) const {
        requests.insert(requests.end(), {43, 0, 1, 0});
        unsigned char reply[32];
        // The server works through a connection's requests in order. If one of them fails, its
        // error arrives first, with 0 as its first byte, and the result is false.
        return write_all(requests) && read_exactly(reply, sizeof reply) && reply[0] == 1;
    }

    // InternAtom: the atom of a name, 0 when it could not be had.
    uint32_t atom(const std::string& name) const {
        std::vector<unsigned char> request = {16, 0, 0, 0, 0, 0, 0, 0};
        request.insert(request.end(), name.begin(), name.end());
        // Requests are whole words, so the name is padded: WM_PROTOCOLS has 12 letters and makes 8
        // + 12 = 20 bytes, 5 words. The name's length is written into a single byte, so it must
        // stay below 256.
        request.resize((request.size() + 3) / 4 * 4, 0);
        request[2] = static_cast<unsigned char>(request.size() / 4);
        request[4] = static_cast<unsigned char>(name.size());
        unsigned char reply[32];
        if (!write_all(request) || !read_exactly(reply, sizeof reply) || reply[0] != 1)
            return 0;
        return reply[8] | reply[9] << 8 | reply[10] << 16 | static_cast<uint32_t>(reply[11]) << 24;
    }
};

void put_word(std::vector<unsigned char>& bytes, uint32_t word) {
    // Lowest byte first, matching the byte order announced in the connection's setup.
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<unsigned char>(word >> (8 * i)));
}

}  // namespace

bool zantik_window::close_as_the_desktop_does() const {
    // Base 0 takes decimal as well as 0x numbers. An empty or unreadable id gives 0, which is
    // turned away below.
    const uint32_t id = static_cast<uint32_t>(std::strtoul(window.c_str(), nullptr, 0));
    x_connection x;
    if (id == 0 || !x.open_session_display())
        return false;
    const uint32_t protocols = x.atom("WM_PROTOCOLS");
    const uint32_t delete_window = x.atom("WM_DELETE_WINDOW");
    if (protocols == 0 || delete_window == 0)
        return false;
    // SendEvent (opcode 25, 11 words) of a ClientMessage (33, format 32)
    // to the window: WM_PROTOCOLS, WM_DELETE_WINDOW, the current time.
    std::vector<unsigned char> requests = {25, 0, 11, 0};
    put_word(requests, id);
    put_word(requests, 0);  // no event mask: to the window's client
    const std::vector<unsigned char> message_head = {33, 32, 0, 0};
    requests.insert(requests.end(), message_head.begin(), message_head.end());
    put_word(requests, id);
    put_word(requests, protocols);
    put_word(requests, delete_window);
    // The first zero is the time; the other three fill the event up to its fixed 32 bytes. With
    // the request's own three words in front, that makes the 11 words announced.
    for (int i = 0; i < 4; ++i)
        put_word(requests, 0);
    return x.send_then_sync(requests);
}

bool zantik_window::cut_connection(std::chrono::steady_clock::time_point& moment) const {
    const uint32_t id = static_cast<uint32_t>(std::strtoul(window.c_str(), nullptr, 0));
    x_connection x;
    if (id == 0 || !x.open_session_display())
        return false;
    // KillClient (opcode 113, 2 words) of the window's resource.
    std::vector<unsigned char> request = {113, 0, 2, 0};
    put_word(request, id);
    // Taken just before the request is written, so a time measured from here includes the server's
    // work.
    moment = std::chrono::steady_clock::now();
    return x.send_then_sync(request);
}

bool zantik_window::send(const std::string& keys, size_t lines) const {
    // Counted before sending: a key handled quickly would otherwise already be in the count, and
    // the wait would expect one too many.
    const size_t before = log_count("key");
    return key(keys) && wait_for_keys(before + lines);
}

bool zantik_window::capture(rgb_picture& picture) const {
    const bool taken = wait_until([&] {
        // The old file goes first, so that a failed import cannot pass off the previous picture as
        // a new one.
        std::remove(capture_path.c_str());
        run_command(x_tool + "import -window " + window + " " + capture_path + " >/dev/null 2>&1");
        return read_png(capture_path, picture);
    });
    if (!taken)
        picture = rgb_picture{};
    return taken;
}

int zantik_window::wait_for_exit(std::chrono::milliseconds limit) {
    // Once the end has been seen, the stored status is given again, however often it is asked for;
    // it is -1 if no program was ever started.
    if (pid <= 0)
        return exit_status;
    // A test that has failed fatally ends rather than waits.
    if (::testing::Test::HasFatalFailure())
        limit = std::chrono::milliseconds(0);
    const int status = ::wait_for_exit(pid, limit);
    if (status >= 0) {
        exit_status = status;
        pid = -1;
    }
    return status;
}

zantik_window::~zantik_window() {
    end_process(pid);
    // The list must not keep a pointer to a window that is gone, since later waits go through it.
    watched_windows.erase(std::remove(watched_windows.begin(), watched_windows.end(), this),
                          watched_windows.end());
}

int64_t five_block_start_time() {
    // Tries every 16-bit seed. With a chance of about 1 in 7 for each stone, five in a row come
    // once in some 16807 seeds, so a few of the 65536 can be expected to do; the first is taken.
    for (uint32_t seed = 0; seed < 65536; ++seed) {
        uint32_t state = seed;
        int blocks = 0;
        for (; blocks < 5; ++blocks) {
            state = state * 1103515245u + 12345u;
            // The stone comes from bits 16 to 30 of the state, modulo 7; the multiplication wraps
            // at 32 bits, which unsigned arithmetic allows.
            if (((state >> 16) & 0x7FFFu) % 7 != 5)
                break;
        }
        if (blocks == 5)
            return seed + 7 * 65536;
    }
    return -1;
}
