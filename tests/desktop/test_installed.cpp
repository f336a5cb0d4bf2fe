// The game as installed: `cmake --install` into a scratch prefix puts the
// programs, the art, the icons, the menu entry, the software centre's
// description, the manual pages and the README where a desktop looks for
// them, each valid for the desktop's own checker. Where a checker is not
// installed its test is skipped, saying which package brings it.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"
#include "x_session.h"

namespace {

const std::string binary_dir = ZANTIK_BINARY_DIR;
const std::string game_dir = ZANTIK_GAME_DIR;

const std::vector<std::string> art_files = {
    "pxqlogo.pic", "pxqstnd.pal", "tlevel.pic", "tlines.pic",   "tnext.pic", "toptions.pic",
    "tover.pic",   "tscore.pic",  "ttop.pic",   "tversion.pic", "zantik.pic"};
const std::vector<int> icon_sizes = {16, 32, 48, 64, 128, 256};

// Every file below a folder, as paths relative to it, sorted.
std::vector<std::string> files_below(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_regular_file())
            files.push_back(std::filesystem::relative(it->path(), folder).string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string text_of(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// What a command prints on both streams, and its status.
struct command_run {
    int status = -1;
    std::string output;
};

command_run run_for_output(const std::string& command, const std::string& scratch) {
    const std::string out = scratch + "/.command-output";
    command_run run;
    run.status = run_command("(" + command + ") >'" + out + "' 2>&1");
    run.output = text_of(out);
    std::remove(out.c_str());
    return run;
}

// The files an install gives, relative to the prefix; programs_in is the
// programs' folder.
std::vector<std::string> installed_files(const std::string& programs_in, bool compressed_manuals,
                                         bool changelog) {
    std::vector<std::string> files = {
        programs_in + "/zantik",
        programs_in + "/zantik-pic",
        "lib/zantik/zantik-headless",  // F10's clips are made by it
        "share/applications/zantik.desktop",
        "share/doc/zantik/README",
        "share/doc/zantik/copyright",
        "share/metainfo/org.zantik.zantik.metainfo.xml",
        std::string("share/man/man1/zantik-pic.1") + (compressed_manuals ? ".gz" : ""),
        std::string("share/man/man6/zantik.6") + (compressed_manuals ? ".gz" : ""),
    };
    if (changelog)
        files.push_back("share/doc/zantik/changelog.gz");
    for (int size : icon_sizes) {
        const std::string side = std::to_string(size);
        files.push_back("share/icons/hicolor/" + side + "x" + side + "/apps/zantik.png");
    }
    for (const std::string& art : art_files)
        files.push_back("share/zantik/" + art);
    std::sort(files.begin(), files.end());
    return files;
}

class installed : public ::testing::Test {
  protected:
    void SetUp() override {
        if (access((binary_dir + "/zantik").c_str(), X_OK) != 0)
            GTEST_SKIP() << "zantik was not built";
        const command_run install = run_for_output(
            "cmake --install '" + binary_dir + "' --prefix '" + prefix_ + "'", scratch_);
        ASSERT_EQ(install.status, 0) << install.output;
    }

    void skip_without(const char* tool, const char* package) {
        if (!have_program(tool))
            GTEST_SKIP() << tool << " is not installed (Debian package " << package
                         << "; ./run-tests installs it)";
    }

    std::string scratch_ = make_scratch_folder();
    std::string prefix_ = scratch_ + "/prefix";
};

TEST_F(installed, puts_every_file_where_a_desktop_looks) {
    EXPECT_EQ(files_below(prefix_), installed_files("bin", false, false));
    for (const char* program : {"/bin/zantik", "/bin/zantik-pic", "/lib/zantik/zantik-headless"})
        EXPECT_EQ(access((prefix_ + program).c_str(), X_OK), 0) << program;
}

TEST_F(installed, the_art_is_the_builds_byte_for_byte) {
    for (const std::string& art : art_files) {
        const std::vector<uint8_t> built = read_file(game_dir + "/" + art);
        ASSERT_FALSE(built.empty()) << art;
        EXPECT_EQ(read_file(prefix_ + "/share/zantik/" + art), built) << art;
    }
}

TEST_F(installed, the_menu_entry_passes_desktop_file_validate) {
    skip_without("desktop-file-validate", "desktop-file-utils");
    const std::string entry = prefix_ + "/share/applications/zantik.desktop";
    const command_run check = run_for_output("desktop-file-validate '" + entry + "'", scratch_);
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_EQ(check.output, "");
    const std::string text = text_of(entry);
    for (const char* line : {"Exec=zantik\n", "Icon=zantik\n", "Type=Application\n",
                             "Terminal=false\n", "Categories=Game;BlocksGame;\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

TEST_F(installed, the_description_passes_appstreamcli_validate) {
    skip_without("appstreamcli", "appstream");
    const command_run check =
        run_for_output("appstreamcli validate --no-net --pedantic '" + prefix_ +
                           "/share/metainfo/org.zantik.zantik.metainfo.xml'",
                       scratch_);
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_NE(check.output.find("Validation was successful"), std::string::npos) << check.output;
}

// The players' READMEs, the installed one and the Windows zip's: each key
// of the game, the name entry and Caps Lock, no developers' matter, the
// title underlined to its length. The Windows one is the source's, its
// version filled in as its build does.
TEST_F(installed, the_readmes_are_the_players_with_every_key) {
    const std::vector<std::string> readmes = {
        prefix_ + "/share/doc/zantik/README",
        std::string(ZANTIK_SOURCE_DIR) + "/packaging/windows-readme.txt"};
    for (const std::string& path : readmes) {
        SCOPED_TRACE(path);
        std::string text = text_of(path);
        const std::string version_word = "@ZANTIK_VERSION@";
        if (path == readmes[1] && text.find(version_word) != std::string::npos)
            text.replace(text.find(version_word), version_word.size(), ZANTIK_VERSION);
        ASSERT_FALSE(text.empty());
        const size_t first_end = text.find('\n');
        const size_t second_end = text.find('\n', first_end + 1);
        ASSERT_NE(second_end, std::string::npos);
        const std::string underline = text.substr(first_end + 1, second_end - first_end - 1);
        EXPECT_EQ(underline, std::string(first_end, '=')) << text.substr(0, first_end);
        for (const char* needed :
             {"4 / 6", "  2 ", "Space", "  n ", "  b ", "  s ", "  p ", "A (Shift+a)", "  + ",
              "  t ", "X (Shift+x)", "your name", "e / r", "F11", "F12", "Caps Lock",
              "topnames.top", "topscore.top", "MIT (Expat)"})
            EXPECT_NE(text.find(needed), std::string::npos) << needed;
        for (const char* unwanted : {"](", "./run-tests", "cmake", "ctest", "@ZANTIK"})
            EXPECT_EQ(text.find(unwanted), std::string::npos) << unwanted;
    }
}

// The package's copyright file in Debian's machine-readable format, with
// the licence of the LICENSE file word for word.
TEST_F(installed, the_copyright_file_is_machine_readable_with_the_licence) {
    const std::string copyright = text_of(prefix_ + "/share/doc/zantik/copyright");
    EXPECT_EQ(copyright.rfind("Format: https://www.debian.org/doc/packaging-manuals/"
                              "copyright-format/1.0/\n",
                              0),
              0u)
        << copyright;
    for (const char* field :
         {"\nFiles: *\n", "\nCopyright: 2026 the zantik developers\n", "\nLicense: Expat\n"})
        EXPECT_NE(copyright.find(field), std::string::npos) << field;
    std::istringstream licence(text_of(std::string(ZANTIK_SOURCE_DIR) + "/LICENSE"));
    int lines = 0;
    for (std::string line; std::getline(licence, line);) {
        if (line.empty() || line == "MIT License" || line.rfind("Copyright ", 0) == 0)
            continue;
        ++lines;
        EXPECT_NE(copyright.find("\n " + line + "\n"), std::string::npos) << line;
    }
    EXPECT_GT(lines, 10);
}

TEST_F(installed, the_manual_pages_have_no_warnings_and_tell_keys_files_and_folders) {
    skip_without("man", "man-db");
    for (const char* page : {"/share/man/man6/zantik.6", "/share/man/man1/zantik-pic.1"}) {
        const command_run check = run_for_output(
            "MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l '" + prefix_ + page + "' >/dev/null",
            scratch_);
        EXPECT_EQ(check.status, 0) << page;
        EXPECT_EQ(check.output, "") << page;
    }
    // As shown, words joined by single spaces.
    const command_run shown =
        run_for_output("MANWIDTH=80 LC_ALL=C.UTF-8 man -l '" + prefix_ +
                           "/share/man/man6/zantik.6' | col -bx | tr -s ' \\n' '  '",
                       scratch_);
    for (const char* text :
         {"KEYS", "FILES", "~/.local/share/zantik/", "topnames.top", "topscore.top", "pxqstnd.pal",
          "Caps Lock", "F12", "~/.config/zantik/settings.conf", "arrow_keys_play"})
        EXPECT_NE(shown.output.find(text), std::string::npos) << text << " in:\n" << shown.output;
}

TEST_F(installed, the_icons_are_the_emblem_on_a_see_through_square_at_each_size) {
    for (int size : icon_sizes) {
        const std::string side = std::to_string(size);
        const std::string path =
            prefix_ + "/share/icons/hicolor/" + side + "x" + side + "/apps/zantik.png";
        ASSERT_EQ(read_file(path),
                  read_file(binary_dir + "/icons/" + side + "x" + side + "/zantik.png"))
            << path;
        // Read back with transparency: corners clear, the middle opaque.
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_NE(png_image_begin_read_from_file(&image, path.c_str()), 0) << path;
        EXPECT_NE(image.format & PNG_FORMAT_FLAG_ALPHA, 0u) << path;
        EXPECT_EQ(image.width, static_cast<png_uint_32>(size)) << path;
        EXPECT_EQ(image.height, static_cast<png_uint_32>(size)) << path;
        image.format = PNG_FORMAT_RGBA;
        std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
        ASSERT_NE(png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr), 0) << path;
        auto alpha = [&](int x, int y) {
            return rgba[(static_cast<size_t>(y) * size + x) * 4 + 3];
        };
        EXPECT_EQ(alpha(0, 0), 0) << path;
        EXPECT_EQ(alpha(size - 1, size - 1), 0) << path;
        EXPECT_EQ(alpha(size / 2, size / 2), 255) << path;
        // The emblem is 81 x 51 on the square, and more than half of it is
        // background: a quarter of the square or so is covered.
        int covered = 0;
        for (size_t i = 3; i < rgba.size(); i += 4)
            covered += rgba[i] >= 128 ? 1 : 0;
        EXPECT_GT(covered, size * size / 6) << path;
        EXPECT_LT(covered, size * size * 51 / 81 / 2) << path;
    }
}

// ---- the Debian package --------------------------------------------------------

// CPack's package of the build, made in a scratch folder of the test's own
// (so that tests running at once do not share CPack's staging folder).
class package : public ::testing::Test {
  protected:
    void SetUp() override {
        if (access((binary_dir + "/zantik").c_str(), X_OK) != 0)
            GTEST_SKIP() << "zantik was not built";
        if (!have_program("dpkg-shlibdeps"))
            GTEST_SKIP() << "dpkg-shlibdeps is not installed (Debian package dpkg-dev; "
                            "./run-tests installs it)";
        const command_run pack = run_for_output(
            "cpack --config '" + binary_dir + "/CPackConfig.cmake' -B '" + scratch_ + "/deb'",
            scratch_);
        ASSERT_EQ(pack.status, 0) << pack.output;
        ASSERT_TRUE(file_exists(deb_)) << pack.output;
    }

    std::string field(const std::string& name) {
        return output_of("dpkg-deb -f '" + deb_ + "' " + name);
    }

    std::string scratch_ = make_scratch_folder();
    std::string deb_ = scratch_ + "/deb/zantik_" + ZANTIK_VERSION + "_amd64.deb";
};

TEST_F(package, holds_the_installed_files_with_the_game_in_usr_games) {
    const std::string listing = output_of("dpkg-deb -c '" + deb_ + "'");
    std::vector<std::string> files;
    std::istringstream in(listing);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == 'd')
            continue;
        const size_t at = line.find("./usr/");
        ASSERT_NE(at, std::string::npos) << line;
        files.push_back(line.substr(at + 6));
        // Owned by root, readable by all.
        EXPECT_NE(line.find("root/root"), std::string::npos) << line;
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, installed_files("games", true, true));
}

TEST_F(package, names_its_dependencies_maintainer_and_what_it_is) {
    EXPECT_EQ(field("Package"), "zantik");
    EXPECT_EQ(field("Version"), ZANTIK_VERSION);
    EXPECT_EQ(field("Architecture"), "amd64");
    EXPECT_EQ(field("Section"), "games");
    EXPECT_EQ(field("Priority"), "optional");
    // Found by dpkg-shlibdeps from the programs.
    const std::string depends = field("Depends");
    for (const char* library : {"libsdl2-2.0-0 (>= ", "libpng16-16 (>= ", "libc6 (>= "})
        EXPECT_NE(depends.find(library), std::string::npos) << depends;
    // The window's title bar and border on Wayland desktops that leave
    // them to the program.
    EXPECT_EQ(field("Recommends"), "libdecor-0-plugin-1-cairo");
    const std::string maintainer = field("Maintainer");
    const size_t open = maintainer.find(" <");
    ASSERT_NE(open, std::string::npos) << maintainer;
    EXPECT_GT(open, 0u) << maintainer;
    EXPECT_NE(maintainer.find('@', open), std::string::npos) << maintainer;
    EXPECT_EQ(maintainer.back(), '>') << maintainer;
    const std::string description = field("Description");
    EXPECT_EQ(description.substr(0, description.find('\n')), "falling-stone puzzle game");
    EXPECT_NE(description.find("\n Stones fall into a well"), std::string::npos) << description;
    EXPECT_NE(description.find("\n .\n"), std::string::npos) << description;
}

TEST_F(package, lintian_finds_nothing_to_say) {
    if (!have_program("lintian"))
        GTEST_SKIP() << "lintian is not installed (Debian package lintian; ./run-tests "
                        "installs it)";
    // Errors, warnings and pedantic remarks; the notes on hardening are
    // for ./package, which builds with Debian's hardening flags. Standard
    // error only tells that the tests run as root.
    const command_run check =
        run_for_output("lintian --pedantic '" + deb_ + "' 2>/dev/null", scratch_);
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_EQ(check.output, "");
}

// ---- played as installed -----------------------------------------------------------

int mode_of(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

// Waits until no window named zantik is left on the display.
bool wait_for_no_window() {
    return wait_until(
        [] { return output_of(x_tool + "xdotool search --name '^zantik$'").empty(); });
}

// The installed program, from cmake --install into a scratch prefix or
// from the Debian package unpacked into a scratch root with dpkg-deb -x,
// started under Xvfb with a scratch HOME from an empty folder that has
// nothing to do with the game.
class played_as_installed : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        if (access((binary_dir + "/zantik").c_str(), X_OK) != 0)
            GTEST_SKIP() << "zantik was not built";
        if (const char* missing = missing_x_program())
            GTEST_SKIP() << missing << " is not installed (./run-tests installs it)";
        if (std::string(GetParam()) == "prefix") {
            const command_run install = run_for_output(
                "cmake --install '" + binary_dir + "' --prefix '" + scratch_ + "/prefix'",
                scratch_);
            ASSERT_EQ(install.status, 0) << install.output;
            program_ = scratch_ + "/prefix/bin/zantik";
        } else {
            if (!have_program("dpkg-shlibdeps"))
                GTEST_SKIP() << "dpkg-shlibdeps is not installed (Debian package dpkg-dev)";
            const command_run pack =
                run_for_output("cpack --config '" + binary_dir + "/CPackConfig.cmake' -B '" +
                                   scratch_ + "/deb' && dpkg-deb -x '" + scratch_ + "/deb/zantik_" +
                                   ZANTIK_VERSION + "_amd64.deb' '" + scratch_ + "/root'",
                               scratch_);
            ASSERT_EQ(pack.status, 0) << pack.output;
            program_ = scratch_ + "/root/usr/games/zantik";
        }
        ASSERT_EQ(access(program_.c_str(), X_OK), 0) << program_;
        const x_start started = x_.start();
        if (started == x_start::cannot_run)
            GTEST_SKIP() << "Xvfb cannot start here: " << x_.problem;
        ASSERT_TRUE(started == x_start::ready) << x_.problem;
        if (const char* home = std::getenv("HOME"))
            saved_home_ = home;
        unsetenv("SDL_RENDER_DRIVER");
    }

    void TearDown() override {
        if (!saved_home_.empty())
            setenv("HOME", saved_home_.c_str(), 1);
    }

    std::string scratch_ = make_scratch_folder();
    std::string program_;
    std::string saved_home_;
    x_session x_;
};

TEST_P(played_as_installed, shows_the_title_art_and_keeps_the_top_ten_in_the_players_folder) {
    // The same intro page from the build tree, started in a folder with
    // the art, as ./play starts it, once it shows the headless runner's
    // intro: the last frame of the fade-in.
    rgb_picture intro;
    ASSERT_TRUE(headless_intro(intro)) << "no headless picture of the intro";
    auto shows_intro = [&](const rgb_picture& picture) {
        return picture.width == 960 && picture.height == 720 &&
               screen_mismatches(picture, intro, 1, 1, 0) == 0;
    };
    const std::string built = scratch_ + "/built";
    ASSERT_EQ(run_command("mkdir -p '" + built + "'"), 0);
    copy_game_art(built);
    rgb_picture wanted;
    {
        zantik_window window;
        ASSERT_TRUE(window.start(binary_dir + "/zantik", built, built + "/output.txt",
                                 scratch_ + "/built.log"))
            << "the build tree's window: " << window.problem;
        ASSERT_TRUE(window.wait_for_loads(101)) << "the build tree's intro did not fade in";
        ASSERT_TRUE(window.capture_until(wanted, shows_intro))
            << "the build tree's window does not show the intro: "
            << screen_mismatches(wanted, intro, 1, 1, 0) << " pixels differ";
    }
    ASSERT_TRUE(wait_for_no_window());

    const std::string home = scratch_ + "/home", elsewhere = scratch_ + "/elsewhere";
    ASSERT_EQ(run_command("mkdir -p '" + home + "' '" + elsewhere + "'"), 0);
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    zantik_window window;
    ASSERT_TRUE(window.start(program_, elsewhere, scratch_ + "/output.txt", scratch_ + "/play.log"))
        << program_ << ": " << window.problem;
    ASSERT_TRUE(window.wait_for_loads(101)) << "the intro did not fade in";
    rgb_picture shown;
    window.capture_until(shown, [&](const rgb_picture& picture) {
        return picture.width == wanted.width && picture.height == wanted.height &&
               picture.rgb == wanted.rgb;
    });
    ASSERT_EQ(shown.width, wanted.width);
    ASSERT_EQ(shown.height, wanted.height);
    int differing = 0, lit = 0;
    for (int y = 0; y < shown.height; ++y) {
        for (int x = 0; x < shown.width; ++x) {
            differing += std::memcmp(shown.at(x, y), wanted.at(x, y), 3) != 0 ? 1 : 0;
            lit += shown.black(x, y) ? 0 : 1;
        }
    }
    EXPECT_EQ(differing, 0) << "the installed game's intro differs from the build tree's";
    EXPECT_GT(lit, shown.width * shown.height / 4) << "the intro shows no art";

    // F12 saves into the pictures folder of the desktop's user-dirs.dirs,
    // in a folder of the game's own; a folder that cannot be made is told
    // with its cause. The window has handled F12 once the key after it is
    // in the queue.
    const std::string shots = home + "/Bilder/zantik";
    ASSERT_EQ(run_command("mkdir -p '" + home +
                          "/.config' && printf '%s\\n' "
                          "'XDG_PICTURES_DIR=\"$HOME/Bilder\"' >'" +
                          home + "/.config/user-dirs.dirs'"),
              0);
    ASSERT_TRUE(window.send("F12 space", 1));
    EXPECT_EQ(folder_listing(shots), std::vector<std::string>{"zantik-0001.png"});
    // F10 beside them: the clip made by the installed headless runner,
    // told in the title once it is there.
    auto title_with = [&](const std::string& part) {
        std::string title;
        wait_until([&] {
            title = output_of("xdotool getwindowname " + window.window);
            return title.find(part) != std::string::npos;
        });
        return title;
    };
    ASSERT_TRUE(window.key("F10"));
    const std::string clip_title = title_with("zantik: saved ");
    EXPECT_EQ(clip_title.rfind(
                  "zantik: saved " + shots + "/zantik-0001.gif (the run from 0.000 s to ", 0),
              0u)
        << clip_title << "\n"
        << window.output();
    EXPECT_EQ(folder_listing(shots),
              (std::vector<std::string>{"zantik-0001.gif", "zantik-0001.png"}));
    const std::vector<uint8_t> clip = read_file(shots + "/zantik-0001.gif");
    EXPECT_EQ(std::string(clip.begin(), clip.begin() + std::min<size_t>(clip.size(), 6)), "GIF89a");
    ASSERT_EQ(run_command("rm -r '" + shots + "' && touch '" + shots + "'"), 0);
    ASSERT_TRUE(window.key("F10"));
    const std::string clip_refused =
        "zantik: cannot save a clip in " + shots + ": cannot make " + shots + ": Not a directory";
    EXPECT_EQ(title_with("cannot save a clip"), clip_refused) << window.output();
    // A game to a ranked score: past the intro's two pages, a drop scores,
    // t ends the game, Space leaves the game-over picture, the name, End.
    // One at a time, each once the one before is in the queue.
    ASSERT_TRUE(window.send("F12 space", 1));
    ASSERT_TRUE(window.wait_for_loads(303)) << "the game screen did not fade in";
    for (const char* name : {"2", "t", "space", "a", "b", "Return", "e"})
        ASSERT_TRUE(window.send(name, 1)) << name;
    EXPECT_EQ(window.wait_for_exit(), 0) << window.output();

    const std::string own = home + "/.local/share/zantik";
    EXPECT_EQ(folder_listing(own),
              (std::vector<std::string>{"replays", "topnames.top", "topscore.top"}));
    EXPECT_EQ(mode_of(own), 0700);
    // The run is kept beside the top ten, as a recording named by its start.
    const std::vector<std::string> runs = folder_listing(own + "/replays");
    ASSERT_EQ(runs.size(), 1u);
    // run-YYYYMMDD-HHMMSS.zrp
    const std::string& run = runs[0];
    const bool named_by_its_start = run.size() == 23 && run.compare(0, 4, "run-") == 0 &&
                                    run[12] == '-' && run.compare(19, 4, ".zrp") == 0 &&
                                    std::all_of(run.begin() + 4, run.begin() + 19, [](char c) {
                                        return c == '-' || (c >= '0' && c <= '9');
                                    });
    EXPECT_TRUE(named_by_its_start) << run;
    const std::vector<uint8_t> names = read_file(own + "/topnames.top");
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ(std::string(names.begin(), names.begin() + 4), "ab\r\n");
    const std::vector<uint8_t> scores = read_file(own + "/topscore.top");
    ASSERT_EQ(scores.size(), 20u);
    EXPECT_GT(scores[0] | (scores[1] << 8), 0);
    EXPECT_EQ(folder_listing(elsewhere), std::vector<std::string>{});
    // Nothing was said about missing art; the shots were told.
    EXPECT_EQ(text_of(scratch_ + "/output.txt"),
              "zantik: saved " + shots + "/zantik-0001.png\n" + clip_title + "\n" + clip_refused +
                  "\n" + "zantik: cannot save a screenshot in " + shots + ": cannot make " + shots +
                  ": Not a directory\n");
}

INSTANTIATE_TEST_SUITE_P(from, played_as_installed, ::testing::Values("prefix", "package"));

}  // namespace
