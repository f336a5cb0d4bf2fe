// The key script of the headless runner: key bytes, waits and shots.
#pragma once

#include <string>
#include <vector>

enum class script_kind { key, wait, shot };

struct script_item {
    script_kind kind;
    int value;         // key: the byte; wait: the number of polls
    std::string name;  // shot: the picture's name
};

// False, with a one-line reason, for an unknown or malformed token.
bool parse_key_script(const std::string& text, std::vector<script_item>& items, std::string& error);
