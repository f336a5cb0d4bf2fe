/*
 * Reads the player's settings from the text of a file, writes them back into it and changes single
 * ones by name, without opening a file itself. One table of rows drives it all: a setting is known
 * by its index in that table, with the keys and buttons rows spread out to one index for each
 * command. Text comes in as lines, then as name and value, and the name's index chooses how the
 * value is parsed and checked against keys and buttons bound already. Writing takes the same index
 * the other way, so what write_setting gives has to be text that read_setting reads back to the
 * same value. The settings are the caller's own; no state is kept between calls.
 */
#include "display/backends/shared/settings_file.h"

#include <array>

#include "display/backends/shared/key_map.h"

namespace {

// What a setting holds, and so how its value is read and written.
enum class setting_kind {
    arrow_keys_play,
    keys,     // one setting for each play command: keys.left ..
    buttons,  // one setting for each play command: buttons.left ..
    bell_volume,
    touch_button_size,
    window_size,
    window_place,
    window_fullscreen,
    window_scaling,
};

// One row of the file's settings, in the file's order: its name and what
// the file says of it. A row of keys or buttons stands for one setting of
// each command, named after it; its explanation is "Extra ... for: " and
// the command's meaning, and the first command's adds the note.
struct setting_row {
    setting_kind kind;
    const char* name;
    // A newline in it becomes a new comment line in the file (add_commented), so the text here
    // carries no "# " of its own.
    const char* explanation;
    // Null for a row that stands for one setting. A keys or buttons row needs one, as
    // settings_text hands it to add_commented without a test for null.
    const char* note;
};

// arrow_keys_play has to stay the first row: read_settings_text knows it by index 0 and takes it
// before the others. The order is also that of the listing and of the lines added to a file. A new
// kind needs a case in both read_setting and write_setting; without one its values are refused
// with no reason given and are written as empty text.
constexpr setting_row setting_rows[] = {
    {setting_kind::arrow_keys_play, "arrow_keys_play",
     "yes: in play the arrow keys left, right and down move and drop the stone and up\n"
     "turns it (the name entry still takes them as the PC's keyboard gives them).",
     nullptr},
    {setting_kind::keys, "keys.", "Extra keys for: ",
     "For each command: keys besides its own, separated by spaces. A key is one\n"
     "character, or one of left right up down home end page_up page_down insert\n"
     "delete tab escape backspace f1 .. f10. The game's own keys (4 6 2 5 n b s p A\n"
     "+ t X e r, Space) cannot be given, and a key does one thing only."},
    {setting_kind::buttons, "buttons.", "Extra gamepad buttons for: ",
     "For each command: buttons besides the pad's own (d-pad and left stick move\n"
     "and drop, A and B turn, Start pauses), from x y back guide left_stick\n"
     "right_stick left_shoulder right_shoulder dpad_up."},
    {setting_kind::bell_volume, "bell_volume",
     "The bell's volume for full lines, 0 (silent) to 100. BEEP (b) still turns the\n"
     "bell on and off in the game.",
     nullptr},
    {setting_kind::touch_button_size, "touch_button_size",
     "In the browser on a touch screen: the size of the touch buttons in per cent,\n"
     "60 to 160.",
     nullptr},
    {setting_kind::window_size, "window.size",
     "The window's size in pixels, width and height (at least 320 200), as it was\n"
     "last closed; empty for the window's own first size.",
     nullptr},
    {setting_kind::window_place, "window.place",
     "Where the window's top left corner was, x and y on the desktop; empty for the\n"
     "desktop's choice. A place off every screen is not used.",
     nullptr},
    {setting_kind::window_fullscreen, "window.fullscreen",
     "yes: the window starts fullscreen (F11 and Alt+Enter switch).", nullptr},
    {setting_kind::window_scaling, "window.scaling",
     "whole: the picture fills the window at 4:3; sharp: it is enlarged by whole\n"
     "steps only, every pixel the same size, with black around it.",
     nullptr},
};

constexpr bool per_command(setting_kind kind) {
    return kind == setting_kind::keys || kind == setting_kind::buttons;
}

// The settings the rows stand for.
constexpr int count_settings() {
    // Has to give the same sum of row sizes as place_of and index_of walk through; a row counted
    // differently in one of them would shift the settings after it.
    int count = 0;
    for (const setting_row& row : setting_rows)
        count += per_command(row.kind) ? play_command_count : 1;
    return count;
}

// A constant expression, since it sizes the arrays that settings_text and read_settings_text keep
// by index.
constexpr int setting_count = count_settings();

// A setting by its place in the file (0 .. setting_count - 1): its row,
// and for keys and buttons the command.
struct setting_place {
    // Points into setting_rows, so it stays valid for the whole run.
    const setting_row* row;
    // 0 for a row that stands for one setting.
    int command;
};

// Walks the rows, taking each row's size off the index until what is left falls within a row; that
// rest is the command. Index 0 is arrow_keys_play, index 1 is keys with command 0, and index 1 +
// play_command_count is buttons with command 0.
setting_place place_of(int index) {
    for (const setting_row& row : setting_rows) {
        const int count = per_command(row.kind) ? play_command_count : 1;
        if (index < count)
            return {&row, index};
        index -= count;
    }
    // Reached for an index of setting_count or more. The callers use the row without a test, so
    // they must pass an index in range.
    return {nullptr, 0};
}

// The name of a keys or buttons row is a prefix ending in a dot, completed by the command's name:
// "keys." and "left" give "keys.left".
std::string setting_name(int index) {
    const setting_place place = place_of(index);
    std::string name = place.row->name;
    if (per_command(place.row->kind))
        name += command_name(static_cast<play_command>(place.command));
    return name;
}

// The inverse of setting_name, found by building each name in turn. The match is exact, capitals
// included; -1 means there is no such setting, and callers have to test for it before using it as
// an index.
int setting_index(const std::string& name) {
    for (int i = 0; i < setting_count; ++i) {
        if (setting_name(i) == name)
            return i;
    }
    return -1;
}

// Only the two lower-case words are taken; out is untouched when the value is refused.
bool read_yes_no(const std::string& value, bool& out, std::string& why) {
    if (value == "yes" || value == "no") {
        out = value == "yes";
        return true;
    }
    why = "not yes or no";
    return false;
}

const char* yes_no(bool value) {
    return value ? "yes" : "no";
}

// A whole number, with a sign only where negative ones are allowed.
bool read_number(const std::string& text, long low, long high, long& out) {
    // The sign counts among the seven characters. Leading zeros are allowed, so "0000100" reads as
    // 100.
    if (text.empty() || text.size() > 7)
        return false;
    // Where the digits start. When low is not negative a "-" is not skipped, and the loop below
    // refuses it as it does other characters that are not digits.
    size_t at = text[0] == '-' && low < 0 ? 1 : 0;
    if (at == text.size())
        return false;
    long number = 0;  // seven characters at most: no overflow
    for (size_t i = at; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        number = number * 10 + (text[i] - '0');
    }
    // Set before the range is checked, so out may have changed although the answer is false. The
    // callers pass a local variable and copy it only on success.
    out = at == 1 ? -number : number;
    return out >= low && out <= high;
}

// Both bounds are allowed values: with 0 to 100, "100" is read and "101" is refused, with out left
// as it was.
bool read_range(const std::string& value, int low, int high, int& out, std::string& why) {
    long number = 0;
    if (!read_number(value, low, high, number)) {
        why = "not a whole number from " + std::to_string(low) + " to " + std::to_string(high);
        return false;
    }
    out = static_cast<int>(number);
    return true;
}

// Two whole numbers separated by spaces ("960 720").
bool read_pair(const std::string& value, long low, long high, int& a, int& b) {
    // The first space ends the first number. A tab does not separate, and a third number is
    // refused: "960 720 5" leaves "720 5" for the second, whose space is no digit.
    const size_t space = value.find(' ');
    if (space == std::string::npos)
        return false;
    size_t second = space;
    while (second < value.size() && value[second] == ' ')
        ++second;
    // Both numbers are read into locals first, so that a good first number with a bad second one
    // changes neither a nor b.
    long first_number = 0;
    long second_number = 0;
    if (!read_number(value.substr(0, space), low, high, first_number) ||
        !read_number(value.substr(second), low, high, second_number))
        return false;
    a = static_cast<int>(first_number);
    b = static_cast<int>(second_number);
    return true;
}

// "A B" for a pair; empty for none.
std::string pair_text(bool given, int a, int b) {
    return given ? std::to_string(a) + " " + std::to_string(b) : std::string();
}

// Bounds the window's size and, with either sign, its place. The refusal text in read_setting
// spells the number out, so the two have to change together.
constexpr int largest_window = 16384;

// A setting's value read into the settings as a line of the file gives
// it; false with the reason, the settings unchanged, when it is refused.
bool read_setting(settings& s, int index, const std::string& v, std::string& why) {
    const setting_place place = place_of(index);
    switch (place.row->kind) {
        case setting_kind::arrow_keys_play:
            return read_yes_no(v, s.keys.arrow_keys_play, why);
        case setting_kind::keys:
            return read_key_names(v, s.keys.keys[place.command], why);
        case setting_kind::buttons:
            return read_button_names(v, s.keys.buttons[place.command], why);
        case setting_kind::bell_volume:
            return read_range(v, 0, 100, s.bell_volume, why);
        case setting_kind::touch_button_size:
            return read_range(v, 60, 160, s.touch_button_size, why);
        case setting_kind::window_size: {
            if (v.empty()) {
                // A width of 0 stands for no size given; write_setting tests for it and writes the
                // empty value again.
                s.window.width = s.window.height = 0;
                return true;
            }
            int w = 0;
            int h = 0;
            // read_pair has one range for both numbers, so the separate minimums are tested here:
            // "320 100" passes read_pair and is refused for its height. Reading into w and h keeps
            // the settings unchanged in that case.
            if (!read_pair(v, 0, largest_window, w, h) || w < 320 || h < 200) {
                why = "not a width and a height from 320 200 to 16384 16384";
                return false;
            }
            s.window.width = w;
            s.window.height = h;
            return true;
        }
        case setting_kind::window_place:
            if (v.empty()) {
                // x and y keep their old numbers, but they are not written while placed is false.
                s.window.placed = false;
                return true;
            }
            // The negative low bound is also what lets read_number take a minus sign. The settings
            // can be passed directly because read_pair sets them only when both numbers are good.
            if (!read_pair(v, -largest_window, largest_window, s.window.x, s.window.y)) {
                why = "not two whole numbers x and y";
                return false;
            }
            // A flag of its own is needed here, unlike for the size, because 0 0 is a real place.
            s.window.placed = true;
            return true;
        case setting_kind::window_fullscreen:
            return read_yes_no(v, s.window.fullscreen, why);
        case setting_kind::window_scaling:
            if (v != "whole" && v != "sharp") {
                why = "not whole or sharp";
                return false;
            }
            s.window.scaling = v == "sharp" ? window_scaling::sharp : window_scaling::whole;
            return true;
    }
    return false;
}

// A setting's value as the file writes it.
std::string write_setting(const settings& s, int index) {
    // What is written here also decides whether a line of the file has changed: settings_text
    // compares two of these texts, so equal values must give equal text.
    const setting_place place = place_of(index);
    switch (place.row->kind) {
        case setting_kind::arrow_keys_play:
            return yes_no(s.keys.arrow_keys_play);
        case setting_kind::keys:
            return key_names(s.keys.keys[place.command]);
        case setting_kind::buttons:
            return button_names(s.keys.buttons[place.command]);
        case setting_kind::bell_volume:
            return std::to_string(s.bell_volume);
        case setting_kind::touch_button_size:
            return std::to_string(s.touch_button_size);
        case setting_kind::window_size:
            return pair_text(s.window.width != 0, s.window.width, s.window.height);
        case setting_kind::window_place:
            return pair_text(s.window.placed, s.window.x, s.window.y);
        case setting_kind::window_fullscreen:
            return yes_no(s.window.fullscreen);
        case setting_kind::window_scaling:
            return s.window.scaling == window_scaling::sharp ? "sharp" : "whole";
    }
    return {};
}

// Whole UTF-8 sequences only, in their shortest forms (next_code_point).
bool is_utf8(const std::string& text) {
    // next_code_point is not told where the text ends; the zero byte that c_str puts after the
    // last character marks it.
    const auto* p = reinterpret_cast<const unsigned char*>(text.c_str());
    const auto* end = p + text.size();
    while (p < end) {
        int length = 1;
        // A result of 0 stands for a bad sequence, but also for a real zero byte, which *p tells
        // apart and which is let through.
        if (next_code_point(p, length) == 0 && *p != 0)
            return false;
        p += length;
    }
    return true;
}

// A carriage return is dropped at the end only, which lets lines ending in "\r\n" be read although
// lines_of cuts at "\n" alone. Text of nothing but blanks gives an empty string.
std::string trimmed(const std::string& text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && (text[first] == ' ' || text[first] == '\t'))
        ++first;
    while (last > first &&
           (text[last - 1] == ' ' || text[last - 1] == '\t' || text[last - 1] == '\r'))
        --last;
    return text.substr(first, last - first);
}

