// The file system operations on POSIX systems.
#include <dirent.h>
#include <sys/ioctl.h>
#ifdef __linux__
#include <linux/fs.h>
#endif
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "display/file_system/file_system.h"

// Carries out file work through POSIX calls: telling what is at a path, opening and creating files
// as C streams, locking a folder and finding standard folders. Most failures come back as null,
// false, missing or an empty result with the reason in errno, so cleanup steps save errno and put
// it back. The parts fit a replacement in steps: final_path finds the file behind links,
// create_unique_file makes a new one, flush_to_disk stores its bytes, replace_file renames it over
// the old and flush_folder_of stores the rename. A folder lock lasts from try_lock_folder until
// close_folder_lock closes its descriptor.
path_kind kind_of_path(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        return path_kind::missing;
    }
    return S_ISREG(info.st_mode) ? path_kind::regular : path_kind::other;
}

// Uses lstat, so a link is judged itself and counts as other even when it leads to a regular file.
// A link whose target is gone is other here but missing to kind_of_path, which follows it.
path_kind kind_of_entry(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) {
        return path_kind::missing;
    }
    return S_ISREG(info.st_mode) ? path_kind::regular : path_kind::other;
}

bool is_absolute_path(const std::string& path) {
    return !path.empty() && path[0] == '/';
}

bool is_folder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

namespace {

// The kernel's rule for links in a sticky folder that everyone may write
// (such as /tmp): only a link of this user's or of the folder's owner is
// followed, so that another user's link cannot lead this user's writes
// into a file of the link owner's choosing.
bool may_follow(const std::string& link) {
    struct stat info {};
    if (lstat(link.c_str(), &info) != 0 || !S_ISLNK(info.st_mode) || info.st_uid == geteuid()) {
        return true;
    }
    const auto slash = link.find_last_of('/');
    // The slash is kept, so that /link lies in the folder / and not in an empty name. A bare name
    // lies in the current folder.
    const std::string folder = slash == std::string::npos ? "." : link.substr(0, slash + 1);
    struct stat folder_info {};
    if (stat(folder.c_str(), &folder_info) != 0) {
        return true;
    }
    const bool shared =
        (folder_info.st_mode & S_ISVTX) != 0 && (folder_info.st_mode & S_IWOTH) != 0;
    return !shared || info.st_uid == folder_info.st_uid;
}

}  // namespace

// Follows the links at the end of a path one by one, asking may_follow before each step. With
// a.cfg a link to b.cfg, /save/a.cfg becomes /save/b.cfg. Links among the folders stay in the
// result for the system to follow. An empty result means a refused link (EACCES) or too many links
// (ELOOP).
std::string final_path(const std::string& path) {
    std::string current = path;
    // As many links as the system itself follows.
    for (int depth = 0; depth < 40; ++depth) {
        if (!may_follow(current)) {
            errno = EACCES;
            return "";
        }
        char target[4096];
        const ssize_t length = readlink(current.c_str(), target, sizeof target);
        // readlink fails on what is no link and on a missing name, and either ends the chain: a
        // dangling link thus gives the name its target would have. A full buffer may hold a
        // cut-off target, so it is not used.
        if (length < 0 || length == static_cast<ssize_t>(sizeof target)) {
            return current;
        }
        std::string next(target, static_cast<size_t>(length));
        const auto slash = current.find_last_of('/');
        if (next[0] != '/' && slash != std::string::npos) {
            next = current.substr(0, slash + 1) + next;
        }
        current = next;
    }
    errno = ELOOP;
    return "";
}

std::FILE* open_regular_file(const std::string& path) {
    // Without O_NONBLOCK, opening a named pipe that has no writer would wait here before its kind
    // could be checked. O_NOCTTY keeps a terminal from becoming the controlling one.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return nullptr;
    }
    struct stat info {};
    // Asked of the descriptor and not of the path, so that the file checked is the file read even
    // if the name changes meanwhile.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        errno = EINVAL;
        return nullptr;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) {
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    std::FILE* stream = fdopen(fd, "rb");
    if (stream == nullptr) {
        const int error = errno;
        close(fd);
        errno = error;
    }
    return stream;
}

std::FILE* open_for_writing_at_once(const std::string& path) {
    // O_NONBLOCK makes a named pipe without a reader fail at once instead of waiting for one. It
    // is taken off again below, so that later writes wait as usual. An existing file is emptied in
    // place and keeps its permissions.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        return nullptr;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) {
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    std::FILE* stream = fdopen(fd, "wb");
    if (stream == nullptr) {
        const int error = errno;
        close(fd);
        errno = error;
    }
    return stream;
}

std::FILE* stream_of_bytes(const std::vector<uint8_t>& bytes) {
    std::FILE* stream = std::tmpfile();
    if (stream == nullptr) {
        return nullptr;
    }
    // The flush makes a full disk show here and not at a later read. An empty vector skips fwrite,
    // since its data may be a null pointer.
    if ((!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size()) ||
        std::fflush(stream) != 0) {
        const int error = errno;
        std::fclose(stream);
        errno = error;
        return nullptr;
    }
    std::rewind(stream);
    return stream;
}

std::FILE* standard_input_as_bytes() {
    return stdin;
}

