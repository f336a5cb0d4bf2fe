// Kill soak of the top-ten save through the whole program: zantik-headless
// plays ten games, each of which places and saves both top-ten files, and
// is killed with SIGKILL at a random moment of the run, again and again.
// After every kill the game is started again on the folder, which finishes
// or undoes the save the kill cut short; then both files must be whole and
// of the same save, one of the tables the run saves, with no temporary
// file left. Now and then the game plays a whole game on the folder, which
// must end normally.
//
//   soak_kill ZANTIK_HEADLESS [KILLS]      (KILLS: 1000 by default)
//
// Prints what the kills met; exit status 0 when every check held.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using bytes = std::vector<uint8_t>;

constexpr int games = 10;

bytes read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool is_file(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void write_all(const std::string& path, const bytes& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
}

std::string new_folder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/zantik-soak-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    return pattern;
}

void remove_folder(const std::string& folder) {
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                unlink((folder + "/" + name).c_str());
            }
        }
        closedir(dir);
    }
    rmdir(folder.c_str());
}

// The top-ten files of an empty table: what the game loads from no files.
void write_empty_table(const std::string& folder) {
    std::string names;
    for (int k = 0; k < 10; ++k) {
        names += "\r\n";
    }
    write_all(folder + "/topnames.top", bytes(names.begin(), names.end()));
    write_all(folder + "/topscore.top", bytes(20, 0));
}

// The intro, then `count` games: one stone dropped, "t", a name of its
// own, Restart; End after the last.
std::string script_of_games(int count) {
    std::string script = "<space><space>";
    for (int g = 0; g < count; ++g) {
        script += "2t<space>KILL SOAK " + std::to_string(g) + "<enter>";
        script += g + 1 == count ? "e" : "r";
    }
    return script;
}

// Starts zantik-headless on a folder with a script file; its output goes
// to /dev/null.
pid_t start_game(const std::string& program, const std::string& folder,
                 const std::string& keys = "") {
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        if (keys.empty()) {
            execl(program.c_str(), program.c_str(), "--dir", folder.c_str(), "--ticks", "5",
                  static_cast<char*>(nullptr));
        } else {
            execl(program.c_str(), program.c_str(), "--dir", folder.c_str(), "--keys", keys.c_str(),
                  "--ticks", "5", static_cast<char*>(nullptr));
        }
        _exit(127);
    }
    return child;
}

int wait_for(pid_t child) {
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) {
        return -WTERMSIG(status);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
}

struct table_files {
    bytes names, scores;
};

// The files after 0, 1, ..., games games run to their end.
std::vector<table_files> saved_tables(const std::string& program, const std::string& work) {
    std::vector<table_files> tables;
    for (int count = 0; count <= games; ++count) {
        const std::string folder = new_folder();
        write_empty_table(folder);
        if (count > 0) {
            const std::string keys = work + "/keys-" + std::to_string(count) + ".txt";
            const std::string script = script_of_games(count);
            write_all(keys, bytes(script.begin(), script.end()));
            const int status = wait_for(start_game(program, folder, keys));
            if (status != 0) {
                std::fprintf(stderr, "soak_kill: a run of %d games ended with %d\n", count, status);
                std::exit(1);
            }
        }
        tables.push_back({read_all(folder + "/topnames.top"), read_all(folder + "/topscore.top")});
        remove_folder(folder);
    }
    for (int k = 1; k <= games; ++k) {
        if (tables[k].names == tables[k - 1].names || tables[k].scores == tables[k - 1].scores) {
            std::fprintf(stderr, "soak_kill: game %d saved no new table\n", k);
            std::exit(1);
        }
    }
    return tables;
}

// The names in a folder other than "." and "..".
std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
        closedir(dir);
    }
    return names;
}