// A newline at the very end starts no further line: "a\nb\n" gives two lines, while "a\n\nb" gives
// three, the middle one empty. Empty lines have to be kept, for the line numbers in the problems
// and for writing the file back.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// What a line is: nothing (empty or a comment), a setting's name and
// value, or a fault.
struct line_reading {
    // When this is false, a fault that is empty too means a blank line or a comment.
    bool setting = false;
    std::string name;
    std::string value;
    std::string fault;
};

line_reading read_line_of_file(const std::string& raw) {
    line_reading reading;
    // The length and the UTF-8 check come before the look for "#", so a comment can be at fault as
    // well.
    if (raw.size() > settings_max_line) {
        reading.fault = "longer than " + std::to_string(settings_max_line) + " bytes";
        return reading;
    }
    if (!is_utf8(raw)) {
        reading.fault = "not UTF-8 text";
        return reading;
    }
    const std::string line = trimmed(raw);
    if (line.empty() || line[0] == '#')
        return reading;
    // The first "=" divides the line, so a value may hold one itself: "keys.left = =" has the
    // value "=".
    const size_t equals = line.find('=');
    if (equals == std::string::npos) {
        reading.fault = "no \"name = value\"";
        return reading;
    }
    reading.setting = true;
    reading.name = trimmed(line.substr(0, equals));
    reading.value = trimmed(line.substr(equals + 1));
    return reading;
}

