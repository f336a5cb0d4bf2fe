/*
 * Starts programs with their standard streams tied to files and collects their exit statuses, with
 * one set of functions built on the Windows process API and another on fork, execvp and waitpid. A
 * started program is held in a process value by its handle or pid; a finished wait or end_process
 * clears that value, which makes a second call harmless. run_process joins start, wait and forced
 * end, and output_of_process builds on it with a scratch file. program_on_path stands apart and
 * only searches folders.
 */
#include "process.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "test_support.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;
using steady = std::chrono::steady_clock;

#ifdef _WIN32

namespace {

std::wstring wide(const std::string& text) {
    // MultiByteToWideChar treats a length of 0 as an error, so empty text never reaches it.
    if (text.empty())
        return {};
    // The first call only measures; the second fills a string of that size. The length is passed
    // explicitly, so no terminating zero is counted.
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(),
                        length);
    return result;
}

// One argument as the C runtime's parser reads it back: quoted, with the
// backslashes before a quote doubled.
void append_argument(std::wstring& line, const std::wstring& argument) {
    if (!line.empty())
        line += L' ';
    // An argument without blanks or quotes can go in bare, since backslashes are literal unless a
    // quote follows. An empty one needs the quotes, or it would vanish from the line.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += argument;
        return;
    }
    line += L'"';
    size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are held back until the next character shows whether they need doubling. One
        // backslash before a quote becomes three and the quote: two for the backslash, one to
        // escape the quote. Before any other character they are written unchanged.
        if (c == L'"')
            line.append(2 * backslashes + 1, L'\\');
        else
            line.append(backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    // The closing quote comes next, so trailing backslashes are doubled too; otherwise the last
    // would escape that quote and the argument would run on into the next.
    line.append(2 * backslashes, L'\\');
    line += L'"';
}

HANDLE inheritable(const std::string& path, bool writing) {
    // TRUE makes the handle inheritable; without it the child could not use it as a standard
    // stream.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const std::wstring name = path.empty() ? L"NUL" : wide(path);
    return CreateFileW(name.c_str(), writing ? GENERIC_WRITE : GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                       writing ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The test's environment with the options' changes, as CreateProcessW
// takes it.
std::wstring environment_block(const process_options& options) {
    std::vector<std::wstring> entries;
    wchar_t* strings = GetEnvironmentStringsW();
    // The strings lie one after another, each ended by a zero, and an empty string ends the list.
    for (const wchar_t* p = strings; *p != L'\0'; p += wcslen(p) + 1)
        entries.emplace_back(p);
    FreeEnvironmentStringsW(strings);
    for (const auto& [name, value] : options.environment) {
        // The equals sign is part of the comparison, so changing PATH leaves PATHEXT alone. Case
        // is ignored, as Windows does with variable names, so a variable spelled Path is replaced
        // as well.
        const std::wstring key = wide(name) + L"=";
        for (auto it = entries.begin(); it != entries.end();) {
            if (_wcsnicmp(it->c_str(), key.c_str(), key.size()) == 0)
                it = entries.erase(it);
            else
                ++it;
        }
        if (!value.empty())
            entries.push_back(key + wide(value));
    }
    std::wstring block;
    for (const std::wstring& entry : entries) {
        block += entry;
        block += L'\0';
    }
    // The block ends with one more zero after the last entry's own.
    block += L'\0';
    return block;
}

}  // namespace

bool process::running() const {
    return handle != nullptr;
}

bool start_process(const std::vector<std::string>& args, const process_options& options,
                   process& child) {
    std::wstring line;
    for (const std::string& arg : args)
        append_argument(line, wide(arg));
    HANDLE input = inheritable(options.input_file, false);
    HANDLE output = inheritable(options.output_file, true);
    // When both names are equal, both streams share one handle and so one file position. Opening
    // the file twice would let them write over each other.
    HANDLE error =
        options.error_file == options.output_file ? output : inheritable(options.error_file, true);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = error;
    std::wstring environment = environment_block(options);
    const std::wstring folder = wide(options.folder);
    PROCESS_INFORMATION info{};
    // The handles are tested first, so CreateProcessW is not called when a file could not be
    // opened. It may write into the command line, which is why it gets line.data() rather than a
    // constant string.
    const bool started =
        input != INVALID_HANDLE_VALUE && output != INVALID_HANDLE_VALUE &&
        error != INVALID_HANDLE_VALUE &&
        CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE,
                       CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, environment.data(),
                       folder.empty() ? nullptr : folder.c_str(), &startup, &info) != 0;
    // Why it could not start goes into the test's output: under wine, under
    // load, it is the one clue to a failure that does not come again.
    const DWORD why = started ? 0 : GetLastError();
    for (HANDLE h : {input, output, error}) {
        if (h != INVALID_HANDLE_VALUE && (h != error || error != output))
            CloseHandle(h);
    }
    if (!started) {
        const char* step = input == INVALID_HANDLE_VALUE    ? "opening its input"
                           : output == INVALID_HANDLE_VALUE ? "opening its output"
                           : error == INVALID_HANDLE_VALUE  ? "opening its error output"
                                                            : "CreateProcessW";
        std::fprintf(stderr, "process: cannot start %s: %s failed, error %lu\n",
                     args.empty() ? "" : args[0].c_str(), step, static_cast<unsigned long>(why));
        return false;
    }
    // Only the process handle is kept; child owns it until wait_for_process or end_process closes
    // it.
    CloseHandle(info.hThread);
    child.handle = info.hProcess;
    return true;
}

