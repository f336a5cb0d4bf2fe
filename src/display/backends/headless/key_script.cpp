// Parses key scripts: every byte but '<', 10, 13 and 9 is a key byte;
// tokens in angle brackets name keys, extended keys, waits and shots.
#include "display/backends/headless/key_script.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <utility>

#include "display/backends/shared/pc_key_codes.h"

namespace {

// A key's name in a script and the one or two bytes it puts there; an extended key is a 0 followed
// by its code.
struct named_key {
    const char* name;
    int first;
    int second;  // -1: a single byte
};

// "lt", "tab" and "enter" need names because a bare '<' opens a token and bare bytes 9, 10 and 13
// are skipped. Names match exactly, case included.
constexpr named_key named_keys[] = {
    {"enter", 13, -1},
    {"space", 32, -1},
    {"bs", 8, -1},
    {"tab", 9, -1},
    {"esc", 27, -1},
    {"lt", 60, -1},
    {"up", 0, pc_key_code::up},
    {"down", 0, pc_key_code::down},
    {"left", 0, pc_key_code::left},
    {"right", 0, pc_key_code::right},
    {"home", 0, pc_key_code::home},
    {"end", 0, pc_key_code::end},
    {"pgup", 0, pc_key_code::page_up},
    {"pgdn", 0, pc_key_code::page_down},
    {"ins", 0, pc_key_code::insert},
    {"del", 0, pc_key_code::del},
    {"f1", 0, pc_key_code::f1},
    {"f2", 0, pc_key_code::f2},
    {"f3", 0, pc_key_code::f3},
    {"f4", 0, pc_key_code::f4},
    {"f5", 0, pc_key_code::f5},
    {"f6", 0, pc_key_code::f6},
    {"f7", 0, pc_key_code::f7},
    {"f8", 0, pc_key_code::f8},
    {"f9", 0, pc_key_code::f9},
    {"f10", 0, pc_key_code::f10},
};

// A decimal number, nothing else. Values past what a poll count can
// reach in any run are taken as the largest int.
bool parse_number(const std::string& text, int64_t& value) {
    if (text.empty()) {
        return false;
    }
    value = 0;
    for (const char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            return false;
        }
        // Capping at every digit keeps the product within 64 bits however long the number is, and
        // lets script_item_at turn the value into an int: 99999999999 becomes 2147483647.
        value = std::min<int64_t>(value * 10 + (c - '0'), std::numeric_limits<int>::max());
    }
    return true;
}

// The back end joins the name to the shots folder and ".png", so '/' and '.' are refused to keep
// the picture in that folder. A zero byte is refused too, as it ends a name in `names`.
bool shot_name_ok(const std::string& name) {
    if (name.empty()) {
        return false;
    }
    for (const char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') {
            return false;
        }
    }
    return true;
}

// The mark stands before the next key to be added: in "a<wait 3>b" it gets `before` 1. Keys only
// grow, so marks stay sorted by `before`.
void add_mark(key_script& script, script_kind kind, uint32_t value) {
    script.marks.push_back({static_cast<uint32_t>(script.keys.size()), kind, value});
}

// Tries the named keys, then splits at the first space into word and argument. A second space
// stays in the argument and makes it invalid. On false nothing has been added.
bool parse_token(const std::string& token, key_script& script) {
    for (const auto& key : named_keys) {
        if (token == key.name) {
            script.keys.push_back(static_cast<uint8_t>(key.first));
            if (key.second >= 0) {
                script.keys.push_back(static_cast<uint8_t>(key.second));
            }
            return true;
        }
    }
    const auto space = token.find(' ');
    if (space == std::string::npos) {
        return false;
    }
    const std::string word = token.substr(0, space);
    const std::string argument = token.substr(space + 1);
    int64_t value = 0;
    if (word == "byte" && parse_number(argument, value) && value <= 255) {
        script.keys.push_back(static_cast<uint8_t>(value));
        return true;
    }
    if (word == "wait" && parse_number(argument, value)) {
        add_mark(script, script_kind::wait, static_cast<uint32_t>(value));
        return true;
    }
    if (word == "shot" && shot_name_ok(argument)) {
        // The mark comes before the name is appended, since the present size of `names` is where
        // the name will start: after a first shot "a1", the next starts at 3.
        add_mark(script, script_kind::shot, static_cast<uint32_t>(script.names.size()));
        script.names += argument;
        script.names += '\0';
        return true;
    }
    return false;
}