// A setting's line; an empty value leaves no space at the end.
std::string setting_line(const std::string& name, const std::string& value) {
    // With an empty value "window.size" gives "window.size =", which reads back as empty.
    return name + " =" + (value.empty() ? "" : " " + value);
}

// For the problem messages only; the file itself shows an empty value as nothing.
std::string quoted_value(const std::string& value) {
    return value.empty() ? "(none)" : value;
}

// The place of the setting of this kind (for keys and buttons, of this
// command).
int index_of(setting_kind kind, int command) {
    // The way back from place_of: adds up the sizes of the rows before the kind's own. Kinds with
    // a single setting are to be asked for with command 0.
    int index = 0;
    for (const setting_row& row : setting_rows) {
        if (row.kind == kind)
            return index + command;
        index += per_command(row.kind) ? play_command_count : 1;
    }
    return -1;
}

bool is_arrow(key_id key) {
    return key == key_id::left || key == key_id::right || key == key_id::up || key == key_id::down;
}

// The reason for a key or button that the setting at holder binds already.
bool bound_already(const std::string& name, int holder, std::string& why) {
    // The answer is true in every case, so that clashes can set the reason and return in one
    // statement.
    why = "\"" + name + "\" is bound already (" + setting_name(holder) + ")";
    return true;
}

