// Crash safety of the top-ten save: a child process saving the table is
// killed at random moments; once the next start has finished or undone
// the save it cut short, both files must hold the old table's bytes or
// both the new table's, and no temporary file is left. Saves that cannot
// write fail with one line on standard error and leave the old files as
// they were.
#include <gtest/gtest.h>
// The children that are killed or limited are a POSIX system's.
#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "display/services.h"
#include "game/game_state.h"
#include "scores/high_scores.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

high_score_table table_of(int first_score, const std::string& name_stem) {
    high_score_table table{};
    for (int k = 0; k < 10; ++k) {
        table[k].score = static_cast<int16_t>(first_score - 7 * k);
        const std::string name = name_stem + std::to_string(k);
        std::memcpy(table[k].name.data(), name.c_str(), name.size());
        table[k].name[name.size()] = '\n';
    }
    return table;
}

// The old table has short names, the new one long names, so that a file
// cut short or mixed from both can be told from either.
const high_score_table old_table = table_of(900, "o");
const high_score_table new_table = table_of(30000, "New player no ");

struct file_bytes {
    std::vector<uint8_t> names, scores;
};

file_bytes saved_bytes(const high_score_table& table) {
    const std::string folder = make_scratch_folder();
    set_game_folder(folder.c_str());
    EXPECT_TRUE(save_high_scores(table));
    return {read_file(folder + "/topnames.top"), read_file(folder + "/topscore.top")};
}

#ifndef _WIN32
// Counters shared with the child: saves begun and saves completed.
struct save_counts {
    std::atomic<int> begun{0};
    std::atomic<int> done{0};
};

save_counts* shared_counts() {
    void* memory = mmap(nullptr, sizeof(save_counts), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    EXPECT_NE(memory, MAP_FAILED);
    return new (memory) save_counts;
}

// The mean time of one save on this disk, to spread the kills over it.
long save_microseconds(const std::string& folder) {
    set_game_folder(folder.c_str());
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i) {
        save_high_scores(i % 2 ? new_table : old_table);
    }
    const auto spent = std::chrono::steady_clock::now() - start;
    return std::max<long>(50,
                          std::chrono::duration_cast<std::chrono::microseconds>(spent).count() / 5);
}

enum class outcome { old_file, new_file, missing, mixed };

outcome state_of(const std::vector<uint8_t>& found, const std::vector<uint8_t>& old_bytes,
                 const std::vector<uint8_t>& new_bytes, bool there) {
    if (!there) {
        return outcome::missing;
    }
    if (found == old_bytes) {
        return outcome::old_file;
    }
    return found == new_bytes ? outcome::new_file : outcome::mixed;
}

