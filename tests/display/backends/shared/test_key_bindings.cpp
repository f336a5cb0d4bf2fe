// The player's own keys: what play and the name entry read for a bound
// key, "arrow keys play" included, and what stays as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/backends/shared/key_bindings.h"
#include "display/backends/shared/settings_file.h"

namespace {

// One key press with the two byte sequences it must yield. A pair starting with 0, such as {0,
// 75}, is a key without a character, while a single byte such as '4' is a command in play.
struct press_case {
    const char* what;
    key_id key;
    bool num_lock;
    std::vector<int> play;  // the bytes play reads
    std::vector<int> line;  // the bytes the name entry reads
};

// Copies just the first count bytes, so whole sequences compare with one EXPECT_EQ; a count of 0
// gives an empty vector.
std::vector<int> bytes_of(const uint8_t* bytes, int count) {
    return std::vector<int>(bytes, bytes + count);
}

// Goes through the settings reader, so these tests cover the text form of a binding too.
// problems[0] is evaluated only when the expectation fails, that is, when the list has an entry.
key_bindings bindings_of(const std::string& text) {
    std::vector<std::string> problems;
    const settings values = read_settings_text(text, "f", problems);
    EXPECT_TRUE(problems.empty()) << problems[0];
    return values.keys;
}

TEST(key_bindings, arrow_keys_play_gives_the_arrows_the_moves_the_drop_and_the_turn) {
    // keys.next names two keys for one command. Without Num Lock the keypad period acts as delete,
    // so it gives 'n' in play through that same binding.
    const key_bindings arrows = bindings_of("arrow_keys_play = yes\nkeys.next = f1 delete\n");
    const press_case cases[] = {
        {"left", key_id::left, false, {'4'}, {0, 75}},
        {"right", key_id::right, false, {'6'}, {0, 77}},
        {"down", key_id::down, false, {'2'}, {0, 80}},
        {"up", key_id::up, false, {'5'}, {0, 72}},
        {"keypad 4 without Num Lock", key_id::kp_4, false, {'4'}, {0, 75}},
        {"keypad 8 without Num Lock", key_id::kp_8, false, {'5'}, {0, 72}},
        {"keypad period without Num Lock", key_id::kp_period, false, {'n'}, {0, 83}},
        {"f1 bound", key_id::f1, false, {'n'}, {0, 59}},
        {"f2 not bound", key_id::f2, false, {0, 60}, {0, 60}},
        {"home not bound", key_id::home, false, {0, 71}, {0, 71}},
        {"tab not bound", key_id::tab, false, {9}, {9}},
    };
    for (const press_case& c : cases) {
        key_press press;
        press.key = c.key;
        press.num_lock = c.num_lock;
        const key_result result = bind_key_result(map_key_down(press), press, arrows);
        EXPECT_EQ(bytes_of(result.bytes, result.count), c.play) << c.what;
        // A negative line_count means the name entry reads the same bytes as play, as for f2; a
        // bound key such as left carries its own pair, {0, 75}, beside the '4' for play.
        const std::vector<int> line = result.line_count < 0
                                          ? bytes_of(result.bytes, result.count)
                                          : bytes_of(result.line_bytes, result.line_count);
        EXPECT_EQ(line, c.line) << c.what;
    }
}

TEST(key_bindings, without_bindings_every_key_gives_what_it_always_gave) {
    const key_bindings none;
    // The walk relies on key_id values running from 0 up to kp_period; a key declared after that
    // one would go untested here.
    for (int k = 0; k <= static_cast<int>(key_id::kp_period); ++k) {
        for (bool alt : {false, true}) {
            key_press press;
            press.key = static_cast<key_id>(k);
            press.alt = alt;
            const key_result plain = map_key_down(press);
            const key_result bound = bind_key_result(plain, press, none);
            EXPECT_EQ(bytes_of(bound.bytes, bound.count), bytes_of(plain.bytes, plain.count)) << k;
            EXPECT_EQ(bound.line_count, -1) << k;
            EXPECT_EQ(bound.action, plain.action) << k;
        }
    }
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never
    // end.
    for (int c = 1; c < 256; ++c) {
        typed_char typed;
        typed.key = typed.line = static_cast<uint8_t>(c);
        EXPECT_EQ(bind_typed_char(typed, none).key, c);
    }
}

TEST(key_bindings, a_bound_character_gives_its_command_in_play_and_itself_to_the_name) {
    const key_bindings keys = bindings_of("keys.left = j\nkeys.pause = ,\nkeys.quit = Q\n");
    // Case counts: j and Q are bound, so J and q come through unchanged, as does e, which no
    // binding names.
    const struct {
        uint8_t typed;
        uint8_t play;
    } cases[] = {{'j', '4'}, {',', 'p'}, {'Q', 'X'}, {'J', 'J'}, {'q', 'q'}, {'e', 'e'}};
    for (const auto& c : cases) {
        typed_char typed;
        typed.key = c.typed;
        typed.line = c.typed;
        const typed_char bound = bind_typed_char(typed, keys);
        EXPECT_EQ(bound.key, c.play) << c.typed;
        EXPECT_EQ(bound.line, c.typed) << c.typed;
    }
    // Alt+Enter stays the window's, whatever is bound.
    key_press alt_enter;
    alt_enter.key = key_id::enter;
    alt_enter.alt = true;
    EXPECT_EQ(bind_key_result(map_key_down(alt_enter), alt_enter, keys).action,
              window_action::toggle_fullscreen);
}

}  // namespace