// Two lines binding the same key or button: the later one is refused.
bool clashes(const settings& values, int index, const settings& line, std::string& why) {
    // values holds what is in force so far, line only the new value, read already. Nothing is
    // changed here; why is set only when the answer is true.
    const setting_place place = place_of(index);
    const setting_kind kind = place.row->kind;
    // Only turning the arrows on can clash. It is refused when a command holds one of the four as
    // an extra key, and the reason names that command's setting.
    if (kind == setting_kind::arrow_keys_play && line.keys.arrow_keys_play) {
        for (key_id arrow : {key_id::left, key_id::right, key_id::up, key_id::down}) {
            bound_key key;
            key.key = arrow;
            const int holder = command_holding(values.keys, key);
            if (holder >= 0)
                return bound_already(key_name(key), index_of(setting_kind::keys, holder), why);
        }
    }
    if (kind == setting_kind::keys) {
        for (const bound_key& key : line.keys.keys[place.command]) {
            const int holder = command_holding(values.keys, key);
            // The opposite case: while the arrows play, no command may have one as an extra key.
            if (values.keys.arrow_keys_play && is_arrow(key.key))
                return bound_already(key_name(key), index_of(setting_kind::arrow_keys_play, 0),
                                     why);
            // The same command holding the key is no clash, as the new value replaces its whole
            // list: keys.left can go from "h" to "h j".
            if (holder >= 0 && holder != place.command)
                return bound_already(key_name(key), index_of(setting_kind::keys, holder), why);
        }
    }
    if (kind == setting_kind::buttons) {
        for (pad_button button : line.keys.buttons[place.command]) {
            const int holder = command_holding(values.keys, button);
            if (holder >= 0 && holder != place.command)
                return bound_already(button_name(button), index_of(setting_kind::buttons, holder),
                                     why);
        }
    }
    return false;
}