// Kills a child that saves (once, or the new and the old table in turn
// without end) after each of many random delays, and checks both files
// after every kill.
void kill_saves_at_random(bool in_a_loop, int kills, long spread_per_save, unsigned seed) {
    const file_bytes old_bytes = saved_bytes(old_table);
    const file_bytes new_bytes = saved_bytes(new_table);
    ASSERT_NE(old_bytes.names, new_bytes.names);
    ASSERT_NE(old_bytes.scores, new_bytes.scores);

    const std::string folder = make_scratch_folder();
    const long per_save = save_microseconds(folder);
    set_game_folder(folder.c_str());
    ASSERT_TRUE(save_high_scores(old_table));
    save_counts* counts = shared_counts();
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> delay(0, spread_per_save * per_save);
    int mid_save = 0;
    int seen_new = 0;
    int rolled_forward = 0;  // killed between the two renames
    int rolled_back = 0;     // killed before the names were in place

    for (int kill_number = 0; kill_number < kills; ++kill_number) {
        if (!in_a_loop) {
            ASSERT_TRUE(save_high_scores(old_table));
        }
        counts->begun = 0;
        counts->done = 0;
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            set_game_folder(folder.c_str());
            for (int n = 0;; ++n) {
                counts->begun.fetch_add(1);
                save_high_scores(n % 2 == 0 ? new_table : old_table);
                counts->done.fetch_add(1);
                if (!in_a_loop) {
                    _exit(0);
                }
            }
        }
        const long wait = delay(random);
        usleep(static_cast<useconds_t>(wait));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        mid_save += counts->begun != counts->done;

        // What the kill left, before the next start finishes it.
        bool names_pending = false;
        bool scores_pending = false;
        for (const std::string& name : folder_listing(folder)) {
            names_pending = names_pending || name.rfind(".topnames.top.new-", 0) == 0;
            scores_pending = scores_pending || name.rfind(".topscore.top.new-", 0) == 0;
        }
        rolled_back += names_pending;
        rolled_forward += scores_pending && !names_pending;
        high_score_table loaded{};
        load_high_scores(loaded);

        const std::string names_path = folder + "/topnames.top";
        const std::string scores_path = folder + "/topscore.top";
        const outcome names = state_of(read_file(names_path), old_bytes.names, new_bytes.names,
                                       fs::is_regular_file(names_path));
        const outcome scores = state_of(read_file(scores_path), old_bytes.scores, new_bytes.scores,
                                        fs::is_regular_file(scores_path));
        SCOPED_TRACE("kill " + std::to_string(kill_number) + " after " + std::to_string(wait) +
                     " us");
        ASSERT_NE(names, outcome::missing);
        ASSERT_NE(names, outcome::mixed);
        ASSERT_EQ(scores, names) << "the names file and the scores file are of different saves";
        ASSERT_EQ(folder_listing(folder),
                  (std::vector<std::string>{"topnames.top", "topscore.top"}))
            << "a temporary file was left behind";
        const high_score_table& wanted = names == outcome::new_file ? new_table : old_table;
        for (int k = 0; k < 10; ++k) {
            ASSERT_EQ(loaded[k].score, wanted[k].score);
            ASSERT_EQ(loaded[k].name, wanted[k].name);
        }
        seen_new += names == outcome::new_file;
    }
    // The kills must have struck saves under way, or nothing was tested.
    EXPECT_GT(mid_save, 0);
    std::printf(
        "%d kills, %d during a save (%ld us per save); the new table found %d times; the next "
        "start rolled %d saves forward and %d back\n",
        kills, mid_save, per_save, seen_new, rolled_forward, rolled_back);

    ASSERT_TRUE(save_high_scores(new_table));
    EXPECT_EQ(read_file(folder + "/topnames.top"), new_bytes.names);
    EXPECT_EQ(read_file(folder + "/topscore.top"), new_bytes.scores);
    EXPECT_EQ(folder_listing(folder), (std::vector<std::string>{"topnames.top", "topscore.top"}));
    munmap(counts, sizeof(save_counts));
}
#endif

}  // namespace

TEST(save_crash, killed_during_repeated_saves_both_files_are_old_or_both_new) {
#ifdef _WIN32
    GTEST_SKIP() << "a POSIX system's test: a forked child killed by a signal";
#else
    kill_saves_at_random(true, 50, 6, 12345);
#endif
}

TEST(save_crash, killed_during_one_save_both_files_are_old_or_both_new) {
#ifdef _WIN32
    GTEST_SKIP() << "a POSIX system's test: a forked child killed by a signal";
#else
    kill_saves_at_random(false, 50, 1, 777);
#endif
}

