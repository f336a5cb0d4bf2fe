// Where the game's files are: the rule that chooses the folders at the
// window program's start, the paths the file service opens, and the
// window program's command line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "display/file_system/file_system.h"
#include "display/files/file_names.h"
#include "display/files/game_folder.h"
#include "display/screens/pictures.h"
#include "display/services.h"
#include "scores/high_scores.h"
#include "test_support.h"

namespace {

const std::string zantik_binary = std::string(ZANTIK_BINARY_DIR) + "/zantik";

// Folders' permission bits are a POSIX system's; Windows gives every
// folder 777 and keeps its access rules elsewhere.
#ifdef _WIN32
constexpr bool posix_modes = false;
#else
constexpr bool posix_modes = true;
#endif

int mode_of(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return -1;
    return static_cast<int>(info.st_mode & 07777);
}

void make_folder(const std::string& path, int mode = 0755) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    ASSERT_FALSE(error) << path << ": " << error.message();
    std::filesystem::permissions(path, static_cast<std::filesystem::perms>(mode), error);
    ASSERT_FALSE(error) << path << ": " << error.message();
}

std::string text_of(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(game_folder, the_marker_is_the_palette_file_the_game_reads) {
    EXPECT_STREQ(palette_file, palette_file);
}

TEST(game_folder, art_files_are_the_palette_and_picture_names) {
    const std::vector<std::pair<const char*, bool>> cases = {
        {"pxqstnd.pal", true},   {"zantik.pic", true},    {"ttop.pic", true},
        {"topnames.top", false}, {"topscore.top", false}, {".pic", false},
        {"pic", false},          {"a.PIC", false},        {"a.pict", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_art_file(c.first), c.second) << c.first;
}

// ---- the rule ---------------------------------------------------------------------

// A scratch layout: a current folder, a home, and a program folder with
// the installed data beside it (prefix/bin, prefix/share/zantik).
struct layout {
    std::string root = make_scratch_folder();
    std::string current = root + "/somewhere";
    std::string home = root + "/home";
    std::string prefix = root + "/prefix";
    std::string bin = prefix + "/bin";
    std::string share = prefix + "/share/zantik";
    std::string game = bin + "/game";

    layout() {
        make_folder(current);
        make_folder(home);
        make_folder(bin);
    }

    folder_surroundings surroundings() const {
        folder_surroundings s;
        s.current = current;
        s.home = home;
        s.executable_folder = bin;
        s.installed_data = "../share/zantik";
        return s;
    }
};

void put_palette(const std::string& folder) {
    make_folder(folder);
    write_file(folder + "/pxqstnd.pal", sample_palette_file());
}

TEST(game_folder, a_current_folder_holding_the_palette_is_the_folder_for_everything) {
    layout l;
    put_palette(l.current);
    put_palette(l.share);
    folder_choice choice = choose_game_folders(l.surroundings());
    EXPECT_EQ(choice.folders.own, l.current);
    EXPECT_EQ(choice.folders.data, "");
    EXPECT_TRUE(choice.palette_found);
    EXPECT_EQ(choice.problem, "");
    // Nothing is made in the home folder.
    EXPECT_EQ(folder_listing(l.home), std::vector<std::string>{});
}

// The zip edition: the program lies beside its art and is started from
// anywhere; its folder keeps the top ten, as when started there.
TEST(game_folder, a_program_folder_holding_the_palette_is_the_folder_for_everything) {
    struct program_case {
        const char* name;
        bool in_current, in_bin;
        const char* wanted;  // "current", "bin" or "own"
    };
    const std::vector<program_case> cases = {
        {"started elsewhere", false, true, "bin"},
        {"started in another game folder", true, true, "current"},
        {"neither: the player's own", false, false, "own"},
    };
    for (const program_case& c : cases) {
        layout l;
        put_palette(l.share);
        if (c.in_current)
            put_palette(l.current);
        if (c.in_bin)
            put_palette(l.bin);
        folder_choice choice = choose_game_folders(l.surroundings());
        const std::string wanted = std::string(c.wanted) == "current" ? l.current
                                   : std::string(c.wanted) == "bin"
                                       ? l.bin
                                       : l.home + "/.local/share/zantik";
        EXPECT_EQ(choice.folders.own, wanted) << c.name;
        EXPECT_EQ(choice.folders.own_holds_the_art, std::string(c.wanted) != "own") << c.name;
        EXPECT_EQ(choice.folders.data, std::string(c.wanted) == "own" ? l.share : "") << c.name;
        EXPECT_TRUE(choice.palette_found) << c.name;
        if (std::string(c.wanted) != "own") {
            // Nothing is made in the home folder.
            EXPECT_EQ(folder_listing(l.home), std::vector<std::string>{}) << c.name;
        }
    }
}

TEST(game_folder, otherwise_the_own_folder_is_the_players_made_with_mode_700) {
    struct own_case {
        const char* name;
        std::string xdg;     // relative to the layout's root; "" for unset
        std::string wanted;  // relative to the layout's root
    };
    const std::vector<own_case> cases = {
        {"XDG_DATA_HOME unset", "", "/home/.local/share/zantik"},
        {"XDG_DATA_HOME set", "/data", "/data/zantik"},
        {"XDG_DATA_HOME relative, ignored", "relative/data", "/home/.local/share/zantik"},
        {"XDG_DATA_HOME named beyond ASCII", "/Daten-\u00dc-\u65e5\u672c",
         "/Daten-\u00dc-\u65e5\u672c/zantik"},
    };
    for (const own_case& c : cases) {
        layout l;
        put_palette(l.share);
        folder_surroundings s = l.surroundings();
        if (!c.xdg.empty())
            s.xdg_data_home = c.xdg[0] == '/' ? l.root + c.xdg : c.xdg;
        folder_choice choice = choose_game_folders(s);
        const std::string wanted = l.root + c.wanted;
        EXPECT_EQ(choice.folders.own, wanted) << c.name;
        EXPECT_TRUE(is_folder(wanted)) << c.name;
        if (posix_modes) {
            EXPECT_EQ(mode_of(wanted), 0700) << c.name;
        }
        EXPECT_EQ(choice.problem, "") << c.name;
        // The folders made above it are the player's too.
        const std::string parent = wanted.substr(0, wanted.rfind('/'));
        if (posix_modes) {
            EXPECT_EQ(mode_of(parent), 0700) << c.name;
        }
        // The file system layer reads the name as it is on every system.
        EXPECT_EQ(folder_entries(wanted), std::vector<std::string>{}) << c.name;
    }
}

// "link/../data" is where the system takes it: beside the folder the link
// leads to, not beside the link.
TEST(game_folder, an_xdg_data_home_with_dots_after_a_link_is_used_as_given) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links a user makes are a POSIX system's";
#else
    layout l;
    make_folder(l.root + "/deep/inner");
    std::filesystem::create_symlink(l.root + "/deep/inner", l.root + "/link");
    folder_surroundings s = l.surroundings();
    s.xdg_data_home = l.root + "/link/../data";
    const folder_choice choice = choose_game_folders(s);
    EXPECT_EQ(choice.folders.own, l.root + "/link/../data/zantik");
    EXPECT_TRUE(is_folder(l.root + "/deep/data/zantik"));
    EXPECT_FALSE(is_folder(l.root + "/data"));
    EXPECT_EQ(choice.problem, "");
#endif
}

// An empty or relative HOME is no home folder: the account's is used, and
// the line says what HOME held.
TEST(game_folder, an_empty_or_relative_home_is_taken_as_no_home) {
#ifdef _WIN32
    GTEST_SKIP() << "HOME and the account's home folder are a POSIX system's";
#else
    const char* saved = std::getenv("HOME");
    const std::string before = saved != nullptr ? saved : "";
    struct home_case {
        const char* value;
        const char* unused;
    };
    const home_case cases[] = {{"", "HOME is empty"},
                               {"relative/home", "HOME is relative (relative/home)"}};
    for (const home_case& c : cases) {
        setenv("HOME", c.value, 1);
        const folder_surroundings s = surroundings_of_process();
        EXPECT_EQ(s.home_unused, c.unused);
        EXPECT_EQ(s.home, home_folder_of_account());
        layout l;
        folder_surroundings without = l.surroundings();
        without.home = "";
        without.home_unused = c.unused;
        const folder_choice choice = choose_game_folders(without);
        EXPECT_EQ(choice.folders.own, l.current);
        EXPECT_NE(choice.problem.find(std::string("no home folder (") + c.unused),
                  std::string::npos)
            << choice.problem;
        folder_surroundings with_account = l.surroundings();
        with_account.home_unused = c.unused;
        EXPECT_EQ(choose_game_folders(with_account).notice,
                  std::string(c.unused) + ": the account's home folder " + l.home + " is used");
    }
    if (saved != nullptr) {
        setenv("HOME", before.c_str(), 1);
    } else {
        unsetenv("HOME");
    }
#endif
}

TEST(game_folder, an_own_folder_that_exists_keeps_its_mode_and_files) {
    layout l;
    const std::string own = l.home + "/.local/share/zantik";
    make_folder(own, 0750);
    write_file(own + "/topscore.top", std::vector<uint8_t>(20, 7));
    folder_choice choice = choose_game_folders(l.surroundings());
    EXPECT_EQ(choice.folders.own, own);
    if (posix_modes) {
        EXPECT_EQ(mode_of(own), 0750);
    }
    EXPECT_EQ(read_file(own + "/topscore.top"), std::vector<uint8_t>(20, 7));
}

TEST(game_folder, the_data_folder_is_the_first_beside_the_program_holding_the_palette) {
    struct data_case {
        const char* name;
        bool in_share, in_game, in_own;
        const char* wanted;  // "share", "game" or ""
        bool found;
    };
    const std::vector<data_case> cases = {
        {"installed", true, false, false, "share", true},
        {"build tree: its own folder, below", false, true, false, "", true},
        {"both: the installed one first", true, true, false, "share", true},
        {"none", false, false, false, "", false},
        {"only the player's own", false, false, true, "", true},
    };
    for (const data_case& c : cases) {
        layout l;
        if (c.in_share)
            put_palette(l.share);
        if (c.in_game)
            put_palette(l.game);
        if (c.in_own)
            put_palette(l.home + "/.local/share/zantik");
        folder_choice choice = choose_game_folders(l.surroundings());
        const std::string wanted = std::string(c.wanted) == "share"  ? l.share
                                   : std::string(c.wanted) == "game" ? l.game
                                                                     : "";
        EXPECT_EQ(choice.folders.data, wanted) << c.name;
        EXPECT_EQ(choice.palette_found, c.found) << c.name;
        const std::vector<std::string> looked_in = {
            l.current, l.bin, l.home + "/.local/share/zantik", l.share, l.game};
        if (!c.found) {
            EXPECT_EQ(choice.looked_in, looked_in) << c.name;
        }
    }
}

// A build tree's program started anywhere keeps its files in the build's
// game/ folder, where ./play starts it (its kept runs, its top ten); an
// installed art beside it puts the player's folder first again.
TEST(game_folder, a_build_trees_game_folder_is_its_own_folder) {
    struct build_case {
        const char* name;
        bool in_share;
        const char* wanted_own;  // "game" or "player"
    };
    const std::vector<build_case> cases = {
        {"build tree alone", false, "game"},
        {"installed art beside it as well", true, "player"},
    };
    for (const build_case& c : cases) {
        layout l;
        put_palette(l.game);
        if (c.in_share)
            put_palette(l.share);
        folder_choice choice = choose_game_folders(l.surroundings());
        const bool game = std::string(c.wanted_own) == "game";
        EXPECT_EQ(choice.folders.own, game ? l.game : l.home + "/.local/share/zantik") << c.name;
        EXPECT_EQ(choice.folders.own_holds_the_art, game) << c.name;
        EXPECT_EQ(choice.folders.data, game ? "" : l.share) << c.name;
        EXPECT_TRUE(choice.palette_found) << c.name;
        // Nothing is made in the home folder for the build tree.
        if (game) {
            EXPECT_EQ(folder_listing(l.home), std::vector<std::string>{}) << c.name;
        }
    }
}

// A program found by a relative path: the installed folder's ".." goes
// one further up after the program folder's own "..", never cancels it.
TEST(game_folder, a_relative_data_folder_keeps_each_dot_dot_against_an_earlier_one) {
    layout l;
    const std::string below = l.root + "/x/y";
    make_folder(below);
    put_palette(l.root + "/share/zantik");
    const std::filesystem::path was = std::filesystem::current_path();
    std::filesystem::current_path(below);
    folder_surroundings s = l.surroundings();
    s.current = ".";
    s.executable_folder = "..";
    s.installed_data = "../share/zantik";
    const folder_choice choice = choose_game_folders(s);
    std::filesystem::current_path(was);
    EXPECT_EQ(choice.folders.data, "../../share/zantik");
    EXPECT_TRUE(choice.palette_found);
    ASSERT_GE(choice.looked_in.size(), 2u);
    EXPECT_EQ(choice.looked_in[choice.looked_in.size() - 1], "../../share/zantik");
}

TEST(game_folder, a_data_folder_without_the_palette_still_gives_the_pictures) {
    layout l;
    make_folder(l.game);
    write_file(l.game + "/zantik.pic", {1, 2, 3});
    folder_choice choice = choose_game_folders(l.surroundings());
    EXPECT_EQ(choice.folders.data, l.game);
    EXPECT_FALSE(choice.palette_found);
}

TEST(game_folder, without_a_home_the_current_folder_is_used_and_said_so) {
    layout l;
    folder_surroundings s = l.surroundings();
    s.home = "";
    folder_choice choice = choose_game_folders(s);
    EXPECT_EQ(choice.folders.own, l.current);
    EXPECT_NE(choice.problem, "");
}

// A home folder that is not there is not made: the top ten stays in the
// current folder, and the line says why.
TEST(game_folder, a_missing_home_is_not_made) {
    layout l;
    folder_surroundings s = l.surroundings();
    s.home = l.root + "/gone";
    folder_choice choice = choose_game_folders(s);
    EXPECT_EQ(choice.folders.own, l.current);
    EXPECT_FALSE(file_exists(l.root + "/gone"));
    EXPECT_NE(choice.problem.find("the home folder " + l.root + "/gone is not there"),
              std::string::npos)
        << choice.problem;
}

TEST(game_folder, an_own_folder_that_cannot_be_made_is_said_so) {
    layout l;
    write_file(l.home + "/.local", {1});  // a file where a folder is needed
    folder_choice choice = choose_game_folders(l.surroundings());
    // Named as the system shows a path (backslashes on Windows).
    EXPECT_NE(choice.problem.find(path_as_shown(l.home + "/.local")), std::string::npos)
        << choice.problem;
}

// ---- the paths the file service opens -----------------------------------------------

class game_files : public ::testing::Test {
  protected:
    void SetUp() override {
        make_folder(own_);
        make_folder(data_);
        game_folders folders;
        folders.own = own_;
        folders.data = data_;
        use_game_folders(folders);
    }
    void TearDown() override { set_game_folder("."); }

    std::vector<uint8_t> read_game_file(const char* name) {
        game_file file = open_file(name, file_mode::read_bytes);
        std::vector<uint8_t> bytes;
        if (!file)
            return bytes;
        for (int c = read_byte(file); c != end_of_file; c = read_byte(file))
            bytes.push_back(static_cast<uint8_t>(c));
        return bytes;
    }

    std::string root_ = make_scratch_folder();
    std::string own_ = root_ + "/own";
    std::string data_ = root_ + "/data";
};

TEST_F(game_files, art_comes_from_the_own_folder_when_the_player_put_it_there) {
    write_file(data_ + "/tover.pic", {1, 2, 3});
    write_file(data_ + "/pxqstnd.pal", {4, 5});
    write_file(own_ + "/pxqstnd.pal", {6, 7, 8});
    EXPECT_EQ(read_game_file("tover.pic"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(read_game_file("pxqstnd.pal"), (std::vector<uint8_t>{6, 7, 8}));
    EXPECT_EQ(game_file_path("tover.pic", false), data_ + "/tover.pic");
    EXPECT_EQ(game_file_path("pxqstnd.pal", false), own_ + "/pxqstnd.pal");
}

#ifndef _WIN32
// Whatever stands in the own folder under an art file's name is the
// player's, even what is no file that can be read: it is opened (and
// refused), never passed over for the installed art.
TEST_F(game_files, anything_in_the_own_folder_shadows_the_installed_art) {
    struct entry_case {
        const char* what;
        std::function<void(const std::string&)> make;
        bool missing;  // what the failed open says: no file there at all
    };
    const std::vector<entry_case> cases = {
        {"a folder", [](const std::string& path) { make_folder(path); }, false},
        {"a named pipe", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); },
         false},
        {"a link to nothing",
         [](const std::string& path) { ASSERT_EQ(symlink("no-such-file", path.c_str()), 0); },
         true},
        {"a link to a folder",
         [this](const std::string& path) { ASSERT_EQ(symlink(root_.c_str(), path.c_str()), 0); },
         false},
    };
    write_file(data_ + "/tover.pic", {1, 2, 3});
    for (const entry_case& c : cases) {
        const std::string own = own_ + "/tover.pic";
        std::filesystem::remove_all(own);
        c.make(own);
        EXPECT_EQ(game_file_path("tover.pic", false), own) << c.what;
        EXPECT_FALSE(open_file("tover.pic", file_mode::read_bytes)) << c.what;
        EXPECT_EQ(last_file_missing(), c.missing) << c.what;
        EXPECT_EQ(read_game_file("tover.pic"), std::vector<uint8_t>{}) << c.what;
    }
}
#endif

TEST_F(game_files, the_top_ten_is_read_and_written_in_the_own_folder_only) {
    // A table left in the data folder (a build tree's game folder that was
    // played from) is not the player's.
    write_file(data_ + "/topscore.top",
               word_bytes({900, 800, 700, 600, 500, 400, 300, 200, 100, 50}));
    write_file(data_ + "/topnames.top", bytes_of("ANNA\r\nBERT\r\n"));
    high_score_table table;
    load_high_scores(table);
    for (const high_score_entry& entry : table)
        EXPECT_EQ(entry.score, 0);
    insert_high_score(table, 0, 1234, "ZED");
    ASSERT_TRUE(save_high_scores(table));
    EXPECT_EQ(folder_listing(own_), (std::vector<std::string>{"topnames.top", "topscore.top"}));
    EXPECT_EQ(read_file(own_ + "/topscore.top"), word_bytes({1234, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(folder_listing(data_), (std::vector<std::string>{"topnames.top", "topscore.top"}));
    EXPECT_EQ(read_file(data_ + "/topscore.top"),
              word_bytes({900, 800, 700, 600, 500, 400, 300, 200, 100, 50}));
}

TEST_F(game_files, a_missing_art_file_is_reported_as_missing_from_the_data_folder) {
    EXPECT_FALSE(open_file("tnext.pic", file_mode::read_bytes));
    EXPECT_NE(std::string(last_file_error()).find(data_ + "/tnext.pic"), std::string::npos)
        << last_file_error();
}

TEST(game_folder, the_headless_folder_is_one_folder_for_everything) {
    const std::string folder = make_scratch_folder();
    set_game_folder(folder.c_str());
    EXPECT_EQ(game_file_path("pxqstnd.pal", false), folder + "/pxqstnd.pal");
    EXPECT_EQ(game_file_path("topnames.top", true), folder + "/topnames.top");
    EXPECT_EQ(current_game_folders().data, "");
    set_game_folder(nullptr);
    EXPECT_EQ(game_file_path("tover.pic", false), "./tover.pic");
}

// ---- the window program's start ----------------------------------------------------

struct program_run {
    int status = -1;
    std::string out;
    std::vector<std::string> err;
};

using variables = std::vector<std::pair<std::string, std::string>>;

// The program's words are separated by spaces; a variable of an empty value
// is removed from the program's environment.
program_run run_zantik(const std::string& binary, const std::string& arguments,
                       const std::string& folder, variables environment = {}) {
    program_run run;
    const std::string out = folder + "/.out.txt", err = folder + "/.err.txt";
    std::vector<std::string> args = {binary};
    std::istringstream words(arguments);
    for (std::string word; words >> word;)
        args.push_back(word);
    process_options options;
    options.folder = folder;
    options.output_file = out;
    options.error_file = err;
    options.environment = std::move(environment);
    options.environment.push_back({"ASAN_OPTIONS", "detect_leaks=0"});
    run.status = run_process(args, options);
    run.out = text_of(out);
    run.err = lines_of(err);
    std::remove(out.c_str());
    std::remove(err.c_str());
    return run;
}

class zantik_start : public ::testing::Test {
  protected:
    void SetUp() override {
        if (access(zantik_binary.c_str(), X_OK) != 0)
            GTEST_SKIP() << "zantik was not built";
    }
    std::string folder_ = make_scratch_folder();
};

TEST_F(zantik_start, help_is_one_screen_on_standard_output_with_status_0) {
    for (const char* option : {"--help", "-h"}) {
        program_run run = run_zantik(zantik_binary, option, folder_, {{"DISPLAY", ""}});
        EXPECT_EQ(run.status, 0) << option;
        EXPECT_EQ(run.out.rfind("usage: zantik", 0), 0u) << run.out;
        int lines = 0;
        size_t longest = 0, start = 0;
        for (size_t at = run.out.find('\n'); at != std::string::npos;
             start = at + 1, at = run.out.find('\n', start)) {
            ++lines;
            longest = std::max(longest, at - start);
        }
        EXPECT_LE(lines, 24) << option;
        EXPECT_LE(longest, 80u) << option;
        EXPECT_EQ(run.err, std::vector<std::string>{}) << option;
    }
}

TEST_F(zantik_start, version_is_one_line_with_status_0) {
    program_run run = run_zantik(zantik_binary, "--version", folder_, {{"DISPLAY", ""}});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, std::string("zantik ") + ZANTIK_VERSION + "\n");
    EXPECT_EQ(run.err, std::vector<std::string>{});
}

TEST_F(zantik_start, an_unknown_option_is_one_line_and_status_2) {
    for (const char* arguments : {"--frobnicate", "game other", "--help --frobnicate", "-x"}) {
        program_run run = run_zantik(zantik_binary, arguments, folder_, {{"DISPLAY", ""}});
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_EQ(run.out, "") << arguments;
        ASSERT_EQ(run.err.size(), 1u) << arguments;
        EXPECT_EQ(run.err[0].rfind("zantik: unknown option ", 0), 0u) << run.err[0];
    }
}

// A file as the one argument is a recording to play: one that cannot be
// read is one line naming it, status 2, and no window.
TEST_F(zantik_start, a_file_as_the_one_argument_is_played_or_its_fault_told) {
    program_run run = run_zantik(zantik_binary, "missing.zrp", folder_, {{"DISPLAY", ""}});
    EXPECT_EQ(run.status, 2);
    ASSERT_EQ(run.err.size(), 1u);
    EXPECT_EQ(run.err[0].rfind("zantik: cannot ", 0), 0u) << run.err[0];
    EXPECT_NE(run.err[0].find("missing.zrp"), std::string::npos) << run.err[0];
}

// A copy of the program with no art beside it, started outside any game
// folder and without a desktop: it makes the player's folder, says in one
// line where it looked for the palette, then that no window can open.
TEST_F(zantik_start, without_a_palette_anywhere_it_lists_the_folders_looked_in) {
    const std::string bin = folder_ + "/bin", home = folder_ + "/home", here = folder_ + "/here";
    make_folder(bin);
    make_folder(home);
    make_folder(here);
    std::error_code error;
    std::filesystem::copy_file(zantik_binary, bin + "/zantik", error);
    ASSERT_FALSE(error) << error.message();
    program_run run = run_zantik(bin + "/zantik", "", here,
                                 {{"XDG_DATA_HOME", ""},
                                  {"WAYLAND_DISPLAY", ""},
                                  {"SDL_VIDEODRIVER", ""},
                                  {"DISPLAY", ":64999"},
                                  {"HOME", home}});
    EXPECT_EQ(run.status, 1);
    ASSERT_EQ(run.err.size(), 2u);
    const std::string own = home + "/.local/share/zantik";
    EXPECT_EQ(run.err[0], "zantik: no pxqstnd.pal in " + here + ", " + bin + ", " + own + ", " +
                              folder_ + "/share/zantik, " + bin +
                              "/game; the game goes on without its art");
    EXPECT_EQ(run.err[1].rfind("zantik: cannot open a window", 0), 0u) << run.err[1];
    EXPECT_EQ(mode_of(own), 0700);
    EXPECT_EQ(folder_listing(here), std::vector<std::string>{});
}

TEST_F(zantik_start, the_build_trees_art_is_found_from_anywhere) {
    const std::string home = folder_ + "/home";
    make_folder(home);
    program_run run = run_zantik(zantik_binary, "", folder_,
                                 {{"XDG_DATA_HOME", ""},
                                  {"WAYLAND_DISPLAY", ""},
                                  {"SDL_VIDEODRIVER", ""},
                                  {"DISPLAY", ":64999"},
                                  {"HOME", home}});
    EXPECT_EQ(run.status, 1);
    ASSERT_EQ(run.err.size(), 1u);
    EXPECT_EQ(run.err[0].rfind("zantik: cannot open a window", 0), 0u) << run.err[0];
}

}  // namespace
