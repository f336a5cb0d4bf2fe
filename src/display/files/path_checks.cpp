/*
 * Decides whether a name or path may be opened, and keeps the last error line and number in
 * function-local statics that callers share by reference. The path checks read errno straight
 * after asking for a path's kind, so no call that could change it may come between.
 */
#include "display/files/path_checks.h"

#include <cerrno>
#include <cstring>

#include "display/file_system/file_system.h"

std::string& file_error() {
    static std::string error;
    return error;
}

bool& file_missing() {
    static bool missing = false;
    return missing;
}

bool plain_file_name(const char* name) {
    if (name == nullptr || *name == '\0' || std::strcmp(name, ".") == 0 ||
        std::strcmp(name, "..") == 0) {
        return false;
    }
    return std::strpbrk(name, "/\\") == nullptr;
}

void set_error(const std::string& path, const char* what, int error_number) {
    file_error() = what + std::string(" ") + path + ": " + std::strerror(error_number);
    file_error_number() = error_number;
}

int& file_error_number() {
    static int number = 0;
    return number;
}

void set_not_a_file(const std::string& path) {
    file_error() = "cannot open " + path + ": not a file";
}

bool follow_links(const std::string& path, std::string& file) {
    file = final_path(path);
    // A target that does not exist passes only with ENOENT, so a file still to be created is
    // accepted; any other errno means the path could not be examined.
    if (file.empty() || (kind_of_entry(file) == path_kind::missing && errno != ENOENT)) {
        set_error(path, "cannot open", errno);
        return false;
    }
    return true;
}

bool file_or_nothing(const std::string& path, const std::string& shown) {
    switch (kind_of_path(path)) {
        case path_kind::regular:
            return true;
        case path_kind::missing:
            if (errno == ENOENT) {
                return true;
            }
            set_error(shown, "cannot open", errno);
            return false;
        case path_kind::other:
            break;
    }
    // Reached only for path_kind::other, which has no errno to report.
    set_not_a_file(shown);
    return false;
}