// The token as it goes into a one-line reason: at most 40 bytes, control
// and other unprintable bytes shown as '?'.
std::string printable(const std::string& token) {
    std::string shown = token.substr(0, 40);
    for (char& c : shown) {
        if (!std::isprint(static_cast<unsigned char>(c))) {
            c = '?';
        }
    }
    return shown;
}

}  // namespace

bool parse_key_script(const std::string& text, key_script& script, std::string& error) {
    key_script parsed;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == 10 || c == 13 || c == 9) {
            continue;
        }
        if (c != '<') {
            parsed.keys.push_back(c);
            continue;
        }
        // The first '>' closes the token, so "<a<up>" is the unknown token "a<up". Outside a token
        // '>' is an ordinary key.
        const auto close = text.find('>', i + 1);
        if (close == std::string::npos) {
            error = "unclosed token at byte " + std::to_string(i);
            return false;
        }
        const std::string token = text.substr(i + 1, close - i - 1);
        if (!parse_token(token, parsed)) {
            error = "unknown token <" + printable(token) + ">";
            return false;
        }
        // The loop's own step then moves past the '>'.
        i = close;
    }
    script = std::move(parsed);
    return true;
}

// `more` must be another object than `script`, whose vectors grow while `more` is read. Cursors
// are indices and stay good, even one at the old end, but name views taken earlier may not.
void append_key_script(key_script& script, const key_script& more) {
    const auto keys_before = static_cast<uint32_t>(script.keys.size());
    const auto names_before = static_cast<uint32_t>(script.names.size());
    script.keys.insert(script.keys.end(), more.keys.begin(), more.keys.end());
    for (script_mark mark : more.marks) {
        // Positions in `more` count from its own start: after 5 keys and 2 bytes of names, a shot
        // with `before` 1 and `value` 0 becomes 6 and 2. A wait's value is a count and stays.
        mark.before += keys_before;
        if (mark.kind == script_kind::shot) {
            mark.value += names_before;
        }
        script.marks.push_back(mark);
    }
    script.names += more.names;
}

// Marks come ahead of the key they stand before, in their own order. The name returned is a view
// into `script.names`, valid only while that is unchanged.
bool script_item_at(const key_script& script, const script_cursor& at, script_item& item) {
    if (at.mark < script.marks.size() && script.marks[at.mark].before == at.key) {
        const script_mark& mark = script.marks[at.mark];
        if (mark.kind == script_kind::shot) {
            item = {mark.kind, 0, std::string_view(script.names.c_str() + mark.value)};
        } else {
            item = {mark.kind, static_cast<int>(mark.value), {}};
        }
        return true;
    }
    if (at.key < script.keys.size()) {
        item = {script_kind::key, script.keys[at.key], {}};
        return true;
    }
    return false;
}

// Must choose as script_item_at does: in "a<wait 2>b" the cursor goes from key 0, mark 0 to 1, 0,
// then 1, 1, then 2, 1. No key is passed while a mark stands before it, so the equality test
// misses none. At the end nothing moves.
void step_past_item(const key_script& script, script_cursor& at) {
    if (at.mark < script.marks.size() && script.marks[at.mark].before == at.key) {
        ++at.mark;
    } else if (at.key < script.keys.size()) {
        ++at.key;
    }
}

// The items' names point into `script`, which must outlive them.
std::vector<script_item> script_items(const key_script& script) {
    std::vector<script_item> items;
    script_cursor at;
    script_item item{};
    while (script_item_at(script, at, item)) {
        items.push_back(item);
        step_past_item(script, at);
    }
    return items;
}
