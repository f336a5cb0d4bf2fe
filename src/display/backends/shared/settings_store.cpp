/*
 * Finds settings.conf, reads it into settings values and writes it back. The surroundings gathered
 * from the process go into choose_settings_path, whose path then serves both load_settings and
 * save_settings. The text handed out by the load must come back to the save, because new values
 * are merged into that text rather than into whatever the disk holds by then. Failures travel
 * upward as one line of text, and only load_settings prints.
 */
#include "display/backends/shared/settings_store.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "display/file_system/durable_file.h"
#include "display/file_system/file_system.h"
#include "display/files/game_folder.h"

namespace {

constexpr const char* settings_name = "settings.conf";

struct file_closer {
    // unique_ptr calls its deleter only for a non-null pointer, so a failed open never reaches
    // fclose.
    void operator()(std::FILE* f) const { std::fclose(f); }
};

std::string without_trailing_slashes(std::string path) {
    // The size test keeps a lone "/" from becoming an empty path.
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\'))
        path.pop_back();
    return path;
}

// The folder and every missing one above it, mode 700 (the player's
// settings are nobody else's business).
bool make_settings_folders(const std::string& folder, std::string& error) {
    // The search starts at 1 to skip the root's slash. "/home/a/.config" is tried as "/home",
    // "/home/a", then whole, when find gives npos and substr takes everything.
    for (size_t at = folder.find('/', 1);; at = folder.find('/', at + 1)) {
        const std::string partial = folder.substr(0, at);
        // EEXIST is let through, since the folder may have appeared between the look and the
        // making.
        if (!is_folder(partial) && !make_private_folder(partial) && errno != EEXIST) {
            error =
                "cannot make the folder " + path_as_shown(partial) + ": " + std::strerror(errno);
            return false;
        }
        if (at == std::string::npos)
            return true;
    }
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The file's text (none for no file); false with the reason when it
// cannot be read or is refused.
bool read_text(const std::string& path, std::string& text, std::string& reason) {
    // The links followed as the top ten's are: never another user's in a
    // folder everyone may write.
    const std::string target = final_path(path);
    if (target.empty()) {
        reason = std::strerror(errno);
        return false;
    }
    switch (kind_of_path(target)) {
        case path_kind::missing:
            // Only ENOENT counts as no file, leaving text empty and succeeding; another errno
            // means the path could not be examined.
            if (errno == ENOENT)
                return true;
            reason = std::strerror(errno);
            return false;
        case path_kind::other:
            reason = "not a regular file";
            return false;
        case path_kind::regular:
            break;
    }
    std::unique_ptr<std::FILE, file_closer> stream(open_regular_file(target));
    if (!stream) {
        // The path may have changed since its kind was looked at, so the open can still refuse it.
        reason = errno == EINVAL ? "not a regular file" : std::strerror(errno);
        return false;
    }
    char chunk[4096];
    for (;;) {
        const size_t got = std::fread(chunk, 1, sizeof chunk, stream.get());
        if (got == 0 && std::ferror(stream.get())) {
            reason = std::strerror(errno != 0 ? errno : EIO);
            return false;
        }
        if (got == 0)
            return true;
        // Checked before appending: exactly 65536 bytes pass, one more is refused. Text read so
        // far stays in the caller's string, which read_settings_file drops.
        if (static_cast<long long>(text.size() + got) > settings_max_bytes) {
            reason = "longer than " + std::to_string(settings_max_bytes / 1024) + " KiB";
            return false;
        }
        text.append(chunk, got);
    }
}

}  // namespace

settings_surroundings settings_surroundings_of_process() {
    settings_surroundings surroundings;
    const game_folders& folders = current_game_folders();
    surroundings.game_folder = own_folder_path();
    surroundings.game_folder_holds_the_art = folders.own_holds_the_art;
    surroundings.xdg_config_home = environment("XDG_CONFIG_HOME");
    surroundings.system_config = system_data_folder();
    surroundings.home = environment("HOME");
    if (!is_absolute_path(surroundings.home))
        surroundings.home = home_folder_of_account();
    return surroundings;
}

std::string choose_settings_path(const settings_surroundings& surroundings) {
    std::string folder;
    // The first match wins, and a relative path is passed over. With "/home/a/cfg/" as
    // xdg_config_home the result is "/home/a/cfg/zantik/settings.conf".
    if (surroundings.game_folder_holds_the_art)
        folder = surroundings.game_folder;
    else if (is_absolute_path(surroundings.xdg_config_home))
        folder = without_trailing_slashes(surroundings.xdg_config_home) + "/zantik";
    else if (is_absolute_path(surroundings.system_config))
        folder = without_trailing_slashes(surroundings.system_config) + "/zantik";
    else if (is_absolute_path(surroundings.home))
        folder = without_trailing_slashes(surroundings.home) + "/.config/zantik";
    else
        folder = surroundings.game_folder;
    return without_trailing_slashes(folder) + "/" + settings_name;
}

std::string read_settings_file(const std::string& path, std::string& problem) {
    std::string text;
    std::string reason;
    if (!read_text(path, text, reason)) {
        problem = "cannot read " + path_as_shown(path) + ": " + reason;
        return {};
    }
    return text;
}

settings load_settings(const std::string& path, std::string& text, bool& may_rewrite) {
    std::string problem;
    text = read_settings_file(path, problem);
    // Bad lines in a readable file leave this true, as does a missing file. save_settings does not
    // look at it, so the caller must.
    may_rewrite = problem.empty();
    if (!problem.empty()) {
        std::fprintf(stderr, "zantik: %s; the settings are the defaults\n", problem.c_str());
        return {};
    }
    std::vector<std::string> problems;
    const settings values = read_settings_text(text, path_as_shown(path), problems);
    for (const std::string& line : problems)
        std::fprintf(stderr, "zantik: %s\n", line.c_str());
    return values;
}

bool save_settings(const std::string& path, const settings& values, std::string& text,
                   std::string& error) {
    const std::string folder = folder_of(path);  // with its final slash
    // The final slash is cut off, or the last folder would be tried twice.
    if (!make_settings_folders(folder.substr(0, folder.size() - 1), error))
        return false;
    std::string written = settings_text(values, text);
    if (!write_beside_and_replace(path, std::vector<uint8_t>(written.begin(), written.end()),
                                  error))
        return false;
    // Replaced only after the write succeeded, so a failed save can be tried again from the same
    // old text.
    text = std::move(written);
    return true;
}