std::FILE* create_unique_file(std::string& path_template) {
    const int fd = mkstemp(path_template.data());
    if (fd < 0) {
        return nullptr;
    }
    // mkstemp makes the file 0600, so the usual mode is worked out by hand. The mask can be read
    // only by setting it, hence the second call. A mask of 027 gives 0644 & ~027 = 0640.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0644 & ~mask);
    std::FILE* stream = fdopen(fd, "wb");
    if (stream == nullptr) {
        const int error = errno;
        close(fd);
        unlink(path_template.c_str());
        errno = error;
    }
    return stream;
}

std::FILE* create_new_file(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        return nullptr;
    }
    std::FILE* stream = fdopen(fd, "wb");
    if (stream == nullptr) {
        const int error = errno;
        close(fd);
        unlink(path.c_str());
        errno = error;
    }
    return stream;
}

bool flush_to_disk(std::FILE* stream) {
    // Two steps in this order: fflush hands the stream's buffer to the system, and fsync then
    // sends the system's copy to the disk. fsync alone would miss bytes still in the buffer.
    return std::fflush(stream) == 0 && fsync(fileno(stream)) == 0;
}

bool replace_file(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

// A rename changes the folder and not the file, so the folder needs its own fsync for the new name
// to outlast a power cut. Failures are not reported.
void flush_folder_of(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

bool remove_file(const std::string& path) {
    return unlink(path.c_str()) == 0;
}

entry_facts facts_of_entry(const std::string& path) {
    entry_facts facts;
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) {
        return facts;
    }
    facts.kind = S_ISREG(info.st_mode) ? path_kind::regular : path_kind::other;
    facts.own = info.st_uid == geteuid();
    facts.size = static_cast<long long>(info.st_size);
    facts.links = static_cast<unsigned long>(info.st_nlink);
    facts.modified = static_cast<long long>(info.st_mtime);
    return facts;
}

bool file_can_be_replaced(const std::string& path) {
#ifdef FS_IOC_GETFLAGS
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return true;
    }
    int flags = 0;
    const bool known = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    close(fd);
    // An immutable or append-only file refuses a rename over it even when the folder may be
    // written. Where the flags cannot be read, the answer stays true and the rename itself
    // decides.
    if (known && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0) {
        errno = EPERM;
        return false;
    }
#else
    (void)path;
#endif
    return true;
}

bool make_hard_link(const std::string& existing, const std::string& new_path) {
    return link(existing.c_str(), new_path.c_str()) == 0;
}

// The mask drops the file type and keeps the permission, set-ID and sticky bits: 0100644 becomes
// 0644. Changing the owner can clear set-ID bits, so keep_owner_of belongs before this call.
void keep_permissions_of(const std::string& old_path, int fd) {
    struct stat old {};
    if (stat(old_path.c_str(), &old) == 0) {
        fchmod(fd, old.st_mode & 07777);
    }
}

void keep_owner_of(const std::string& old_path, int fd) {
    struct stat old {};
    if (stat(old_path.c_str(), &old) == 0 && fchown(fd, old.st_uid, old.st_gid) != 0) {
        // Only the owner's group or root may give a file away: the new
        // file stays this user's.
    }
}

std::vector<std::string> folder_entries(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return names;
    }
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    closedir(dir);
    return names;
}

int open_folder_lock(const std::string& folder) {
    return open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Device and inode numbers name the folder itself, so two spellings of its path, or a link to it,
// give the same text. A folder that cannot be asked is known by its path.
std::string folder_identity(const std::string& folder) {
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0) {
        return folder;
    }
    return std::to_string(static_cast<unsigned long long>(info.st_dev)) + ":" +
           std::to_string(static_cast<unsigned long long>(info.st_ino));
}

// Never waits for another holder. A signal (EINTR) only repeats the try, and a file system without
// such locks is told apart from a lock that is taken, so that the caller can treat the two
// differently.
lock_attempt try_lock_folder(int fd) {
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            return lock_attempt::taken;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno == ENOLCK || errno == EOPNOTSUPP || errno == EINVAL) {
            return lock_attempt::not_supported;
        }
        return errno == EWOULDBLOCK ? lock_attempt::held_by_another : lock_attempt::failed;
    }
}

void close_folder_lock(int fd) {
    close(fd);
}

bool make_private_folder(const std::string& path) {
    if (mkdir(path.c_str(), 0700) != 0) {
        return false;
    }
    // mkdir takes the umask off the mode, so the exact mode is set afterwards. A folder that was
    // there already has returned false above and keeps its permissions.
    chmod(path.c_str(), 0700);
    return true;
}

bool make_folder(const std::string& path) {
    return mkdir(path.c_str(), 0777) == 0;
}

std::string folder_of_executable() {
    char buffer[4096];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) {
        return {};
    }
    std::string path(buffer, static_cast<size_t>(length));
    // Cuts the name and its slash: /opt/game/bin/run gives /opt/game/bin.
    return path.substr(0, path.find_last_of('/'));
}

std::string current_folder() {
    char here[4096];
    return getcwd(here, sizeof here) != nullptr ? std::string(here) : std::string();
}

std::string home_folder_of_account() {
    // The record belongs to the C library and a later lookup may overwrite it; the returned string
    // is a copy.
    const passwd* account = getpwuid(getuid());
    return account != nullptr && account->pw_dir != nullptr ? account->pw_dir : "";
}

std::string system_pictures_folder() {
    return {};
}

std::string path_as_shown(const std::string& path) {
    return path;
}

std::string system_data_folder() {
    return {};
}
