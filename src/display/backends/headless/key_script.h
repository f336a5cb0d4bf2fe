// The key script of the headless runner: key bytes, waits and shots.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class script_kind : uint8_t { key, wait, shot };

// A wait or a shot, standing before the key byte numbered `before`.
struct script_mark {
    uint32_t before;
    script_kind kind;
    uint32_t value;  // wait: the number of polls; shot: where its name starts in `names`
};

// A parsed script, held compactly: one byte per key byte, and a mark for
// each wait and shot (a token of 8 script bytes or more); memory stays
// within a few bytes per script byte.
struct key_script {
    std::vector<uint8_t> keys;
    std::vector<script_mark> marks;  // in the script's order
    std::string names;               // the shots' names, each ended by a zero byte
};

// A place in a script: the next key byte and the next mark.
struct script_cursor {
    size_t key = 0;
    size_t mark = 0;
};

// What stands at a place in a script.
struct script_item {
    script_kind kind;
    int value;              // key: the byte; wait: the number of polls
    std::string_view name;  // shot: the picture's name
};

// False, with a one-line reason, for an unknown or malformed token; the
// script is then left as it was.
bool parse_key_script(const std::string& text, key_script& script, std::string& error);
// Adds `more` at the end of `script`.
void append_key_script(key_script& script, const key_script& more);
// The item at `at`; false at the end of the script.
bool script_item_at(const key_script& script, const script_cursor& at, script_item& item);
// Moves `at` past the item standing there.
void step_past_item(const key_script& script, script_cursor& at);
// Every item in order (for tests and checks of a whole script).
std::vector<script_item> script_items(const key_script& script);
