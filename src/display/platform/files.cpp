// Files of the game's folder: reading handles, single files replaced in one
// rename, the folder's save lock and pairs of files replaced as one.
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "display/file_system/file_system.h"
#include "display/platform/game_folder.h"
#include "display/platform/replay.h"
#include "display/services.h"

struct game_file_data {
    FILE* stream = nullptr;
    file_mode mode = file_mode::read_bytes;
    bool text_ended = false;  // byte 26 seen in text reading
    int read_error = 0;       // reading: the errno of the first failed read
    bool write_failed = false;
    bool durable = false;     // writing: flushed and synced
    std::string target_path;  // reading: the file; writing: the file to replace
    std::string temp_path;    // writing: the new file until close_file
};

struct folder_lock_data {
    int fd = -1;
};

namespace {

// The folder the player's files are written in (display/game_folder.h).
const std::string& game_folder() {
    return current_game_folders().own;
}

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
}

void set_not_a_file(const std::string& path) {
    file_error() = "cannot open " + path + ": not a file";
}

bool is_writing(file_mode mode) {
    return mode == file_mode::write_text || mode == file_mode::write_bytes;
}

std::string folder_of(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

std::string base_name(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a path stands for: symbolic links followed, each relative to
// the folder of the link, to a name that is no link (and need not exist).
bool follow_links(const std::string& path, std::string& file) {
    file = final_path(path);
    if (file.empty() || (kind_of_entry(file) == path_kind::missing && errno != ENOENT)) {
        set_error(path, "cannot open", errno);
        return false;
    }
    return true;
}

// True when the path is a regular file or nothing; otherwise false with
// the reason.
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
    set_not_a_file(shown);
    return false;
}

bool is_plain_file(const std::string& path) {
    return kind_of_entry(path) == path_kind::regular;
}

// Gives a new file the owner (where allowed) and the permission bits of
// the file it is to replace; a new file of a new name keeps what the mask
// allows of 644.
void take_old_permissions(std::FILE* stream, const std::string& target) {
    keep_owner_of(target, fileno(stream));
    keep_permissions_of(target, fileno(stream));
}

// Opens without waiting (a named pipe or a device would block) and keeps
// only regular files.
game_file open_for_reading(const std::string& path, file_mode mode) {
    switch (kind_of_path(path)) {
        case path_kind::missing:
            file_missing() = errno == ENOENT;
            set_error(path, "cannot open", errno);
            return nullptr;
        case path_kind::other:
            set_not_a_file(path);
            return nullptr;
        case path_kind::regular:
            break;
    }
    FILE* stream = open_regular_file(path);
    if (stream == nullptr) {
        if (errno == EINVAL) {
            set_not_a_file(path);
        } else {
            file_missing() = errno == ENOENT;
            set_error(path, "cannot open", errno);
        }
        return nullptr;
    }
    game_file file(new game_file_data);
    file->stream = stream;
    file->mode = mode;
    file->target_path = path;
    return file;
}

// A reading handle on what a replayed read found.
game_file replayed_file(const std::string& path, file_mode mode, file_outcome outcome,
                        const std::vector<uint8_t>& bytes) {
    if (outcome == file_outcome::missing) {
        file_missing() = true;
        set_error(path, "cannot open", ENOENT);
        return nullptr;
    }
    if (outcome == file_outcome::unreadable) {
        file_error() = "cannot open " + path + ": it could not be read when the run was recorded";
        return nullptr;
    }
    FILE* stream = stream_of_bytes(bytes);
    if (stream == nullptr) {
        set_error(path, "cannot open", errno);
        return nullptr;
    }
    game_file file(new game_file_data);
    file->stream = stream;
    file->mode = mode;
    file->target_path = path;
    return file;
}

// A new file with an unpredictable name beside the file the path stands
// for (through symbolic links), created exclusively, so that no link can
// redirect the write.
game_file open_for_writing(const std::string& path, file_mode mode) {
    std::string target;
    if (!follow_links(path, target) || !file_or_nothing(target, path)) {
        return nullptr;
    }
    std::string temp = folder_of(target) + "." + base_name(target) + ".XXXXXX";
    FILE* stream = create_unique_file(temp);
    if (stream == nullptr) {
        set_error(path, "cannot create a new", errno);
        return nullptr;
    }
    take_old_permissions(stream, target);
    game_file file(new game_file_data);
    file->stream = stream;
    file->mode = mode;
    file->target_path = target;
    file->temp_path = temp;
    return file;
}

// fgetc gives EOF both at the end and on a failure, so ferror tells them apart. Only the first
// failure is kept, and EIO stands in when errno is 0, because a read_error of 0 means that no read
// failed.
int next_char(game_file_data& file) {
    const int c = std::fgetc(file.stream);
    if (c == EOF && std::ferror(file.stream) && file.read_error == 0) {
        file.read_error = errno != 0 ? errno : EIO;
    }
    return c;
}

// One character of text reading: 13 10 comes in as 10, 26 ends the text.
int read_text_char(game_file_data& file) {
    // The end has to be remembered: the stream can hold more bytes after the 26, and without the
    // flag the next call would read on into them.
    if (file.text_ended) {
        return end_of_file;
    }
    int c = next_char(file);
    if (c == 26) {
        file.text_ended = true;
        return end_of_file;
    }
    if (c == 13) {
        // A 13 without a 10 after it is given as it is, and the byte after it goes back for the
        // next call: 13 13 10 comes in as 13, then 10. No more than one byte is ever pushed back,
        // which is what ungetc guarantees.
        const int next = next_char(file);
        if (next == 10) {
            return 10;
        }
        if (next != EOF) {
            std::ungetc(next, file.stream);
        }
    }
    return c == EOF ? end_of_file : c;
}

// The fixed name of the new file that replaces `file` in a pair: beside
// it, hidden. Only a holder of the folder's lock writes it.
std::string pair_temp_of(const std::string& file) {
    return folder_of(file) + "." + base_name(file) + ".new";
}

// Writes a new file, created exclusively, and puts it on the disk; on a
// failure it is removed again.
bool write_new_file(const std::string& temp, const std::string& target, const std::string& shown,
                    const std::vector<uint8_t>& bytes) {
    FILE* stream = create_new_file(temp);
    if (stream == nullptr) {
        set_error(shown, "cannot create a new", errno);
        return false;
    }
    take_old_permissions(stream, target);
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size() ||
        !flush_to_disk(stream)) {
        set_error(shown, "cannot write", errno != 0 ? errno : ENOSPC);
        std::fclose(stream);
        remove_file(temp);
        return false;
    }
    if (std::fclose(stream) != 0) {
        set_error(shown, "cannot write", errno);
        remove_file(temp);
        return false;
    }
    return true;
}

