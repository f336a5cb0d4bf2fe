// The page's settings: the same settings.conf as the window's, kept in the
// stored game folder beside the top ten (and so stored under the lock of
// the stored files that every tab shares). The page's panel (settings.js)
// reads and changes them here, on the page's thread; the keys take the
// bindings in force.
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "display/backends/shared/settings_store.h"
#include "display/backends/web/web_state.h"

namespace {

constexpr const char* settings_path = "/zantik/settings.conf";

struct page_settings {
    settings values;
    std::string text;  // the file's text as last read or written
    bool may_rewrite = true;
};

page_settings& in_force() {
    static page_settings state;
    return state;
}

std::string& answer() {
    static std::string text;
    return text;
}

}  // namespace

const key_bindings& web_key_bindings() {
    return in_force().values.keys;
}

extern "C" {

// Reads the file (after the stored files are read in); each bad line is
// one line on the console. Returns the volume in force.
EMSCRIPTEN_KEEPALIVE int web_load_settings() {
    page_settings& state = in_force();
    state.values = load_settings(settings_path, state.text, state.may_rewrite);
    return state.values.bell_volume;
}

// A setting's value as the file writes it ("" for none; "?" for no such
// setting).
EMSCRIPTEN_KEEPALIVE const char* web_setting(const char* name) {
    if (!setting_value(in_force().values, name, answer()))
        answer() = "?";
    return answer().c_str();
}

// Changes a setting and writes the file; "" when done, else why not (the
// value refused, or the file not written).
EMSCRIPTEN_KEEPALIVE const char* web_change_setting(const char* name, const char* value) {
    page_settings& state = in_force();
    std::string why;
    if (!change_setting(state.values, name, value, why)) {
        answer() = why;
        return answer().c_str();
    }
    answer().clear();
    if (state.may_rewrite && !save_settings(settings_path, state.values, state.text, why))
        answer() = why;
    return answer().c_str();
}

}  // extern "C"
