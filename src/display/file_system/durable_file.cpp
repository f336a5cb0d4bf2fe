/*
 * Saves bytes by filling a new file and only then renaming it over the target.
 * write_beside_and_replace resolves links, builds a temporary name and has write_durable_file
 * fill, flush and close that file. Failures come back through errno and the failed step, and
 * become one line of text at the top.
 */
#include "display/file_system/durable_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "display/file_system/file_system.h"

namespace {

std::string reason(const std::string& what, const std::string& path, int error_number) {
    return what + " " + path + ": " + std::strerror(error_number);
}

}  // namespace

std::string folder_of(const std::string& path) {
    const auto slash = path.find_last_of('/');
    // The slash is kept, so "/b" gives "/" and a name can be appended directly.
    return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

std::string base_name(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool write_durable_file(std::string& path, bool unique_name, const std::string& model,
                        bool keep_owner, const std::vector<uint8_t>& bytes, write_step& failed) {
    std::FILE* stream = unique_name ? create_unique_file(path) : create_new_file(path);
    if (stream == nullptr) {
        failed = write_step::create;
        return false;
    }
    if (keep_owner) {
        keep_owner_of(model, fileno(stream));
    }
    keep_permissions_of(model, fileno(stream));
    // Clears what earlier calls may have left, so that a short write that sets no errno counts as
    // ENOSPC.
    errno = 0;
    // An empty file has no bytes to hand fwrite (its data() may be null).
    if ((!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size()) ||
        !flush_to_disk(stream)) {
        // Saved first, because fclose and remove_file may change errno.
        const int error_number = errno != 0 ? errno : ENOSPC;
        std::fclose(stream);
        remove_file(path);
        failed = write_step::write;
        errno = error_number;
        return false;
    }
    // A failed fclose still ends the stream, so only the name is left to remove.
    if (std::fclose(stream) != 0) {
        const int error_number = errno;
        remove_file(path);
        failed = write_step::write;
        errno = error_number;
        return false;
    }
    return true;
}

bool write_beside_and_replace(const std::string& path, const std::vector<uint8_t>& bytes,
                              std::string& error) {
    const std::string target = final_path(path);
    if (target.empty()) {
        error = reason("cannot write", path, errno);
        return false;
    }
    // A missing target passes and is made new.
    if (kind_of_path(target) == path_kind::other) {
        error = "cannot write " + path + ": not a regular file";
        return false;
    }
    // "/a/b" gives "/a/.b.XXXXXX", in the same folder because a rename cannot cross file systems.
    std::string temp = folder_of(target) + "." + base_name(target) + ".XXXXXX";
    write_step failed = write_step::create;
    if (!write_durable_file(temp, true, target, false, bytes, failed)) {
        error =
            reason(failed == write_step::create ? "cannot create" : "cannot write", path, errno);
        return false;
    }
    if (!replace_file(temp, target)) {
        // The text is made before remove_file can change errno.
        error = reason("cannot write", path, errno);
        remove_file(temp);
        return false;
    }
    flush_folder_of(target);
    return true;
}
