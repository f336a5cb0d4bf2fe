// zantik-headless: the real game against the headless back end, driven by
// a key script, with a counted clock, screenshots and an event log.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "display/headless/headless.h"

namespace {

// Prints the reason and returns 2, which main passes on as the exit status for unusable arguments.
int bad_arguments(const std::string& why) {
    std::fprintf(stderr, "zantik-headless: %s\n", why.c_str());
    return 2;
}

// Takes the whole text or nothing: "12x", an empty text and a number too big for long long all
// fail, and value is then left unchanged. errno is cleared first because strtoll sets it on
// overflow but does not reset it on success.
bool parse_integer(const char* text, long long low, long long& value) {
    char* end = nullptr;
    errno = 0;
    const long long parsed = std::strtoll(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || parsed < low) {
        return false;
    }
    value = parsed;
    return true;
}

bool is_folder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool read_script(const std::string& path, std::string& text) {
    // A path of "-" reads the script from standard input up to its end.
    if (path == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        return !std::cin.bad();
    }
    std::ifstream in(path, std::ios::binary);
    // Opening a folder as a stream can succeed on some systems, so folders are refused explicitly
    // instead of being read as an empty script.
    if (!in || is_folder(path)) {
        return false;
    }
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

const char usage[] =
    "usage: zantik-headless [--dir DIR] [--keys FILE] [--ticks N] [--start-time T]\n"
    "                       [--shots DIR] [--log FILE] [--max-polls N]";

}  // namespace

int main(int argc, char** argv) {
    headless_options options;
    std::string keys_path;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // Handled before the test for a value, because help is the one option that takes none. It
        // ends the program at once, so arguments after it are not looked at.
        if (option == "--help" || option == "-h") {
            std::puts(usage);
            return 0;
        }
        if (i + 1 >= argc) {
            return bad_arguments("missing value after " + option + " (--help lists the options)");
        }
        // Steps over the value, so the loop does not take it for an option, even when it begins
        // with "--".
        const char* value = argv[++i];
        long long number = 0;
        if (option == "--dir") {
            options.dir = value;
        } else if (option == "--keys") {
            keys_path = value;
        } else if (option == "--ticks") {
            // The upper limit is tested while the number is still a long long, so the cast to int
            // below cannot cut it: 3 and 1000000000 pass, 2 and 1000000001 do not.
            if (!parse_integer(value, 3, number) || number > 1000000000) {
                return bad_arguments("--ticks needs a whole number of at least 3");
            }
            options.ticks = static_cast<int>(number);
        } else if (option == "--start-time") {
            // 2147483647 is the largest int32_t, the type the start time is stored in.
            if (!parse_integer(value, 0, number) || number > 2147483647LL) {
                return bad_arguments("--start-time needs a whole number of seconds, 0 or more");
            }
            options.start_time = static_cast<int32_t>(number);
        } else if (option == "--shots") {
            options.shots_dir = value;
        } else if (option == "--log") {
            options.log_path = value;
        } else if (option == "--max-polls") {
            if (!parse_integer(value, 0, number)) {
                return bad_arguments("--max-polls needs a whole number, 0 or more");
            }
            options.max_polls = number;
        } else {
            return bad_arguments("unknown option " + option + " (--help lists the options)");
        }
    }
    // The folders are checked after the loop, so when an option is repeated only its last value
    // has to be usable. This also covers the default folder when --dir is not given.
    if (!is_folder(options.dir)) {
        return bad_arguments("cannot use the folder " + options.dir);
    }
    if (!options.shots_dir.empty() && !is_folder(options.shots_dir)) {
        return bad_arguments("cannot use the shots folder " + options.shots_dir);
    }
    if (!keys_path.empty()) {
        std::string text;
        if (!read_script(keys_path, text)) {
            return bad_arguments("cannot read the key script " + keys_path);
        }
        std::string error;
        if (!parse_key_script(text, options.script, error)) {
            return bad_arguments("bad key script " + keys_path + ": " + error);
        }
    }
    if (!options.log_path.empty()) {
        // Opened and closed at once to find out before the run whether the log can be written.
        // Mode "wb" also empties a log left from an earlier run.
        std::FILE* log = std::fopen(options.log_path.c_str(), "wb");
        if (log == nullptr) {
            return bad_arguments("cannot write the log " + options.log_path + ": " +
                                 std::strerror(errno));
        }
        std::fclose(log);
    }
    // Reached only when all arguments have been accepted; its result becomes the exit status.
    return run_headless(options);
}
