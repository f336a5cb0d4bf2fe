/*
 * Holds one settings state for the whole process, which load_window_settings fills and the other
 * functions read, so loading has to come first. Both ways of writing go through save, which passes
 * the loaded text to the store along with the values.
 */
#include "display/backends/window/window_settings.h"

#include <cstdio>

#include "display/backends/shared/settings_store.h"
#include "display/file_system/file_system.h"

namespace {

struct settings_in_force {
    std::string path;
    std::string text;  // the file's text as read
    bool may_rewrite = true;
    settings values;
};

settings_in_force& in_force() {
    static settings_in_force state;
    return state;
}

// Positions count only for placed windows: two unplaced ones with different x and y are the same,
// so stale coordinates cause no write.
bool same_window(const window_memory& a, const window_memory& b) {
    return a.width == b.width && a.height == b.height && a.placed == b.placed &&
           (!a.placed || (a.x == b.x && a.y == b.y)) && a.fullscreen == b.fullscreen &&
           a.scaling == b.scaling;
}

bool save(const settings& values) {
    settings_in_force& state = in_force();
    if (!state.may_rewrite)
        return false;
    std::string error;
    if (!save_settings(state.path, values, state.text, error)) {
        std::fprintf(stderr, "zantik: %s; the settings are not kept\n", error.c_str());
        return false;
    }
    // Set only after a successful write, so after a failure remember_window still sees a
    // difference and tries again.
    state.values = values;
    return true;
}

}  // namespace

void load_window_settings() {
    settings_in_force& state = in_force();
    state.path = choose_settings_path(settings_surroundings_of_process());
    state.values = load_settings(state.path, state.text, state.may_rewrite);
}

const settings& window_settings() {
    return in_force().values;
}

const std::string& window_settings_path() {
    return in_force().path;
}

// Empty text alone does not settle it: a file that must not be rewritten counts as found even when
// no text came from it.
bool window_settings_file_found() {
    return !in_force().text.empty() || !in_force().may_rewrite;
}

void remember_window(const window_memory& memory) {
    if (same_window(memory, in_force().values.window))
        return;
    settings values = in_force().values;
    values.window = memory;
    save(values);
}

std::string settings_report() {
    return "# " + path_as_shown(in_force().path) + "\n" + settings_listing(in_force().values);
}

int write_settings_file() {
    if (!in_force().may_rewrite) {
        std::fprintf(stderr, "zantik: %s is left as it is\n",
                     path_as_shown(in_force().path).c_str());
        return 1;
    }
    // Saves even when no value changed, unlike remember_window; save has already printed the
    // reason when the write fails.
    if (!save(in_force().values))
        return 1;
    std::printf("%s\n", path_as_shown(in_force().path).c_str());
    return 0;
}
