// The settings file's lines: a table of texts, each with the values it
// gives and the lines it reports; the file written back with the player's
// lines kept; the file on the disk read with care.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <fstream>
#include <string>
#include <vector>

#include "display/backends/shared/settings_file.h"
#include "display/backends/shared/settings_store.h"
#include "display/file_system/file_system.h"
#include "test_support.h"

namespace {

// A row of the table. The problems are compared as a whole list, so their wording, order and
// number all count, and an empty list means that nothing may be reported. The text in what also
// becomes part of the test's name.
struct line_case {
    const char* what;
    std::string text;
    // The volume after reading; 100 is the default, so a row whose volume line is refused expects
    // 100.
    int bell_volume;
    std::string left_keys;  // keys.left as written
    std::vector<std::string> problems;
};

// 15 bytes of setting, 990 spaces and a # make 1006 bytes, just over the limit of 1000. The
// setting itself is good and stands at the front, so a reader that cut the line at the limit would
// give 5; the expected 100 shows that the whole line is dropped.
std::string long_line() {
    return "bell_volume = 5" + std::string(990, ' ') + "#";
}

const line_case line_cases[] = {
    {"nothing", "", 100, "", {}},
    {"good", "bell_volume = 50\n", 50, "", {}},
    {"good with tabs and CR LF", "\t bell_volume\t=\t7 \r\n", 7, "", {}},
    {"good without a final line feed", "bell_volume=0", 0, "", {}},
    {"a comment", "# bell_volume = 5\n", 100, "", {}},
    {"a number too large",
     "bell_volume = 150\n",
     100,
     "",
     {"f.conf:1: bell_volume = 150: not a whole number from 0 to 100; kept 100"}},
    {"not a number",
     "\n\nbell_volume = loud\n",
     100,
     "",
     {"f.conf:3: bell_volume = loud: not a whole number from 0 to 100; kept 100"}},
    {"a sign",
     "bell_volume = -0\n",
     100,
     "",
     {"f.conf:1: bell_volume = -0: not a whole number from 0 to 100; kept 100"}},
    {"no equals sign",
     "bell_volume 50\n",
     100,
     "",
     {"f.conf:1: no \"name = value\"; the line is left out"}},
    {"an unknown name",
     "bel_volume = 5\n",
     100,
     "",
     {"f.conf:1: no setting is called \"bel_volume\"; the line is kept as it is"}},
    {"duplicated",
     "bell_volume = 30\nbell_volume = 60\n",
     30,
     "",
     {"f.conf:2: bell_volume is set on line 1 already; kept 30"}},
    {"a bad line then a good one",
     "bell_volume = 300\nbell_volume = 60\n",
     100,
     "",
     {"f.conf:1: bell_volume = 300: not a whole number from 0 to 100; kept 100",
      "f.conf:2: bell_volume is set on line 1 already; kept 100"}},
    {"too long",
     long_line() + "\n",
     100,
     "",
     {"f.conf:1: longer than 1000 bytes; the line is left out"}},
    {"not UTF_8",
     "bell_volume = 5 \xff\n",
     100,
     "",
     {"f.conf:1: not UTF-8 text; the line is left out"}},
    {"a cut UTF_8 sequence in a comment",
     "# caf\xc3\nbell_volume = 9\n",
     9,
     "",
     {"f.conf:1: not UTF-8 text; the line is left out"}},
    {"an overlong UTF_8 sequence",
     "# \xc0\xaf\n",
     100,
     "",
     {"f.conf:1: not UTF-8 text; the line is left out"}},
    {"UTF_8 in a comment", "# \xe2\x86\x90 \xe2\x86\x92\n", 100, "", {}},
    {"keys", "keys.left = j  left f10\n", 100, "j left f10", {}},
    {"a key of the game's own",
     "keys.left = e\n",
     100,
     "",
     {"f.conf:1: keys.left = e: \"e\" is one of the game's own keys; kept (none)"}},
    {"no such key",
     "keys.left = leftt\n",
     100,
     "",
     {"f.conf:1: keys.left = leftt: no key is called \"leftt\"; kept (none)"}},
    {"one key for two commands",
     "keys.left = j\nkeys.right = k j\n",
     100,
     "j",
     {"f.conf:2: keys.right = k j: \"j\" is bound already (keys.left); kept (none)"}},
    {"an arrow bound and arrow keys play",
     "keys.left = up\narrow_keys_play = yes\n",
     100,
     "",
     {"f.conf:1: keys.left = up: \"up\" is bound already (arrow_keys_play); kept (none)"}},
    {"a bad yes",
     "arrow_keys_play = 1\n",
     100,
     "",
     {"f.conf:1: arrow_keys_play = 1: not yes or no; kept no"}},
    {"a window too small",
     "window.size = 300 200\n",
     100,
     "",
     {"f.conf:1: window.size = 300 200: not a width and a height from 320 200 to 16384 16384; "
      "kept (none)"}},
    {"a button of the pad's own",
     "buttons.next = a\n",
     100,
     "",
     {"f.conf:1: buttons.next = a: \"a\" is one of the pad's own buttons; kept (none)"}},
};

class settings_lines : public ::testing::TestWithParam<line_case> {};

// Runs once for each row of line_cases. The text is handed over directly, and "f.conf" serves as
// the name in front of the reported problems.
TEST_P(settings_lines, give_their_values_and_one_line_for_each_bad_one) {
    const line_case& c = GetParam();
    std::vector<std::string> problems;
    const settings values = read_settings_text(c.text, "f.conf", problems);
    EXPECT_EQ(values.bell_volume, c.bell_volume) << c.what;
    // Slot 0 of the key table is the one that keys.left fills, so reordering the commands would
    // break this check. key_names turns the keys back into words with one space between, so "j
    // left f10" is expected as "j left f10".
    EXPECT_EQ(key_names(values.keys.keys[0]), c.left_keys) << c.what;
    EXPECT_EQ(problems, c.problems) << c.what;
}

// GoogleTest accepts only letters, digits and underscores in these names and wants them unique, so
// "good with tabs and CR LF" becomes "good_with_tabs_and_CR_LF". Two rows whose descriptions
// differ only in punctuation would collide.
std::string case_name(const ::testing::TestParamInfo<line_case>& info) {
    std::string name = info.param.what;
    // The cast matters where char is signed: std::isalnum is undefined for negative values other
    // than EOF.
    for (char& c : name)
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(table, settings_lines, ::testing::ValuesIn(line_cases), case_name);

TEST(settings_file, every_value_read_back_as_written) {
    std::vector<std::string> problems;
    // The volume, the scaling and arrow_keys_play are given values other than their defaults (100,
    // whole and no), so a line that was passed over would show in the checks below.
    const settings values = read_settings_text(
        "arrow_keys_play = yes\nkeys.next = f1 ,\nbuttons.pause = back y\nbell_volume = 0\n"
        "touch_button_size = 140\nwindow.size = 1024 768\nwindow.place = -20 30\n"
        "window.fullscreen = yes\nwindow.scaling = sharp\n",
        "f", problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_TRUE(values.keys.arrow_keys_play);
    // No keys line names up here; it turns because arrow_keys_play is on.
    EXPECT_EQ(command_of_key(values.keys, key_id::up), static_cast<int>(play_command::turn));
    EXPECT_EQ(command_of_key(values.keys, key_id::f1), static_cast<int>(play_command::next));
    // The one line "keys.next = f1 ," holds both kinds of key: f1 is looked up by its key_id, the
    // comma by its character.
    EXPECT_EQ(command_of_character(values.keys, ','), static_cast<int>(play_command::next));
    EXPECT_EQ(command_of_button(values.keys, pad_button::y), static_cast<int>(play_command::pause));
    EXPECT_EQ(values.touch_button_size, 140);
    EXPECT_EQ(values.window.width, 1024);
    EXPECT_EQ(values.window.height, 768);
    // A place may have negative coordinates, as -20 here, so a flag of its own tells that one is
    // set.
    EXPECT_TRUE(values.window.placed);
    EXPECT_EQ(values.window.x, -20);
    EXPECT_EQ(values.window.y, 30);
    EXPECT_TRUE(values.window.fullscreen);
    EXPECT_EQ(values.window.scaling, window_scaling::sharp);
    EXPECT_EQ(values.bell_volume, 0);
}

TEST(settings_file, a_new_file_holds_every_setting_with_its_explanation) {
    settings values;
    values.bell_volume = 40;
    const std::string text = settings_text(values, "");
    const std::string listing = settings_listing(values);
    // Each line of the listing is a line of the file, after a comment.
    size_t at = 0;
    int settings_count = 0;
    while (at < listing.size()) {
        // The walk relies on a line feed after every listing line, the last one too, since end + 1
        // is where the next line starts.
        const size_t end = listing.find('\n', at);
        const std::string line = listing.substr(at, end - at);
        // The line feeds on both sides make this match a whole line, so the same words inside a
        // comment don't count. The index found is that of the line feed ending the line before,
        // which is why the next search starts at found - 1.
        const size_t found = text.find("\n" + line + "\n");
        ASSERT_NE(found, std::string::npos) << line;
        // The line before it is a line of its explanation.
        const size_t before = text.rfind('\n', found - 1);
        // If the explanation is the very first line of the text, rfind gives npos and before + 1
        // wraps round to 0, which is still the right start.
        EXPECT_EQ(text.compare(before + 1, 2, "# "), 0) << line;
        ++settings_count;
        at = end + 1;
    }
    // A setting added or removed changes this count.
    EXPECT_EQ(settings_count, 31);  // 1 + 12 keys + 12 buttons + volume, touch, 4 of the window
    std::vector<std::string> problems;
    EXPECT_EQ(read_settings_text(text, "f", problems).bell_volume, 40);
    EXPECT_TRUE(problems.empty());
    EXPECT_NE(text.find("bell_volume = 40\n"), std::string::npos);
}

TEST(settings_file, a_rewrite_keeps_the_players_lines_and_changes_only_what_changed) {
    // The lines mix CR LF and LF endings and odd spacing to show that they come back byte for
    // byte. The # after "sharp" starts no comment, so that value is bad.
    const std::string old_text =
        "# my settings\r\n"
        "bell_volume   =  30\r\n"
        "future.setting = 12\n"
        "keys.left = e\n"
        "window.scaling = sharp # not a comment\n"
        "window.size = 800 600\n"
        "window.size = 900 700\n";
    std::vector<std::string> problems;
    settings values = read_settings_text(old_text, "f", problems);
    // The size read was 800 600, from the first of the two lines, so the rewrite has to change
    // that line and leave the duplicate alone.
    values.window.width = 1000;
    values.window.height = 750;
    const std::string text = settings_text(values, old_text);
    // Kept: the comment, the unchanged volume as written, the unknown name,
    // the bad lines; changed: the first window.size.
    const std::string start =
        "# my settings\r\n"
        "bell_volume   =  30\r\n"
        "future.setting = 12\n"
        "keys.left = e\n"
        "window.scaling = sharp # not a comment\n"
        "window.size = 1000 750\n"
        "window.size = 900 700\n";
    // The player's lines stay in front in their old order; settings that had no line are added
    // after them.
    EXPECT_EQ(text.substr(0, start.size()), start);
    // The volume has a line already, so no second one may be added.
    EXPECT_EQ(text.find("\nbell_volume", start.size()), std::string::npos);
    EXPECT_NE(text.find("\narrow_keys_play = no\n", start.size()), std::string::npos);
    // Unchanged values and an unchanged file: the same text again.
    EXPECT_EQ(settings_text(read_settings_text(text, "f", problems), text), text);
}

TEST(settings_file, a_change_from_the_panel_is_checked_as_a_line_is) {
    settings values;
    std::string why;
    EXPECT_TRUE(change_setting(values, "keys.drop", "j", why));
    EXPECT_FALSE(change_setting(values, "keys.turn", "j", why));
    EXPECT_EQ(why, "\"j\" is bound already (keys.drop)");
    // The key j belongs to keys.drop already, and a setting doesn't clash with its own keys when
    // it is changed.
    EXPECT_TRUE(change_setting(values, "keys.drop", "j k", why)) << why;
    EXPECT_FALSE(change_setting(values, "bell_volume", "101", why));
    EXPECT_TRUE(change_setting(values, "bell_volume", " 50 ", why));
    EXPECT_EQ(values.bell_volume, 50);
    // The clash is checked from the other side too: with down bound to keys.left, turning on the
    // arrow keys is what gets refused. In a file the keys line would lose instead.
    EXPECT_TRUE(change_setting(values, "keys.left", "down", why));
    EXPECT_FALSE(change_setting(values, "arrow_keys_play", "yes", why));
    EXPECT_EQ(why, "\"down\" is bound already (keys.left)");
    EXPECT_FALSE(change_setting(values, "volume", "1", why));
}

// A known setting with nothing set gives an empty value and true; an unknown name gives false and
// leaves the caller's string alone. Names must match exactly, so "keys." and "bell_volume " with a
// space at its end are unknown.
TEST(settings_file, a_value_for_the_panel_is_its_lines_value) {
    settings values;
    std::string why;
    ASSERT_TRUE(change_setting(values, "keys.stones", "f2 j", why)) << why;
    ASSERT_TRUE(change_setting(values, "keys.left", "k", why)) << why;
    ASSERT_TRUE(change_setting(values, "buttons.quit", "guide", why)) << why;
    values.window.placed = true;
    values.window.x = -3;
    values.window.y = 9;
    const struct {
        const char* name;
        bool known;
        std::string value;
    } cases[] = {
        {"keys.stones", true, "f2 j"},
        {"keys.left", true, "k"},
        {"keys.right", true, ""},
        {"buttons.quit", true, "guide"},
        {"buttons.end", true, ""},
        {"bell_volume", true, "100"},
        {"arrow_keys_play", true, "no"},
        {"window.size", true, ""},
        {"window.place", true, "-3 9"},
        {"window.scaling", true, "whole"},
        {"window", false, "unchanged"},
        {"keys.", false, "unchanged"},
        {"bell_volume ", false, "unchanged"},
    };
    for (const auto& c : cases) {
        // Filled beforehand, so that a string left alone can be told from one set to empty.
        std::string value = "unchanged";
        EXPECT_EQ(setting_value(values, c.name, value), c.known) << c.name;
        EXPECT_EQ(value, c.value) << c.name;
    }
}

// An absolute path on this system ("C:" before it on Windows).
std::string absolute(const std::string& path) {
#ifdef _WIN32
    return "C:" + path;
#else
    return path;
#endif
}

// Walks down the order of choice by taking away one place after another: the game folder if it
// holds the art, then a config folder, and the game folder again as the last resort.
TEST(settings_store, the_folder_is_the_games_own_or_the_config_folder) {
    settings_surroundings s;
    s.game_folder = absolute("/games/zantik");
    s.game_folder_holds_the_art = true;
    s.xdg_config_home = absolute("/x");
    s.home = absolute("/home/p");
    EXPECT_EQ(choose_settings_path(s), absolute("/games/zantik/settings.conf"));
    s.game_folder_holds_the_art = false;
    EXPECT_EQ(choose_settings_path(s), absolute("/x/zantik/settings.conf"));
    // A relative path is passed over, and the choice falls to .config in the home folder.
    s.xdg_config_home = "relative";
    EXPECT_EQ(choose_settings_path(s), absolute("/home/p/.config/zantik/settings.conf"));
    // This goes before the home folder, which is still set here.
    s.system_config = absolute("/appdata");
    EXPECT_EQ(choose_settings_path(s), absolute("/appdata/zantik/settings.conf"));
    s.system_config = "";
    s.home = "";
    EXPECT_EQ(choose_settings_path(s), absolute("/games/zantik/settings.conf"));
}

TEST(settings_store, a_fifo_a_folder_and_a_large_file_are_refused_without_waiting) {
    const std::string folder = make_scratch_folder();
    std::string problem;
    // A missing file is no problem: it reads as empty text with nothing reported.
    EXPECT_EQ(read_settings_file(folder + "/missing.conf", problem), "");
    EXPECT_EQ(problem, "");
#ifndef _WIN32  // no named pipes in the file system there
    // Opening a FIFO for reading normally waits for a writer, and none comes here, so a plain
    // blocking open would hang the test.
    ASSERT_EQ(::mkfifo((folder + "/fifo.conf").c_str(), 0600), 0);
    EXPECT_EQ(read_settings_file(folder + "/fifo.conf", problem), "");
    EXPECT_EQ(problem, "cannot read " + folder + "/fifo.conf: not a regular file");
    problem.clear();
#endif
    EXPECT_EQ(read_settings_file(folder, problem), "");
    EXPECT_EQ(problem, "cannot read " + path_as_shown(folder) + ": not a regular file");
    problem.clear();
    // One byte over the limit is refused, while the file of exactly settings_max_bytes below is
    // read whole. The unnamed stream closes at the end of its statement, so the bytes are written
    // before the read.
    std::ofstream(folder + "/large.conf") << std::string(settings_max_bytes + 1, '#');
    EXPECT_EQ(read_settings_file(folder + "/large.conf", problem), "");
    EXPECT_EQ(problem,
              "cannot read " + path_as_shown(folder + "/large.conf") + ": longer than 64 KiB");
    problem.clear();
    std::ofstream(folder + "/full.conf") << std::string(settings_max_bytes, '#');
    EXPECT_EQ(read_settings_file(folder + "/full.conf", problem).size(),
              static_cast<size_t>(settings_max_bytes));
    EXPECT_EQ(problem, "");
}

TEST(settings_store, a_save_makes_the_folders_and_a_second_save_keeps_the_players_lines) {
    const std::string folder = make_scratch_folder();
    const std::string path = folder + "/a/b/settings.conf";
    settings values;
    values.bell_volume = 20;
    std::string error;
    std::string written;
    ASSERT_TRUE(save_settings(path, values, written, error)) << error;
#ifndef _WIN32  // no mode bits there
    struct stat facts {};
    ASSERT_EQ(::stat((folder + "/a/b").c_str(), &facts), 0);
    // The mask leaves the permission bits: the new folder is open to its owner alone.
    EXPECT_EQ(facts.st_mode & 0777, 0700u);
#endif
    std::string text;
    // Starts as false, so the true expected below must come from load_settings.
    bool may_rewrite = false;
    EXPECT_EQ(load_settings(path, text, may_rewrite).bell_volume, 20);
    EXPECT_TRUE(may_rewrite);
    // The line is added to the text in memory, not to the file on the disk, so finding it in the
    // saved file shows that the save builds on the text it is given.
    text = "unknown = 1\n" + text;
    values.bell_volume = 21;
    ASSERT_TRUE(save_settings(path, values, text, error)) << error;
    std::string problem;
    const std::string saved = read_settings_file(path, problem);
    // "unknown = 1" and its line feed are 12 bytes, so this checks that the player's line is still
    // the first.
    EXPECT_EQ(saved.compare(0, 12, "unknown = 1\n"), 0);
    EXPECT_NE(saved.find("\nbell_volume = 21\n"), std::string::npos);
}

}  // namespace
