/*
 * Test support that drives real programs on a private X display. spawn forks every long-running
 * program here, and wait_for_exit and end_process collect it, while short helper commands go
 * through run_command or output_of and block until done. An x_session has to start before a
 * zantik_window, because it puts DISPLAY into this process's environment, from which later
 * children inherit it. A zantik_window then sends keys by window id and observes the program
 * through its log file and captured pictures.
 */
#include "x_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "display/png/png_read.h"
#include "test_support.h"

using steady = std::chrono::steady_clock;

int run_command(const std::string& command) {
    return run_process({"sh", "-c", command}, {}, std::chrono::minutes(5));
}

bool have_program(const char* name) {
    return run_command(std::string("command -v ") + name + " >/dev/null 2>&1") == 0;
}

std::string output_of(const std::string& command) {
    std::string out;
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr)
        return out;
    char buffer[256];
    // A line longer than 255 characters arrives in several pieces, which the appending joins
    // again.
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        out += buffer;
    pclose(pipe);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

pid_t spawn(const std::vector<std::string>& args, const std::string& folder,
            const std::string& output) {
    // The pointers refer to the strings in args, so they stay valid up to the exec; execvp needs
    // the closing null.
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const char* out_path = output.empty() ? "/dev/null" : output.c_str();
    pid_t pid = fork();
    if (pid == 0) {
        // The child leaves with _exit so that it does not flush stdio buffers copied from the
        // parent. As in a shell, 126 and 127 mark a program that never ran.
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
        _exit(127);
    }
    return pid;
}

int wait_for_exit(pid_t pid, std::chrono::milliseconds limit) {
    auto deadline = steady::now() + limit;
    for (;;) {
        int status = 0;
        pid_t done = waitpid(pid, &status, WNOHANG);
        // Death by signal is reported as in a shell: SIGKILL (9) gives 137. That keeps -1 free for
        // the timeout.
        if (done == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (steady::now() > deadline)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void end_process(pid_t& pid) {
    if (pid <= 0)
        return;
    // SIGKILL cannot be caught, so the blocking waitpid that reaps the child comes to an end.
    // Setting pid to -1 makes a second call harmless.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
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

bool x_session::start() {
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    std::string fd = std::to_string(fds[1]);
    xvfb = spawn(
        {"Xvfb", "-displayfd", fd, "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"},
        "", "");
    // Xvfb inherited its own copy of the write end. With this one closed, read reports end of file
    // if Xvfb dies, and the loop stops before the deadline.
    close(fds[1]);
    std::string number;
    pollfd wait{fds[0], POLLIN, 0};
    auto deadline = steady::now() + std::chrono::seconds(10);
    while (steady::now() < deadline && number.find('\n') == std::string::npos) {
        if (poll(&wait, 1, 100) > 0) {
            char c;
            if (read(fds[0], &c, 1) != 1)
                break;
            number += c;
        }
    }
    close(fds[0]);
    // Only the line feed proves the number complete: "12" could be the start of "123". After a
    // failure xvfb stays set, and the destructor ends it.
    if (number.find('\n') == std::string::npos)
        return false;
    number.pop_back();
    setenv("DISPLAY", (":" + number).c_str(), 1);
    openbox = spawn({"openbox"}, "", "");
    // openbox is up once it has claimed the screen.
    for (int i = 0; i < 100; ++i) {
        if (output_of("timeout -k 2 20 xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") !=
            std::string::npos) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    run_command("timeout -k 2 20 numlockx on");
    return true;
}

x_session::~x_session() {
    end_process(openbox);
    end_process(xvfb);
}

bool zantik_window::start(const std::string& binary, const std::string& folder,
                          const std::string& output_path, const std::string& log) {
    log_path = log;
    capture_path = log + ".capture.png";
    setenv("ZANTIK_LATENCY_LOG", log_path.c_str(), 1);
    // Libraries of the desktop keep memory to the end; that is theirs.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    pid = spawn({binary}, folder, output_path);
    window = output_of("timeout 10 xdotool search --sync --name '^zantik$' | head -1");
    if (window.empty())
        return false;
    run_command("timeout -k 2 20 xdotool windowactivate --sync " + window + " >/dev/null 2>&1");
    return true;
}

std::vector<std::string> zantik_window::log_lines(const std::string& kind) const {
    std::ifstream in(log_path);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        // The space in the prefix keeps longer words out: for kind "load", "load 7" yields "7" and
        // "loads 7" is skipped. An unreadable log gives an empty list.
        if (line.rfind(kind + " ", 0) == 0)
            lines.push_back(line.substr(kind.size() + 1));
    }
    return lines;
}

bool zantik_window::wait_for_loads(size_t count) const {
    auto deadline = steady::now() + std::chrono::seconds(20);
    while (steady::now() < deadline && log_lines("load").size() < count) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (log_lines("load").size() < count)
        return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return true;
}

void zantik_window::key(const std::string& keys) const {
    run_command("timeout -k 2 20 xdotool key --delay 30 " + keys);
}

bool zantik_window::capture(rgb_picture& picture) const {
    // import now and then never returns from its grab of the server: give
    // each try a time limit and try again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Without the removal, a failed import would leave the previous picture to be read as the
        // new one.
        std::remove(capture_path.c_str());
        run_command("timeout -k 2 15 import -window " + window + " " + capture_path +
                    " >/dev/null 2>&1");
        if (read_png(capture_path, picture))
            return true;
    }
    return false;
}

int zantik_window::wait_for_exit(std::chrono::milliseconds limit) {
    int status = ::wait_for_exit(pid, limit);
    // The child has been reaped and its number may be reused, so the destructor must not signal
    // it. After a timeout pid is kept.
    if (status >= 0)
        pid = -1;
    return status;
}

zantik_window::~zantik_window() {
    end_process(pid);
}
