// Files of the game's folder, read and written whole within one operation.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "display/services.h"

// One open file. A reader leaves both paths empty; a writer keeps temp_path set until the rename
// has succeeded, and that decides whether game_file_closer deletes the temporary file.
struct game_file_data {
    FILE* stream = nullptr;
    file_mode mode = file_mode::read_bytes;
    bool text_ended = false;  // byte 26 seen in text reading
    // Stays set after the first failed write, so close_file refuses to replace the target even if
    // later writes succeed.
    bool write_failed = false;
    bool durable = false;     // writing: flushed and synced
    std::string target_path;  // writing: the file to replace
    std::string temp_path;    // writing: the new file until close_file
};

namespace {

std::string& game_folder() {
    static std::string folder = ".";
    return folder;
}

std::string& file_error() {
    static std::string error;
    return error;
}

// Refuses null, empty, "." and ".." names and both kinds of slash, so that joining the name to the
// game folder cannot lead into another folder.
bool plain_file_name(const char* name) {
    if (name == nullptr || *name == '\0' || std::strcmp(name, ".") == 0 ||
        std::strcmp(name, "..") == 0) {
        return false;
    }
    return std::strpbrk(name, "/\\") == nullptr;
}

// The error number comes in as an argument because building the strings here, or cleaning up in
// the caller, could change errno.
void set_error(const std::string& path, const char* what, int error_number) {
    file_error() = what + std::string(" ") + path + ": " + std::strerror(error_number);
}

bool is_writing(file_mode mode) {
    return mode == file_mode::write_text || mode == file_mode::write_bytes;
}

game_file open_for_reading(const std::string& path, file_mode mode) {
    FILE* stream = std::fopen(path.c_str(), "rb");
    if (stream == nullptr) {
        set_error(path, "cannot open", errno);
        return nullptr;
    }
    // fopen can open a directory for reading, so the kind is checked here. Asking the open stream
    // rather than the path tests the very file that will be read.
    struct stat info {};
    if (fstat(fileno(stream), &info) != 0 || !S_ISREG(info.st_mode)) {
        file_error() = "cannot open " + path + ": not a file";
        std::fclose(stream);
        return nullptr;
    }
    game_file file(new game_file_data);
    file->stream = stream;
    file->mode = mode;
    return file;
}

// A new file with an unpredictable name beside the target, created
// exclusively, so that no link can redirect the write.
game_file open_for_writing(const std::string& path, file_mode mode) {
    struct stat target {};
    // A missing target is fine, since close_file creates it by renaming; only an existing target
    // that is not a regular file is refused.
    if (stat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode)) {
        file_error() = "cannot open " + path + ": not a file";
        return nullptr;
    }
    const auto slash = path.find_last_of('/');
    // The temporary file must be in the target's folder because rename cannot cross file systems.
    // "./SCORES" gives "./.SCORES.XXXXXX", and mkstemp replaces the six X's in place.
    std::string temp = path.substr(0, slash + 1) + "." + path.substr(slash + 1) + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        set_error(path, "cannot create a new", errno);
        return nullptr;
    }
    // mkstemp creates the file for its owner alone, so it gets the mode a newly created file would
    // have: with a umask of 027, 0644 becomes 0640. The mask can only be read by setting it, hence
    // the second umask call that puts it back.
    fchmod(
        fd, 0644 & ~[] {
            const mode_t mask = umask(0);
            umask(mask);
            return mask;
        }());
    FILE* stream = fdopen(fd, "wb");
    if (stream == nullptr) {
        set_error(path, "cannot create a new", errno);
        // Until fdopen succeeds no stream owns the descriptor, so it is closed and the temporary
        // file removed by hand.
        close(fd);
        unlink(temp.c_str());
        return nullptr;
    }
    game_file file(new game_file_data);
    file->stream = stream;
    file->mode = mode;
    file->target_path = path;
    file->temp_path = temp;
    return file;
}

// One character of text reading: 13 10 comes in as 10, 26 ends the text.
int read_text_char(game_file_data& file) {
    if (file.text_ended) {
        return end_of_file;
    }
    int c = std::fgetc(file.stream);
    if (c == 26) {
        // Remembered so that every later read also reports the end, though the stream may hold
        // more bytes after the 26.
        file.text_ended = true;
        return end_of_file;
    }
    if (c == 13) {
        const int next = std::fgetc(file.stream);
        if (next == 10) {
            return 10;
        }
        // A 13 without a 10 after it is returned as 13, and the character read ahead goes back to
        // be read next. At the end of the file there is nothing to put back.
        if (next != EOF) {
            std::ungetc(next, file.stream);
        }
    }
    return c == EOF ? end_of_file : c;
}

}  // namespace

// Runs when a handle is dropped or reset. A writer that never got through close_file loses its
// temporary file here and the target stays as it was; after a successful rename temp_path is empty
// and nothing is deleted.
void game_file_closer::operator()(game_file_data* file) const {
    if (file->stream != nullptr) {
        std::fclose(file->stream);
    }
    if (!file->temp_path.empty()) {
        unlink(file->temp_path.c_str());
    }
    delete file;
}