// Removes what older saves left: ".NAME.XXXXXX", six letters or digits,
// beside the game's files. Only regular files are touched.
void remove_stale_temporaries(const char* name) {
    const std::string prefix = "." + std::string(name) + ".";
    for (const std::string& found : folder_entries(game_folder())) {
        if (found.size() != prefix.size() + 6 || found.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        bool random_part = true;
        for (size_t i = prefix.size(); i < found.size(); ++i) {
            random_part = random_part && std::isalnum(static_cast<unsigned char>(found[i]));
        }
        const std::string path = game_folder() + "/" + found;
        if (random_part && is_plain_file(path)) {
            remove_file(path);
        }
    }
}

}  // namespace

void game_file_closer::operator()(game_file_data* file) const {
    if (file->stream != nullptr) {
        std::fclose(file->stream);
    }
    if (!file->temp_path.empty()) {
        remove_file(file->temp_path);
    }
    delete file;
}

void folder_lock_closer::operator()(folder_lock_data* lock) const {
    if (lock->fd >= 0) {
        close_folder_lock(lock->fd);
    }
    delete lock;
}

game_file open_file(const char* name, file_mode mode) {
    file_missing() = false;
    if (!plain_file_name(name)) {
        file_error() = std::string("not a plain file name: ") + (name ? name : "");
        return nullptr;
    }
    const std::string path = game_file_path(name, is_writing(mode));
    if (is_writing(mode)) {
        return open_for_writing(path, mode);
    }
    // A recording holds what the reads of the files that are not art (the
    // top ten) found; a replay gives them back.
    const bool answered = !is_art_file(name);
    file_outcome outcome = file_outcome::bytes;
    std::vector<uint8_t> bytes;
    if (answered && replayed_file_read(name, outcome, bytes)) {
        return replayed_file(path, mode, outcome, bytes);
    }
    game_file file = open_for_reading(path, mode);
    if (answered) {
        outcome = file ? file_outcome::bytes
                       : (file_missing() ? file_outcome::missing : file_outcome::unreadable);
        record_file_read(name, outcome, file ? file->stream : nullptr);
    }
    return file;
}

bool last_file_missing() {
    return file_missing();
}

int read_byte(game_file& file) {
    if (!file || is_writing(file->mode)) {
        return end_of_file;
    }
    if (file->mode == file_mode::read_text) {
        return read_text_char(*file);
    }
    const int c = next_char(*file);
    return c == EOF ? end_of_file : c;
}

// Fewer bytes than count mean the end or a failed read, and an empty handle gives 0. In text mode
// the count is of characters after the conversion, so a 13 10 pair fills one place.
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
        if (!file->write_failed) {
            set_error(file->target_path, "cannot write", errno);
        }
        file->write_failed = true;
    }
    return !file->write_failed;
}

