/*
 * Lets extra keys and buttons stand in for the play commands' own. A settings text goes through
 * read_key_names or read_button_names, which refuse what may not be bound, and key_names and
 * button_names write the lists back as text. In play the command_of_ functions look an input up in
 * the bindings, and bind_key_result and bind_typed_char put the command's byte in its place while
 * keeping what the line input reads. No state is kept here: the tables are constant and the
 * bindings are handed in by the caller.
 */
#include "display/backends/shared/key_bindings.h"

#include <cstring>
#include <utility>

namespace {

struct command_facts {
    const char* name;
    uint8_t byte;
    const char* meaning;
};

// A command's value in play_command is its row here, so the rows must stay in the enum's order:
// play_command::turn is 3 and finds '5'. Since the size is fixed, a command added to the enum and
// the count without a row would get null texts and the byte 0.
constexpr command_facts commands[play_command_count] = {
    {"left", '4', "move the stone left (4)"},
    {"right", '6', "move the stone right (6)"},
    {"drop", '2', "drop the stone (2)"},
    {"turn", '5', "turn the stone (5)"},
    {"next", 'n', "NEXT box on / off (n)"},
    {"beep", 'b', "full-line BEEP on / off (b)"},
    {"stones", 's', "the five-square stones in / out (s)"},
    {"pause", 'p', "pause and go on (p)"},
    {"speed", 'A', "measure the processor speed again (A)"},
    {"level", '+', "skip to the next level (+)"},
    {"end", 't', "end the game (t)"},
    {"quit", 'X', "leave the program (X)"},
};

struct key_name_facts {
    const char* name;
    key_id key;
};

// Searched by name when a setting is read and by key when it is written. Enter, F11 and F12 have
// no row, so no setting can bind them.
constexpr key_name_facts key_names_table[] = {
    {"left", key_id::left},
    {"right", key_id::right},
    {"up", key_id::up},
    {"down", key_id::down},
    {"home", key_id::home},
    {"end", key_id::end},
    {"page_up", key_id::page_up},
    {"page_down", key_id::page_down},
    {"insert", key_id::insert},
    {"delete", key_id::del},
    {"tab", key_id::tab},
    {"escape", key_id::escape},
    {"backspace", key_id::backspace},
    {"f1", key_id::f1},
    {"f2", key_id::f2},
    {"f3", key_id::f3},
    {"f4", key_id::f4},
    {"f5", key_id::f5},
    {"f6", key_id::f6},
    {"f7", key_id::f7},
    {"f8", key_id::f8},
    {"f9", key_id::f9},
    {"f10", key_id::f10},
};

// In the order of pad_button, because the index is turned into the button and back.
constexpr const char* button_names_table[pad_button_count] = {
    "a",
    "b",
    "x",
    "y",
    "back",
    "guide",
    "start",
    "left_stick",
    "right_stick",
    "left_shoulder",
    "right_shoulder",
    "dpad_up",
    "dpad_down",
    "dpad_left",
    "dpad_right",
};

// Characters some command or prompt reads (the commands' own, Enter's 13
// aside, and e and r of the top-ten prompt): bound to another command they
// would change what the game does outside play.
bool character_in_use(uint8_t c) {
    // Case counts: 'A' is taken by the speed command, while 'a' is free to be bound.
    for (const command_facts& command : commands) {
        if (command.byte == c)
            return true;
    }
    return c == ' ' || c == 'e' || c == 'r';
}

// The buttons that are the pad's own already (d-pad left, right and down,
// A, B, Start).
bool button_in_use(pad_button button) {
    switch (button) {
        case pad_button::a:
        case pad_button::b:
        case pad_button::start:
        case pad_button::dpad_left:
        case pad_button::dpad_right:
        case pad_button::dpad_down:
            return true;
        default:
            return false;
    }
}

std::vector<std::string> words_of(const std::string& text) {
    std::vector<std::string> words;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
            ++at;
        size_t end = at;
        while (end < text.size() && text[end] != ' ' && text[end] != '\t')
            ++end;
        // Blanks at the end of the text leave end equal to at; without this test they would add an
        // empty word, which would then be refused as an unknown name.
        if (end > at)
            words.push_back(text.substr(at, end - at));
        at = end;
    }
    return words;
}

bool same_key(const bound_key& a, const bound_key& b) {
    // Both fields count: all typed characters share key_id::other, and all named keys share
    // character 0.
    return a.key == b.key && a.character == b.character;
}

// The arrows of "arrow keys play": ← → ↓ the moves and the drop, ↑ the turn.
int arrow_command(key_id key) {
    switch (key) {
        case key_id::left:
            return static_cast<int>(play_command::left);
        case key_id::right:
            return static_cast<int>(play_command::right);
        case key_id::down:
            return static_cast<int>(play_command::drop);
        case key_id::up:
            return static_cast<int>(play_command::turn);
        default:
            return -1;
    }
}

// A word of a list refused: why says so, the word in quotes.
bool refused(const char* before, const std::string& word, const char* after, std::string& why) {
    // The result is false in every case, so that a reader can set the reason and give up in one
    // return.
    why = before;
    why += '"';
    why += word;
    why += '"';
    why += after;
    return false;
}

}  // namespace

const char* command_name(play_command command) {
    return commands[static_cast<int>(command)].name;
}

uint8_t command_byte(play_command command) {
    return commands[static_cast<int>(command)].byte;
}

const char* command_meaning(play_command command) {
    return commands[static_cast<int>(command)].meaning;
}