int wait_for_process(process& child, std::chrono::milliseconds limit) {
    if (child.handle == nullptr)
        return -1;
    const DWORD waited = WaitForSingleObject(child.handle, static_cast<DWORD>(limit.count()));
    if (waited == WAIT_FAILED)
        std::fprintf(stderr, "process: cannot wait for a program: error %lu\n",
                     static_cast<unsigned long>(GetLastError()));
    // At the limit the handle stays open, so the caller can wait again or call end_process.
    if (waited != WAIT_OBJECT_0)
        return -1;
    DWORD code = 0;
    GetExitCodeProcess(child.handle, &code);
    CloseHandle(child.handle);
    child.handle = nullptr;
    return static_cast<int>(code);
}

void end_process(process& child) {
    if (child.handle == nullptr)
        return;
    TerminateProcess(child.handle, 137);
    // TerminateProcess only requests the end. Waiting for it means the program is gone before the
    // caller goes on, for instance to delete its output file.
    WaitForSingleObject(child.handle, INFINITE);
    CloseHandle(child.handle);
    child.handle = nullptr;
}

#else

bool process::running() const {
    return pid > 0;
}

bool start_process(const std::vector<std::string>& args, const process_options& options,
                   process& child) {
    if (args.empty())
        return false;
    // The pointers lead into the strings of args, which stay alive through the call. execvp wants
    // a null pointer at the end of the list.
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // Everything the child needs is made before the fork.
    const std::string input = options.input_file.empty() ? "/dev/null" : options.input_file;
    const std::string output = options.output_file.empty() ? "/dev/null" : options.output_file;
    const std::string error = options.error_file.empty() ? "/dev/null" : options.error_file;
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        // The folder is changed before the files are opened, so relative file names are resolved
        // inside options.folder. The child leaves through _exit, which neither runs the test's
        // exit handlers nor flushes its copied output buffers a second time.
        if (!options.folder.empty() && chdir(options.folder.c_str()) != 0)
            _exit(126);
        // Only the child's copy of the environment changes. It is done before execvp, so a PATH
        // given here also governs the search for args[0].
        for (const auto& [name, value] : options.environment) {
            if (value.empty())
                unsetenv(name.c_str());
            else
                setenv(name.c_str(), value.c_str(), 1);
        }
        const int in = open(input.c_str(), O_RDONLY);
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // One shared descriptor gives both streams a common file position, so neither overwrites
        // the other.
        const int err =
            error == output ? out : open(error.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(126);
        // execvp returns only on failure. By then start_process has returned true in the parent,
        // so the 126 and 127 used here arrive as exit statuses from wait_for_process.
        execvp(argv[0], argv.data());
        _exit(127);
    }
    child.pid = pid;
    return true;
}

int wait_for_process(process& child, std::chrono::milliseconds limit) {
    if (child.pid <= 0)
        return -1;
    const auto deadline = steady::now() + limit;
    for (;;) {
        int status = 0;
        // With WNOHANG waitpid returns 0 while the program runs. Asking before looking at the
        // clock means a program that has already finished is collected even with a limit of 0.
        const pid_t done = waitpid(child.pid, &status, WNOHANG);
        if (done == child.pid) {
            // The program is reaped now and the system may reuse its number, so it must not be
            // waited for or killed again.
            child.pid = -1;
            // A program ended by signal 9 gives 128 + 9 = 137.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        // The pid is kept here, so end_process can still act on the program.
        if (done < 0 || steady::now() > deadline)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void end_process(process& child) {
    if (child.pid <= 0)
        return;
    kill(child.pid, SIGKILL);
    // SIGKILL alone would leave a zombie; this call reaps it.
    waitpid(child.pid, nullptr, 0);
    child.pid = -1;
}

#endif

int run_process(const std::vector<std::string>& args, const process_options& options,
                std::chrono::milliseconds limit) {
    process child;
    if (!start_process(args, options, child))
        return -1;
    const int status = wait_for_process(child, limit);
    // process has no destructor, so a program still running at the limit would outlive the test
    // without this.
    if (status < 0)
        end_process(child);
    return status;
}

std::string output_of_process(const std::vector<std::string>& args,
                              std::chrono::milliseconds limit) {
    const std::string folder = make_scratch_folder();
    process_options options;
    // error_file stays empty, so whatever the program writes on standard error is discarded.
    options.output_file = folder + "/output.txt";
    std::string out;
    // Any exit status from 0 up counts as having run, so the output of a program that reports
    // failure is returned too.
    if (run_process(args, options, limit) >= 0) {
        std::ifstream in(options.output_file, std::ios::binary);
        out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::error_code ignored;
    // With an error_code, a folder that cannot be removed raises no exception and the output is
    // still returned.
    fs::remove_all(folder, ignored);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' '))
        out.pop_back();
    return out;
}

bool program_on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (path == nullptr)
        return false;
#ifdef _WIN32
    const char separator = ';';
    // The bare name comes first, for callers that already give the extension.
    const std::vector<std::string> suffixes = {"", ".exe"};
#else
    const char separator = ':';
    const std::vector<std::string> suffixes = {""};
#endif
    const std::string folders = path;
    size_t start = 0;
    for (;;) {
        const size_t end = folders.find(separator, start);
        // In the last folder end is npos, and substr cuts the oversized count down to the rest of
        // the string. For "/bin:/usr/bin" the first pass takes 4 characters from 0, the second
        // everything from 5.
        const std::string folder = folders.substr(start, end - start);
        for (const std::string& suffix : suffixes) {
            std::error_code error;
            // An empty entry in PATH stands for the current folder.
            const fs::path candidate = fs::path(folder.empty() ? "." : folder) / (name + suffix);
            if (fs::is_regular_file(candidate, error)
#ifndef _WIN32
                && access(candidate.c_str(), X_OK) == 0
#endif
            )
                return true;
        }
        // Tested after the search, so the last folder is looked at as well.
        if (end == std::string::npos)
            return false;
        start = end + 1;
    }
}