// A value of the setting at index taken into values as a line of the
// file gives it: read, checked against the keys and buttons bound
// already, and set; false with the reason, values unchanged, when it is
// refused.
bool take_value(settings& values, int index, const std::string& value, std::string& why) {
    // Reading into a scratch copy first lets the clash be found before values is touched.
    settings line;  // the line's value alone, the rest the defaults
    if (!read_setting(line, index, value, why) || clashes(values, index, line, why))
        return false;
    // The same text was read without fault just above, so this second reading is the one that puts
    // it in force.
    return read_setting(values, index, value, why);
}

// Text added to a comment: each new line starts with "# " too.
void add_commented(std::string& text, const char* part) {
    // A newline as the last character leaves a "# " ready for the text that comes next.
    for (; *part != '\0'; ++part) {
        text += *part;
        if (*part == '\n')
            text += "# ";
    }
}

}  // namespace

// Starts from the defaults and takes over each line that is accepted. A bad line adds to problems
// and does not stop the reading.
settings read_settings_text(const std::string& text, const std::string& shown_path,
                            std::vector<std::string>& problems) {
    settings values;
    const std::vector<std::string> lines = lines_of(text);
    // The line, counted from 1, on which each setting was first given; 0 while it has not been.
    std::array<int, setting_count> given_on{};
    // arrow_keys_play first, so that a key line binding an arrow meets it
    // wherever it stands.
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t n = 0; n < lines.size(); ++n) {
            const line_reading reading = read_line_of_file(lines[n]);
            const std::string where = shown_path + ":" + std::to_string(n + 1) + ": ";
            if (!reading.setting) {
                // Each line is read again in the second pass, so its fault is reported in the
                // first one only.
                if (pass == 0 && !reading.fault.empty())
                    problems.push_back(where + reading.fault + "; the line is left out");
                continue;
            }
            const int index = setting_index(reading.name);
            // The first pass goes on with index 0 alone, the second with the rest, among them -1,
            // so an unknown name is reported once. The problems are therefore not strictly in the
            // order of the lines.
            if ((index == 0) != (pass == 0))
                continue;
            if (index < 0) {
                problems.push_back(where + "no setting is called \"" + reading.name +
                                   "\"; the line is kept as it is");
                continue;
            }
            // Taken before the new value is tried, as both messages below tell what stays in
            // force.
            const std::string kept = quoted_value(write_setting(values, index));
            // The first line for a setting wins.
            if (given_on[index] != 0) {
                problems.push_back(where + reading.name + " is set on line " +
                                   std::to_string(given_on[index]) + " already; kept " + kept);
                continue;
            }
            given_on[index] = static_cast<int>(n + 1);
            std::string why;
            if (!take_value(values, index, reading.value, why))
                problems.push_back(where + reading.name + " = " + reading.value + ": " + why +
                                   "; kept " + kept);
        }
    }
    return values;
}

