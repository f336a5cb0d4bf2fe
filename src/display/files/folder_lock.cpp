// The save lock of the game's folder (display/services.h's lock_file_pair):
// the folder's own lock, or a lock file where its file system keeps none,
// on every folder the pair's files lie in, and the back end's shared lock.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "display/file_system/durable_file.h"
#include "display/file_system/file_system.h"
#include "display/files/file_names.h"
#include "display/files/file_pair.h"
#include "display/files/game_folder.h"
#include "display/files/path_checks.h"
#include "display/recording/replay.h"
#include "display/services.h"

struct folder_lock_data {
    std::vector<int> fds;                 // each folder's lock, in the order taken
    std::vector<std::string> lock_files;  // where a folder keeps no locks
    bool shared = false;                  // the back end's shared lock is held too
};

namespace {

// The wait between two tries of a held lock; in nanoseconds, so that the
// plain sleep_for takes it (the templated one would add long double
// arithmetic to the browser's code for nothing).
constexpr std::chrono::nanoseconds lock_retry_pause = std::chrono::milliseconds(5);

shared_folder_lock& shared_lock() {
    static shared_folder_lock lock{nullptr, nullptr};
    return lock;
}

// Where a folder's file system keeps no locks (some network file systems):
// a lock file made with exclusive creation, removed when the lock ends. A
// lock file older than this was left by a copy that ended without removing
// it (a crash, a power loss) and is taken over: a save holds the lock for
// well under a second.
constexpr long long stale_lock_seconds = 30;

enum class lock_file_attempt { taken, held, failed, blocked };

// A lock file is another copy's while it is younger than stale_lock_seconds;
// one dated in the future (a clock set back since) is stale. What is in the
// lock file's place and is not a regular file, or a stale one that cannot
// be removed, is no copy's lock: blocked, named in file_error, never
// waited on.
lock_file_attempt try_lock_file(const std::string& folder, std::string& made) {
    const std::string path = folder_of(folder + "/") + lock_file_name;
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::FILE* file = create_new_file(path);
        if (file != nullptr) {
            std::fprintf(file, "a copy of zantik saves the top ten\n");
            std::fclose(file);
            made = path;
            return lock_file_attempt::taken;
        }
        if (errno != EEXIST) {
            return lock_file_attempt::failed;
        }
        const entry_facts facts = facts_of_entry(path);
        if (facts.kind == path_kind::missing) {
            continue;  // removed meanwhile
        }
        if (facts.kind != path_kind::regular) {
            file_error() = "cannot lock the folder " + folder + ": " + path +
                           " is in the way (not a regular file); remove it";
            return lock_file_attempt::blocked;
        }
        const long long now = static_cast<long long>(std::time(nullptr));
        if (facts.modified <= now && now - facts.modified <= stale_lock_seconds) {
            break;
        }
        add_note("took over the lock file " + path + ", left " +
                 (facts.modified <= now ? std::to_string(now - facts.modified) + " s ago"
                                        : std::string("with a time in the future")));
        if (!remove_file(path) && errno != ENOENT) {
            const int why = errno;
            file_error() = "cannot lock the folder " + folder + ": the stale lock file " + path +
                           " is in the way and cannot be removed (" + std::strerror(why) + ")";
            return lock_file_attempt::blocked;
        }
    }
    return lock_file_attempt::held;
}

}  // namespace

void folder_lock_closer::operator()(folder_lock_data* lock) const {
    if (lock->shared) {
        shared_lock().release();
    }
    for (const std::string& path : lock->lock_files) {
        remove_file(path);
    }
    for (auto fd = lock->fds.rbegin(); fd != lock->fds.rend(); ++fd) {
        close_folder_lock(*fd);
    }
    delete lock;
}

void set_shared_folder_lock(shared_folder_lock lock) {
    shared_lock() = lock;
}

// Every folder that holds the pair's files or its temporaries: the game's
// folder, and the folders that links lead to. Taken in the order of their
// identities, each once, so that two copies whose sets overlap never wait
// for each other in a circle; then the back end's shared lock, where there
// is one.
folder_lock lock_file_pair(const char* first, const char* second, int milliseconds) {
    pair_note().clear();
    if (replay_leaves_files_alone()) {
        return folder_lock(new folder_lock_data);
    }
    std::vector<std::pair<std::string, std::string>> folders;  // identity, folder
    std::vector<std::string> wanted = {game_folder()};
    for (const char* name : {first, second}) {
        std::string file;
        if (plain_file_name(name) && follow_links(game_folder() + "/" + name, file)) {
            wanted.push_back(folder_of(file));
        }
    }
    // Each identity once, moved into its place by identity as it is added
    // (three at most).
    for (const std::string& folder : wanted) {
        const std::string identity = folder_identity(folder);
        bool seen = false;
        for (const auto& known : folders) {
            seen = seen || known.first == identity;
        }
        if (!seen) {
            folders.push_back({identity, folder});
            for (size_t i = folders.size() - 1; i > 0 && folders[i].first < folders[i - 1].first;
                 --i) {
                std::swap(folders[i], folders[i - 1]);
            }
        }
    }
    folder_lock lock(new folder_lock_data);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (const auto& known : folders) {
        const std::string& folder = known.second;
        const int fd = open_folder_lock(folder);
        if (fd < 0) {
            set_error(folder, "cannot lock the folder", errno);
            return nullptr;
        }
        lock->fds.push_back(fd);
        bool by_file = false;
        for (;;) {
            lock_attempt attempt = try_lock_folder(fd);
            if (attempt == lock_attempt::not_supported || by_file) {
                by_file = true;
                std::string made;
                const lock_file_attempt tried = try_lock_file(folder, made);
                attempt = tried == lock_file_attempt::taken  ? lock_attempt::taken
                          : tried == lock_file_attempt::held ? lock_attempt::held_by_another
                                                             : lock_attempt::failed;
                if (!made.empty()) {
                    lock->lock_files.push_back(made);
                }
                if (tried == lock_file_attempt::blocked) {
                    return nullptr;
                }
            }
            if (attempt == lock_attempt::taken) {
                break;
            }
            if (attempt == lock_attempt::failed) {
                set_error(folder, "cannot lock the folder", errno);
                return nullptr;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                file_error() = "cannot lock the folder " + folder +
                               ": another copy of the game held it for " +
                               std::to_string(milliseconds) + " ms";
                return nullptr;
            }
            std::this_thread::sleep_for(lock_retry_pause);
        }
    }
    if (shared_lock().try_lock == nullptr) {
        return lock;
    }
    for (;;) {
        if (shared_lock().try_lock()) {
            lock->shared = true;
            return lock;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            shared_lock().release();
            file_error() = "cannot lock the folder " + game_folder() +
                           ": another copy of the game held it for " +
                           std::to_string(milliseconds) + " ms";
            return nullptr;
        }
        std::this_thread::sleep_for(lock_retry_pause);
    }
}