// The words are gathered in a list of their own and moved to keys at the end, so a refused word
// leaves the caller's keys as they were. An empty text is accepted and gives an empty list, which
// unbinds the command.
bool read_key_names(const std::string& text, std::vector<bound_key>& keys, std::string& why) {
    std::vector<bound_key> read;
    for (const std::string& word : words_of(text)) {
        bound_key key;
        bool known = false;
        for (const key_name_facts& name : key_names_table) {
            if (word == name.name) {
                key.key = name.key;
                known = true;
            }
        }
        // One printable ASCII character other than the space, codes 33 to 126. The space cannot
        // get here, as it separates the words.
        if (!known && word.size() == 1 && word[0] > ' ' && word[0] < 127) {
            key.character = static_cast<uint8_t>(word[0]);
            if (character_in_use(key.character)) {
                return refused("", word, " is one of the game's own keys", why);
            }
            known = true;
        }
        if (!known) {
            return refused("no key is called ", word, "", why);
        }
        // This finds a key repeated within one list; a key that another command holds is found
        // with command_holding.
        for (const bound_key& other : read) {
            if (same_key(other, key)) {
                return refused("", word, " is given twice", why);
            }
        }
        read.push_back(key);
    }
    keys = std::move(read);
    return true;
}

// Works as read_key_names does: buttons changes only when every word has passed.
bool read_button_names(const std::string& text, std::vector<pad_button>& buttons,
                       std::string& why) {
    std::vector<pad_button> read;
    for (const std::string& word : words_of(text)) {
        int found = -1;
        for (int b = 0; b < pad_button_count; ++b) {
            if (word == button_names_table[b])
                found = b;
        }
        if (found < 0) {
            return refused("no button is called ", word, "", why);
        }
        const auto button = static_cast<pad_button>(found);
        if (button_in_use(button)) {
            return refused("", word, " is one of the pad's own buttons", why);
        }
        for (pad_button other : read) {
            if (other == button) {
                return refused("", word, " is given twice", why);
            }
        }
        read.push_back(button);
    }
    buttons = std::move(read);
    return true;
}

// The way back from read_key_names; a named key without a row in the table gives an empty text.
std::string key_name(const bound_key& key) {
    if (key.key == key_id::other)
        return std::string(1, static_cast<char>(key.character));
    for (const key_name_facts& name : key_names_table) {
        if (name.key == key.key)
            return name.name;
    }
    return {};
}

const char* button_name(pad_button button) {
    return button_names_table[static_cast<int>(button)];
}

std::string key_names(const std::vector<bound_key>& keys) {
    std::string text;
    for (const bound_key& key : keys) {
        if (!text.empty())
            text += ' ';
        text += key_name(key);
    }
    return text;
}

std::string button_names(const std::vector<pad_button>& buttons) {
    std::string text;
    for (pad_button button : buttons) {
        if (!text.empty())
            text += ' ';
        text += button_name(button);
    }
    return text;
}

int command_of_key(const key_bindings& bindings, key_id key) {
    // The ready choice goes before the lists: with it on, the up arrow turns the stone even if the
    // lists bind it to another command.
    if (bindings.arrow_keys_play && arrow_command(key) >= 0)
        return arrow_command(key);
    bound_key wanted;
    wanted.key = key;
    // key_id::other stands for any key with a character, so it cannot tell which key was meant;
    // those are looked up by command_of_character.
    return key == key_id::other ? -1 : command_holding(bindings, wanted);
}

int command_of_character(const key_bindings& bindings, uint8_t character) {
    bound_key wanted;
    wanted.character = character;
    // 0 is no character, and a bound_key with nothing set would match it.
    return character == 0 ? -1 : command_holding(bindings, wanted);
}

int command_of_button(const key_bindings& bindings, pad_button button) {
    return command_holding(bindings, button);
}

// Goes through the commands in enum order, so if two lists hold the same key the earlier command
// wins.
int command_holding(const key_bindings& bindings, const bound_key& key) {
    for (int c = 0; c < play_command_count; ++c) {
        for (const bound_key& bound : bindings.keys[c]) {
            if (same_key(bound, key))
                return c;
        }
    }
    return -1;
}

int command_holding(const key_bindings& bindings, pad_button button) {
    for (int c = 0; c < play_command_count; ++c) {
        for (pad_button bound : bindings.buttons[c]) {
            if (bound == button)
                return c;
        }
    }
    return -1;
}

key_result bind_key_result(const key_result& result, const key_press& press,
                           const key_bindings& bindings) {
    // key_meant makes a keypad 4 with Num Lock off the left arrow, so a binding of that arrow
    // holds for both keys.
    const int command = command_of_key(bindings, key_meant(press));
    // A key that gives the game no byte must not gain one, and a key that acts on the window keeps
    // its action.
    if (command < 0 || result.count == 0 || result.action != window_action::none)
        return result;
    key_result bound = result;
    // The line input keeps the key's own bytes. With left bound to the left command, the game
    // reads the single byte '4' and the line input still reads two bytes, 0 and the extended code.
    bound.line_bytes[0] = result.bytes[0];
    bound.line_bytes[1] = result.bytes[1];
    bound.line_count = result.count;
    bound.bytes[0] = command_byte(static_cast<play_command>(command));
    bound.bytes[1] = 0;
    bound.count = 1;
    return bound;
}

// Looked up by the key byte, which map_typed_char has already freed from Caps Lock. With j bound
// to drop, key becomes '2' and line stays the letter as typed.
typed_char bind_typed_char(const typed_char& typed, const key_bindings& bindings) {
    const int command = command_of_character(bindings, typed.key);
    typed_char bound = typed;
    if (command >= 0)
        bound.key = command_byte(static_cast<play_command>(command));
    return bound;
}
