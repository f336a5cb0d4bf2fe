// The save lock of the game's folder and two files replaced as one.
//
// The protocol. Both new files are written beside the files they replace
// under fixed hidden names (".NAME.new") and put on the disk, the first
// one's before the second one is created; the first one's rename is the
// commit point. So at the next start, under the lock:
//   - a temporary of the first file still there means the replacement had
//     not committed: back, both temporaries removed (the second one first,
//     so that a crash in between still finds the first and goes back);
//   - only the second one's there means it had, and that file is complete:
//     forward, it is renamed into its place.
// Only a holder of the folder's lock writes or removes the temporaries.
#include <cctype>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "display/file_system/durable_file.h"
#include "display/file_system/file_system.h"
#include "display/platform/file_checks.h"
#include "display/platform/file_names.h"
#include "display/platform/replay.h"
#include "display/services.h"

struct folder_lock_data {
    int fd = -1;
};

namespace {

// The fixed name of the new file that replaces `file` in a pair: beside
// it, hidden.
std::string pair_temp_of(const std::string& file) {
    return folder_of(file) + pair_temporary_name(base_name(file));
}

// Writes a new file, created exclusively, with the owner (where allowed)
// and the permission bits of the file it is to replace, and puts it on the
// disk; on a failure it is removed again.
bool write_new_file(const std::string& temp, const std::string& target, const std::string& shown,
                    const std::vector<uint8_t>& bytes) {
    std::string path = temp;
    write_step failed = write_step::create;
    if (!write_durable_file(path, false, target, true, bytes, failed)) {
        set_error(shown, failed == write_step::create ? "cannot create a new" : "cannot write",
                  errno);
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

void folder_lock_closer::operator()(folder_lock_data* lock) const {
    if (lock->fd >= 0) {
        close_folder_lock(lock->fd);
    }
    delete lock;
}

// The lock is the folder's own (display/file_system.h). Where the file
// system keeps no locks, the holder goes ahead unlocked.
folder_lock lock_game_folder(int milliseconds) {
    if (replay_leaves_files_alone()) {
        return folder_lock(new folder_lock_data);
    }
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

bool replace_file_pair(const char* first, const std::vector<uint8_t>& first_bytes,
                       const char* second, const std::vector<uint8_t>& second_bytes) {
    if (replay_leaves_files_alone()) {
        return true;
    }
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
    if (replay_leaves_files_alone()) {
        return true;
    }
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
