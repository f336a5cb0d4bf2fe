/*
 * Reads a whole file into memory, and replaces a file's contents in one step. Both public
 * functions return false with a message in error when they fail, and leave error alone on success.
 * A write passes through a fixed chain: the links are followed to the real name, a temporary file
 * is filled and flushed, and a rename puts it in place. Each failure after the temporary file
 * exists removes it again.
 */
#include "display/whole_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr long max_read_size = 64L * 1024 * 1024;

// Callers build the message before they call close or unlink, because either may overwrite errno.
std::string reason(const std::string& what, const std::string& path, int error_number) {
    return what + " " + path + ": " + std::strerror(error_number);
}

// The slash stays on, so a name can be appended directly: "a/b" gives "a/", "b" gives an empty
// string.
std::string folder_of(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string base_name(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a path stands for: symbolic links followed, each relative to
// its own folder, to a name that is no link (it need not exist).
bool follow_links(const std::string& path, std::string& file, std::string& error) {
    std::string current = path;
    // The limit ends a cycle of links, which is then reported as ELOOP.
    for (int depth = 0; depth < 40; ++depth) {
        struct stat info {};
        // A failing lstat also ends the search, so a missing file, or a link to one, yields a name
        // that can be created.
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            file = current;
            return true;
        }
        char target[PATH_MAX];
        // readlink writes no terminator; one byte is held back for it.
        const ssize_t length = readlink(current.c_str(), target, sizeof target - 1);
        if (length <= 0) {
            error = reason("cannot write", path, length < 0 ? errno : ENOENT);
            return false;
        }
        target[length] = '\0';
        current = target[0] == '/' ? std::string(target) : folder_of(current) + target;
    }
    error = reason("cannot write", path, ELOOP);
    return false;
}

bool write_all(int fd, const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            // A write of zero bytes sets no errno, yet the caller builds its message from errno.
            if (written == 0) {
                errno = ENOSPC;
            }
            return false;
        }
        done += static_cast<size_t>(written);
    }
    return true;
}

}  // namespace

// Only a regular file is read, and it is opened without waiting, so that
// a named pipe or a device in its place cannot hang the reader.
bool read_whole_file(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        error = reason("cannot open", path, errno);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        error = "cannot open " + path + ": not a regular file";
        return false;
    }
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = reason("cannot open", path, errno);
        return false;
    }
    // The name may have come to mean something else since the stat, so the opened descriptor
    // itself is checked.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        error = "cannot open " + path + ": not a regular file";
        return false;
    }
    // Not waiting was needed only for the open; the reads below may block as usual.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    bytes.clear();
    uint8_t chunk[65536];
    for (;;) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            error = reason("cannot read", path, errno);
            close(fd);
            return false;
        }
        if (got == 0) {
            break;
        }
        // Tested before appending, so bytes never grows past the limit; a file of exactly 64 MiB
        // still passes. On this failure bytes keeps what was read so far.
        if (static_cast<long>(bytes.size()) + got > max_read_size) {
            error = path + ": file too large";
            close(fd);
            return false;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    close(fd);
    return true;
}

// A new file beside the target (through symbolic links), on the disk
// before it takes the target's place in one rename: a full disk or a crash
// leaves the old file whole. The new file keeps the old one's permission
// bits.
bool write_whole_file(const std::string& path, const std::vector<uint8_t>& bytes,
                      std::string& error) {
    std::string target;
    if (!follow_links(path, target, error)) {
        return false;
    }
    struct stat old {};
    const bool had_file = stat(target.c_str(), &old) == 0;
    if (had_file && !S_ISREG(old.st_mode)) {
        error = "cannot write " + path + ": not a regular file";
        return false;
    }
    // For "d/a" the pattern is "d/.a.XXXXXX", whose last six characters mkstemp replaces in place.
    // It must share the target's folder because a rename cannot cross file systems.
    std::string temp = folder_of(target) + "." + base_name(target) + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        error = reason("cannot create", path, errno);
        return false;
    }
    mode_t mode = 0644;
    if (had_file) {
        mode = old.st_mode & 07777;
    } else {
        // umask can be read only by setting it, so it is put back at once. A mask of 077 turns
        // 0644 into 0600.
        const mode_t mask = umask(0);
        umask(mask);
        mode &= ~mask;
    }
    fchmod(fd, mode);
    if (!write_all(fd, bytes) || fsync(fd) != 0) {
        error = reason("cannot write", path, errno);
        close(fd);
        unlink(temp.c_str());
        return false;
    }
    // close can still report a failed write, so it comes before the rename.
    if (close(fd) != 0) {
        error = reason("cannot write", path, errno);
        unlink(temp.c_str());
        return false;
    }
    if (std::rename(temp.c_str(), target.c_str()) != 0) {
        error = reason("cannot write", path, errno);
        unlink(temp.c_str());
        return false;
    }
    const std::string folder = folder_of(target);
    // Flushing the folder makes the rename itself durable. Failure here is ignored, as the new
    // file is already in place.
    const int dir = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}