// Which of the saved files this is, or -1.
int index_of(const bytes& found, const std::vector<table_files>& tables, bool names) {
    for (size_t k = 0; k < tables.size(); ++k) {
        if (found == (names ? tables[k].names : tables[k].scores)) {
            return static_cast<int>(k);
        }
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: soak_kill ZANTIK_HEADLESS [KILLS]\n");
        return 2;
    }
    const std::string program = argv[1];
    const int kills = argc > 2 ? std::atoi(argv[2]) : 1000;
    const std::string work = new_folder();
    const std::vector<table_files> tables = saved_tables(program, work);

    const std::string keys = work + "/keys.txt";
    const std::string script = script_of_games(games);
    write_all(keys, bytes(script.begin(), script.end()));
    const std::string again_keys = work + "/again.txt";
    const std::string again = script_of_games(1);
    write_all(again_keys, bytes(again.begin(), again.end()));

    // How long a whole run takes, to spread the kills over it.
    const auto start = std::chrono::steady_clock::now();
    {
        const std::string folder = new_folder();
        write_empty_table(folder);
        wait_for(start_game(program, folder, keys));
        remove_folder(folder);
    }
    const long run_us = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count();

    std::mt19937 random(20261220u);
    std::uniform_int_distribution<long> delay(0, run_us);
    int finished = 0;
    int between = 0;      // killed between the two renames of a save
    int temporaries = 0;  // temporary files the kills left
    std::vector<int> seen(tables.size(), 0);
    int failures = 0;
    int done = 0;
    for (int kill_number = 0; kill_number < kills && failures == 0; ++kill_number) {
        ++done;
        const std::string folder = new_folder();
        write_empty_table(folder);
        const pid_t child = start_game(program, folder, keys);
        usleep(static_cast<useconds_t>(delay(random)));
        kill(child, SIGKILL);
        finished += wait_for(child) == 0 ? 1 : 0;

        const std::string names_path = folder + "/topnames.top";
        const std::string scores_path = folder + "/topscore.top";
        // What the kill left: a save between its two renames shows as new
        // names with old scores.
        const int names_left =
            is_file(names_path) ? index_of(read_all(names_path), tables, true) : -1;
        const int scores_left =
            is_file(scores_path) ? index_of(read_all(scores_path), tables, false) : -1;
        between += names_left >= 0 && scores_left >= 0 && names_left != scores_left ? 1 : 0;
        for (const auto& name : names_in(folder)) {
            temporaries += name != "topnames.top" && name != "topscore.top" ? 1 : 0;
        }

        // The next start: it loads the table, then the script is used up
        // at the first page (status 3).
        const int started = wait_for(start_game(program, folder));
        const int names = is_file(names_path) ? index_of(read_all(names_path), tables, true) : -1;
        const int scores =
            is_file(scores_path) ? index_of(read_all(scores_path), tables, false) : -1;
        std::vector<std::string> left = names_in(folder);
        std::sort(left.begin(), left.end());
        if (started != 3 || names < 0 || scores != names ||
            left != std::vector<std::string>{"topnames.top", "topscore.top"}) {
            std::fprintf(stderr,
                         "soak_kill: after kill %d and a start (status %d): names file %d, scores "
                         "file %d (-1: not one of the saved files), %zu names in the folder\n",
                         kill_number, started, names, scores, left.size());
            ++failures;
        } else {
            ++seen[scores];
        }
        // The game takes what a killed save left behind.
        if (failures == 0 && kill_number % 20 == 0) {
            const int status = wait_for(start_game(program, folder, again_keys));
            if (status != 0) {
                std::fprintf(stderr, "soak_kill: the game ended with %d after kill %d\n", status,
                             kill_number);
                ++failures;
            }
        }
        remove_folder(folder);
    }
    remove_folder(work);

    std::printf(
        "soak_kill: %d kills over runs of %ld us (%d runs had ended), %d between the "
        "two renames of a save, %d temporary files left by the kills; tables found:",
        done, run_us, finished, between, temporaries);
    for (size_t k = 0; k < seen.size(); ++k) {
        std::printf(" %zu:%d", k, seen[k]);
    }
    std::printf("\n");
    if (failures == 0) {
        std::printf(
            "soak_kill: after every next start both files were of one save and no "
            "temporary file was left\n");
    }
    if (failures == 0 && between == 0) {
        std::printf("soak_kill: no kill fell between the two renames of a save\n");
    }
    return failures == 0 ? 0 : 1;
}