void set_game_folder(const char* path) {
    game_folder() = (path != nullptr && *path != '\0') ? path : ".";
}

game_file open_file(const char* name, file_mode mode) {
    if (!plain_file_name(name)) {
        file_error() = std::string("not a plain file name: ") + (name ? name : "");
        return nullptr;
    }
    const std::string path = game_folder() + "/" + name;
    return is_writing(mode) ? open_for_writing(path, mode) : open_for_reading(path, mode);
}

int read_byte(game_file& file) {
    if (!file || is_writing(file->mode)) {
        return end_of_file;
    }
    if (file->mode == file_mode::read_text) {
        return read_text_char(*file);
    }
    const int c = std::fgetc(file->stream);
    return c == EOF ? end_of_file : c;
}

// Goes through read_byte, so in text mode the count is of characters after translation. A result
// below count means the end was reached, or that the handle is null or open for writing.
int read_bytes(game_file& file, uint8_t* buffer, int count) {
    int done = 0;
    while (done < count) {
        const int c = read_byte(file);
        if (c == end_of_file) {
            break;
        }
        buffer[done++] = static_cast<uint8_t>(c);
    }
    return done;
}

bool write_bytes(game_file& file, const uint8_t* buffer, int count) {
    if (!file || !is_writing(file->mode)) {
        return false;
    }
    if (count > 0 && std::fwrite(buffer, 1, count, file->stream) != static_cast<size_t>(count)) {
        // Only the first failure is recorded, so later ones cannot replace its reason.
        if (!file->write_failed) {
            set_error(file->target_path, "cannot write", errno);
        }
        file->write_failed = true;
    }
    return !file->write_failed;
}

// Keeps the 10 at the end of the line and leaves room for the closing zero. A longer line comes in
// pieces: with size 5, "ABCDEF" and a 10 give "ABCD", then "EF" and the 10. A result of 0 means no
// characters were read, and the buffer is then untouched.
int read_text_line(game_file& file, char* buffer, int size) {
    if (!file || size < 1) {
        return 0;
    }
    int length = 0;
    while (length < size - 1) {
        const int c = read_byte(file);
        if (c == end_of_file) {
            break;
        }
        buffer[length++] = static_cast<char>(c);
        if (c == 10) {
            break;
        }
    }
    if (length == 0) {
        return 0;
    }
    buffer[length] = '\0';
    return length;
}

bool write_text(game_file& file, const char* text) {
    if (!file || !is_writing(file->mode)) {
        return false;
    }
    // Only write_text mode turns 10 into 13 10; in write_bytes mode the text goes out unchanged.
    const bool crlf = file->mode == file_mode::write_text;
    for (const char* p = text; *p != '\0'; ++p) {
        if (crlf && *p == '\n') {
            static const uint8_t line_end[2] = {13, 10};
            write_bytes(file, line_end, 2);
        } else {
            write_bytes(file, reinterpret_cast<const uint8_t*>(p), 1);
        }
    }
    return !file->write_failed;
}

bool make_file_durable(game_file& file) {
    if (!file || !is_writing(file->mode) || file->write_failed) {
        return false;
    }
    if (file->durable) {
        return true;
    }
    // The order matters: fflush hands the stream's buffer to the system, and only then can fsync
    // put those bytes on the disk.
    if (std::fflush(file->stream) != 0 || fsync(fileno(file->stream)) != 0) {
        set_error(file->target_path, "cannot write", errno);
        file->write_failed = true;
        return false;
    }
    file->durable = true;
    return true;
}

// A written file is on the disk before it takes the old one's place, so
// that a crash at any moment leaves the old file or the new one.
bool close_file(game_file& file) {
    if (!file) {
        return false;
    }
    bool ok = true;
    if (is_writing(file->mode)) {
        ok = make_file_durable(file);
        const int closed = std::fclose(file->stream);
        // Cleared whatever fclose returned, because the stream is gone either way and
        // game_file_closer would otherwise close it again.
        file->stream = nullptr;
        if (ok && closed != 0) {
            set_error(file->target_path, "cannot write", errno);
            ok = false;
        }
        if (ok && std::rename(file->temp_path.c_str(), file->target_path.c_str()) != 0) {
            set_error(file->target_path, "cannot replace", errno);
            ok = false;
        }
        if (ok) {
            // The temporary name no longer exists after the rename, so the closer must not try to
            // delete it.
            file->temp_path.clear();
            const auto slash = file->target_path.find_last_of('/');
            // Syncing the folder makes the rename itself last through a crash. A failure here is
            // not reported, since the new file is already in place.
            const int dir = open(file->target_path.substr(0, slash + 1).c_str(), O_RDONLY);
            if (dir >= 0) {
                fsync(dir);
                close(dir);
            }
        }
    }
    file.reset();
    return ok;
}

// The text is that of the latest failure and is not cleared by a success. The pointer leads into
// the shared string, so a later error may make it invalid.
const char* last_file_error() {
    return file_error().c_str();
}