// Keeps the old text's lines and their order, rewrites only those whose value is no longer the one
// in force, and adds the settings that have no line yet at the end.
std::string settings_text(const settings& values, const std::string& old_text) {
    std::array<bool, setting_count> has_line{};
    std::string text;
    for (const std::string& raw : lines_of(old_text)) {
        const line_reading reading = read_line_of_file(raw);
        const int index = reading.setting ? setting_index(reading.name) : -1;
        // Comments, faulty lines, unknown names and repeated settings are copied as they stand. Of
        // repeated lines only the first is brought up to date, the same one that
        // read_settings_text obeys.
        if (index < 0 || has_line[index]) {
            text += raw;
            text += '\n';
            continue;
        }
        has_line[index] = true;
        // The line's value, or the default for a line the player got wrong
        // (a refused value leaves it alone): such a line stays until the
        // value changes.
        settings given;
        // Needed for the call only: the reason for a refusal is not reported here.
        std::string why;
        read_setting(given, index, reading.value, why);
        const std::string now = write_setting(values, index);
        // Comparing the written forms keeps the player's own spelling: "bell_volume = 050" stays
        // while the volume is 50 and becomes "bell_volume = 60" when it is 60. A rewritten line
        // loses its indentation and a carriage return at its end.
        text += write_setting(given, index) == now ? raw : setting_line(reading.name, now);
        text += '\n';
    }
    // The heading belongs to a new file only; an old one without it does not get it added.
    if (old_text.empty())
        text +=
            "# zantik's settings: \"name = value\" lines; a line starting with # is a comment.\n"
            "# zantik --settings shows the values in force; man 6 zantik tells the rest.\n";
    // Each setting without a line gets a blank line, its explanation as a comment and then its
    // line, with the value in force even if that is the default.
    for (int i = 0; i < setting_count; ++i) {
        if (has_line[i])
            continue;
        const setting_place place = place_of(i);
        text += "\n# ";
        add_commented(text, place.row->explanation);
        if (per_command(place.row->kind)) {
            text += command_meaning(static_cast<play_command>(place.command));
            text += '.';
            // The note explains the whole group, so it goes with the first command only, and is
            // left out when that command has a line in the old text.
            if (place.command == 0) {
                // Ends the line of the command's meaning and opens the next comment line for the
                // note.
                add_commented(text, "\n");
                add_commented(text, place.row->note);
            }
        }
        text += '\n';
        text += setting_line(setting_name(i), write_setting(values, i));
        text += '\n';
    }
    return text;
}

// The lines settings_text would write for a setting, without explanations, for each setting in the
// table's order.
std::string settings_listing(const settings& values) {
    std::string text;
    for (int i = 0; i < setting_count; ++i) {
        text += setting_line(setting_name(i), write_setting(values, i));
        text += '\n';
    }
    return text;
}

// value is left as it was when the name is unknown.
bool setting_value(const settings& values, const std::string& name, std::string& value) {
    const int index = setting_index(name);
    if (index < 0)
        return false;
    value = write_setting(values, index);
    return true;
}

// Passes the same checks as a line of the file, so a key bound elsewhere is refused here too.
// Setting something twice is no problem here: the later value replaces the earlier.
bool change_setting(settings& values, const std::string& name, const std::string& value,
                    std::string& why) {
    const int index = setting_index(name);
    if (index < 0) {
        why = "no setting is called \"" + name + "\"";
        return false;
    }
    // Trimmed because read_setting expects a value without blanks around it, as read_line_of_file
    // gives it. The name is not trimmed and has to match exactly.
    return take_value(values, index, trimmed(value), why);
}
