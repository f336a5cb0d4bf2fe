// The settings file's text: plain "name = value" lines, "#" starting a
// comment line, read into the values in force and written back with the
// player's own lines kept. Only text here: where the file is and how it is
// read and written safely is settings_store.h's. The window and the page
// both use it (the page keeps the same file in its storage).
#pragma once

#include <string>
#include <vector>

#include "display/backends/shared/key_bindings.h"

enum class window_scaling { whole, sharp };

// What the window remembers from one start to the next. A size of 0 and
// no place are the window's own first choice.
struct window_memory {
    int width = 0;
    int height = 0;
    bool placed = false;
    int x = 0;
    int y = 0;
    bool fullscreen = false;
    window_scaling scaling = window_scaling::whole;
};

struct settings {
    key_bindings keys;
    int bell_volume = 100;        // 0 silent .. 100 the bell as it always was
    int touch_button_size = 100;  // the page's touch buttons, in per cent (60 .. 160)
    window_memory window;
};

// A line longer than this is refused, and so is a file longer than
// settings_max_bytes (settings_store.h).
constexpr size_t settings_max_line = 1000;

// The values a file's text gives: every line that is good, the default
// for the rest. Each bad line adds one message to problems:
// "FILE:LINE: what is wrong; kept VALUE". Unknown names are no fault of the
// file's (a later version's), and are kept when it is rewritten.
settings read_settings_text(const std::string& text, const std::string& shown_path,
                            std::vector<std::string>& problems);

// The text of the file with these values: every line of old_text kept as
// it is, except that a known setting's first line takes the value in force
// when that differs from what the line says; the settings that have no
// line are added, each with its explanation. For no old text that is the
// whole commented file.
std::string settings_text(const settings& values, const std::string& old_text);

// Each setting's name and value in force, one "name = value" line each,
// as `zantik --settings` prints them.
std::string settings_listing(const settings& values);

// For the page's panel: one setting's value as its line writes it
// ("" for none); false for no setting of that name.
bool setting_value(const settings& values, const std::string& name, std::string& value);

// For the page's panel: one setting changed by name and text, as a line
// of the file would; false with the reason when the value is refused.
bool change_setting(settings& values, const std::string& name, const std::string& value,
                    std::string& why);