// The 10 is kept and size includes the closing zero: with size 5, "abcdef" and a 10 come as
// "abcd", then as "ef" and the 10. When 0 is returned the buffer is left untouched, so its old
// content must not be used.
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
    if (!flush_to_disk(file->stream)) {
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
        file->stream = nullptr;
        if (ok && closed != 0) {
            set_error(file->target_path, "cannot write", errno);
            ok = false;
        }
        if (ok && !replace_file(file->temp_path, file->target_path)) {
            set_error(file->target_path, "cannot replace", errno);
            ok = false;
        }
        if (ok) {
            file->temp_path.clear();
            flush_folder_of(file->target_path);
        }
    } else if (file->read_error != 0) {
        set_error(file->target_path, "cannot read", file->read_error);
        ok = false;
    }
    file.reset();
    return ok;
}

const char* last_file_error() {
    return file_error().c_str();
}

// The lock is the folder's own (display/file_system.h). Where the file
// system keeps no locks, the holder goes ahead unlocked.
folder_lock lock_game_folder(int milliseconds) {
    const int fd = open_folder_lock(game_folder());
    if (fd < 0) {
        set_error(game_folder(), "cannot lock the folder", errno);
        return nullptr;
    }
    folder_lock lock(new folder_lock_data);
    lock->fd = fd;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        const lock_attempt attempt = try_lock_folder(fd);
        if (attempt == lock_attempt::taken || attempt == lock_attempt::not_supported) {
            return lock;
        }
        if (attempt == lock_attempt::failed) {
            set_error(game_folder(), "cannot lock the folder", errno);
            return nullptr;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            file_error() = "cannot lock the folder " + game_folder() +
                           ": another copy of the game held it for " +
                           std::to_string(milliseconds) + " ms";
            return nullptr;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The commit protocol. Both new files are written and on the disk, the
// first one's before the second one is created; the first one's rename is
// the commit point. So: a temporary of the first file still there means
// the replacement had not committed (back: remove both); only the second
// one's there means it had, and that file is complete (forward: rename it).
bool replace_file_pair(const char* first, const std::vector<uint8_t>& first_bytes,
                       const char* second, const std::vector<uint8_t>& second_bytes) {
    if (!plain_file_name(first) || !plain_file_name(second)) {
        file_error() = "not a plain file name";
        return false;
    }
    const std::string first_path = game_folder() + "/" + first;
    const std::string second_path = game_folder() + "/" + second;
    std::string first_file, second_file;
    if (!follow_links(first_path, first_file) || !file_or_nothing(first_file, first_path) ||
        !follow_links(second_path, second_file) || !file_or_nothing(second_file, second_path)) {
        return false;
    }
    const std::string first_temp = pair_temp_of(first_file);
    const std::string second_temp = pair_temp_of(second_file);
    if (!write_new_file(first_temp, first_file, first_path, first_bytes)) {
        return false;
    }
    if (!write_new_file(second_temp, second_file, second_path, second_bytes)) {
        remove_file(first_temp);
        return false;
    }
    if (!replace_file(first_temp, first_file)) {
        set_error(first_path, "cannot replace", errno);
        remove_file(second_temp);
        flush_folder_of(second_temp);
        remove_file(first_temp);
        return false;
    }
    flush_folder_of(first_file);
    if (!replace_file(second_temp, second_file)) {
        // Committed: the next finish_file_pair puts the second file in place.
        set_error(second_path, "cannot replace", errno);
        return false;
    }
    flush_folder_of(second_file);
    return true;
}

bool finish_file_pair(const char* first, const char* second) {
    if (!plain_file_name(first) || !plain_file_name(second)) {
        file_error() = "not a plain file name";
        return false;
    }
    remove_stale_temporaries(first);
    remove_stale_temporaries(second);
    const std::string first_path = game_folder() + "/" + first;
    const std::string second_path = game_folder() + "/" + second;
    std::string first_file, second_file;
    if (!follow_links(first_path, first_file) || !follow_links(second_path, second_file)) {
        return false;
    }
    const std::string first_temp = pair_temp_of(first_file);
    const std::string second_temp = pair_temp_of(second_file);
    if (is_plain_file(first_temp)) {
        // Back. The second one goes first, so that a crash in between
        // still finds the first one and goes back again.
        if (is_plain_file(second_temp) && !remove_file(second_temp)) {
            set_error(second_path, "cannot remove the unfinished new", errno);
            return false;
        }
        flush_folder_of(second_temp);
        if (!remove_file(first_temp)) {
            set_error(first_path, "cannot remove the unfinished new", errno);
            return false;
        }
        flush_folder_of(first_temp);
    } else if (is_plain_file(second_temp)) {
        if (!file_or_nothing(second_file, second_path)) {
            return false;
        }
        if (!replace_file(second_temp, second_file)) {
            set_error(second_path, "cannot finish the interrupted save of", errno);
            return false;
        }
        flush_folder_of(second_file);
    }
    return true;
}