#ifndef _WIN32
namespace {

// ---- saves that cannot write ---------------------------------------------------------------

enum class failure { file_size_limit, no_free_descriptor, one_free_descriptor, read_only_folder };

// In a child: sets up the failure, saves the new table over the old one
// and exits 0 when the save reported success, 1 when it reported failure,
// 77 when the failure cannot be made here. Its standard error goes through
// a pipe, which no file size limit or folder permission touches.
int save_with_failure(failure kind, const std::string& folder, std::string& errors) {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) {
        return -1;
    }
    const pid_t child = fork();
    if (child != 0) {
        close(pipe_ends[1]);
        char buffer[512];
        for (ssize_t got; (got = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) {
            errors.append(buffer, static_cast<size_t>(got));
        }
        close(pipe_ends[0]);
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    close(pipe_ends[0]);
    if (dup2(pipe_ends[1], 2) < 0) {
        _exit(78);
    }
    close(pipe_ends[1]);
    set_game_folder(folder.c_str());
    if (kind == failure::file_size_limit) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{8, 8};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            _exit(77);
        }
    } else if (kind == failure::no_free_descriptor || kind == failure::one_free_descriptor) {
        // Every descriptor up to the lowest free one is in use; with one
        // free, the folder's lock takes it and the new file finds none.
        const int lowest_free = open("/dev/null", O_RDONLY);
        if (lowest_free < 0) {
            _exit(77);
        }
        close(lowest_free);
        const rlim_t free = kind == failure::one_free_descriptor ? 1 : 0;
        const rlimit limit{static_cast<rlim_t>(lowest_free) + free,
                           static_cast<rlim_t>(lowest_free) + free};
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0) {
            _exit(77);
        }
    } else {
        if (chmod(folder.c_str(), 0555) != 0 ||
            (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) ||
            access(folder.c_str(), W_OK) == 0) {
            _exit(77);
        }
    }
    _exit(save_high_scores(new_table) ? 0 : 1);
}

}  // namespace
#endif

TEST(save_failure, a_save_that_cannot_write_reports_one_line_and_keeps_the_old_files) {
#ifdef _WIN32
    GTEST_SKIP() << "a POSIX system's test: resource limits and permission bits in a forked child";
#else
    struct failure_case {
        const char* what;
        failure kind;
        int error_number;
        bool names_the_folder;  // the lock failed, not the names file
    };
    const failure_case cases[] = {
        {"file size limit", failure::file_size_limit, EFBIG, false},
        {"no free file descriptor", failure::no_free_descriptor, EMFILE, true},
        {"one free file descriptor", failure::one_free_descriptor, EMFILE, false},
        {"read-only folder", failure::read_only_folder, EACCES, false},
    };
    const file_bytes old_bytes = saved_bytes(old_table);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = make_scratch_folder();
        set_game_folder(folder.c_str());
        ASSERT_TRUE(save_high_scores(old_table));
        std::string errors;
        const int status = save_with_failure(c.kind, folder, errors);
        chmod(folder.c_str(), 0755);
        if (status == 77) {
            std::printf("skipped \"%s\": this failure cannot be made here\n", c.what);
            continue;
        }
        EXPECT_EQ(status, 1) << "the save reported success";
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        EXPECT_NE(errors.find(c.names_the_folder ? "lock the folder " + folder : "topnames.top"),
                  std::string::npos)
            << errors;
        EXPECT_NE(errors.find(std::strerror(c.error_number)), std::string::npos) << errors;
        EXPECT_EQ(read_file(folder + "/topnames.top"), old_bytes.names);
        EXPECT_EQ(read_file(folder + "/topscore.top"), old_bytes.scores);
        EXPECT_EQ(folder_listing(folder),
                  (std::vector<std::string>{"topnames.top", "topscore.top"}))
            << "a new file was left behind";
    }
#endif
}

TEST(save_failure, a_scores_file_that_cannot_be_replaced_keeps_both_old_files) {
    const file_bytes old_bytes = saved_bytes(old_table);
    const std::string folder = make_scratch_folder();
    set_game_folder(folder.c_str());
    write_file(folder + "/topnames.top", old_bytes.names);
    ASSERT_TRUE(fs::create_directory(folder + "/topscore.top"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(save_high_scores(new_table));
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_NE(errors.find("topscore.top"), std::string::npos) << errors;
    EXPECT_TRUE(fs::is_directory(folder + "/topscore.top"));
    EXPECT_EQ(read_file(folder + "/topnames.top"), old_bytes.names)
        << "the names were replaced although the scores could not be";
}
