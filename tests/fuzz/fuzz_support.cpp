/*
 * Gives a fuzz target one scratch folder for the whole process, with helpers that write, remove
 * and read files in it. The first call of fuzz_folder makes the folder, registers its removal at
 * exit and starts the headless machine on it; later calls return the same path. The file helpers
 * go through fuzz_folder, so any of them may come first.
 */
#include "fuzz_support.h"

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "display/backends/headless/headless.h"

namespace {

std::string& folder() {
    static std::string path;
    return path;
}

// Removes the folder and whatever the targets left in it.
void remove_folder() {
    if (folder().empty()) {
        return;
    }
    if (DIR* dir = opendir(folder().c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                unlink((folder() + "/" + name).c_str());
            }
        }
        closedir(dir);
    }
    rmdir(folder().c_str());
}

// A memory file system when there is one: the top-ten saves flush to the
// disk, which would otherwise dominate every run.
std::string scratch_parent() {
    if (access("/dev/shm", W_OK) == 0) {
        return "/dev/shm";
    }
    const char* tmp = std::getenv("TMPDIR");
    return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

}  // namespace

const std::string& fuzz_folder() {
    if (folder().empty()) {
        std::string pattern = scratch_parent() + "/zantik-fuzz-XXXXXX";
        // mkdtemp puts the real name in place of the X's inside the string itself, and the path is
        // stored only once that has worked.
        if (mkdtemp(pattern.data()) == nullptr) {
            fuzz_fail("cannot make a scratch folder");
        }
        folder() = pattern;
        // The static path already exists when the handler is registered, so at exit the handler
        // runs before the path is destroyed. An abort in fuzz_fail skips exit handlers and leaves
        // the folder in place.
        std::atexit(remove_folder);
        headless_options options;
        options.dir = folder();
        start_headless(options);
    }
    return folder();
}

void write_fuzz_file(const char* name, const uint8_t* data, size_t size) {
    std::ofstream out(fuzz_folder() + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) {
        fuzz_fail("cannot write a scratch file");
    }
}

void remove_fuzz_file(const char* name) {
    unlink((fuzz_folder() + "/" + name).c_str());
}

std::string read_fuzz_file(const char* name) {
    std::ifstream in(fuzz_folder() + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void fuzz_fail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}
