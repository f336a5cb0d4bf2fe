// Tests of the key script parser: plain bytes, ignored layout bytes, every
// named token, numbers, waits and shots, and the tokens it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/backends/headless/key_script.h"

namespace {

// Items as text: "k52" a key byte, "w10" a wait, "s:name" a shot.
std::vector<std::string> items_of(const std::string& text, bool& ok, std::string& error) {
    // The outcome goes back through ok and error instead of being asserted here, and the items are
    // read whether or not the parse succeeded.
    key_script script;
    ok = parse_key_script(text, script, error);
    std::vector<std::string> out;
    for (const script_item& item : script_items(script)) {
        switch (item.kind) {
            case script_kind::key:
                out.push_back("k" + std::to_string(item.value));
                break;
            case script_kind::wait:
                out.push_back("w" + std::to_string(item.value));
                break;
            case script_kind::shot:
                // Building a std::string copies the name, so the result does not depend on the
                // local script, which is gone when the function returns.
                out.push_back("s:" + std::string(item.name));
                break;
        }
    }
    return out;
}

// EXPECT_TRUE does not stop the test, so a refused text still returns whatever items there are,
// and the caller's comparison reports as well. The message shows the text and the parser's reason.
std::vector<std::string> parsed(const std::string& text) {
    bool ok = false;
    std::string error;
    std::vector<std::string> items = items_of(text, ok, error);
    EXPECT_TRUE(ok) << "\"" << text << "\": " << error;
    return items;
}

// Spells bytes the same way items_of does, so the two lists compare directly: {0, 72} becomes
// "k0", "k72".
std::vector<std::string> keys(std::initializer_list<int> bytes) {
    std::vector<std::string> out;
    for (const int b : bytes) {
        out.push_back("k" + std::to_string(b));
    }
    return out;
}

}  // namespace

TEST(parse_key_script, every_other_byte_is_a_key_byte_as_it_stands) {
    EXPECT_EQ(parsed("4 X"), keys({52, 32, 88}));
    // The letters of a token's name, such as "bs", are plain keys when no angle brackets surround
    // them.
    EXPECT_EQ(parsed("2tnbsp+A5"), keys({50, 116, 110, 98, 115, 112, 43, 65, 53}));
    // Only "<" opens a token, so a ">" outside one is an ordinary key, 62.
    EXPECT_EQ(parsed(">"), keys({62}));
    EXPECT_EQ(parsed("a>b"), keys({97, 62, 98}));
    // Bytes from 128 up must come out positive. Where char is signed, widening \x80 directly would
    // give "k-128" instead of "k128".
    EXPECT_EQ(parsed(std::string("\x01\x7f\x80\xe9\xff")), keys({1, 127, 128, 233, 255}));
    // The length 3 is needed because building a string from the literal alone would stop at the
    // zero byte and test only "a".
    EXPECT_EQ(parsed(std::string("a\0b", 3)), keys({97, 0, 98}));
    EXPECT_EQ(parsed(""), keys({}));
}

TEST(parse_key_script, line_feeds_carriage_returns_and_tabs_are_ignored) {
    EXPECT_EQ(parsed("a\nb\r\nc\td"), keys({97, 98, 99, 100}));
    EXPECT_EQ(parsed("\n\n\t\r"), keys({}));
    // Enter and tab give 13 and 9, bytes that are dropped when they stand raw in the text. The
    // extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(parsed("<enter>\n<wait 3>\r\n<tab>"), (std::vector<std::string>{"k13", "w3", "k9"}));
}

TEST(parse_key_script, every_named_token_gives_its_key_bytes) {
    struct token_case {
        const char* token;
        std::vector<std::string> bytes;
    };
    // The arrow, editing and function keys give two key items, a 0 and then a second byte. "<lt>"
    // is the way to type "<" itself, the same key as "<byte 60>", and "<byte 10>" delivers a line
    // feed that would be ignored raw.
    const token_case cases[] = {
        {"<enter>", keys({13})},    {"<space>", keys({32})},   {"<bs>", keys({8})},
        {"<tab>", keys({9})},       {"<esc>", keys({27})},     {"<lt>", keys({60})},
        {"<up>", keys({0, 72})},    {"<down>", keys({0, 80})}, {"<left>", keys({0, 75})},
        {"<right>", keys({0, 77})}, {"<home>", keys({0, 71})}, {"<end>", keys({0, 79})},
        {"<pgup>", keys({0, 73})},  {"<pgdn>", keys({0, 81})}, {"<ins>", keys({0, 82})},
        {"<del>", keys({0, 83})},   {"<f1>", keys({0, 59})},   {"<f2>", keys({0, 60})},
        {"<f3>", keys({0, 61})},    {"<f4>", keys({0, 62})},   {"<f5>", keys({0, 63})},
        {"<f6>", keys({0, 64})},    {"<f7>", keys({0, 65})},   {"<f8>", keys({0, 66})},
        {"<f9>", keys({0, 67})},    {"<f10>", keys({0, 68})},  {"<byte 0>", keys({0})},
        {"<byte 7>", keys({7})},    {"<byte 60>", keys({60})}, {"<byte 255>", keys({255})},
        {"<byte 10>", keys({10})},  {"<byte 13>", keys({13})},
    };
    for (const token_case& c : cases) {
        EXPECT_EQ(parsed(c.token), c.bytes) << c.token;
        // Between other keys the token stands for its bytes alone.
        std::vector<std::string> around = keys({97});
        // For "<up>" the expected list becomes k97, k0, k72, k98.
        around.insert(around.end(), c.bytes.begin(), c.bytes.end());
        around.push_back("k98");
        EXPECT_EQ(parsed(std::string("a") + c.token + "b"), around) << c.token;
    }
}

TEST(parse_key_script, waits_and_shots_are_items_of_their_own) {
    // A wait of zero is still an item and is not dropped.
    EXPECT_EQ(parsed("<wait 0>"), (std::vector<std::string>{"w0"}));
    EXPECT_EQ(parsed("<wait 2000>"), (std::vector<std::string>{"w2000"}));
    EXPECT_EQ(parsed("<wait 999999999>"), (std::vector<std::string>{"w999999999"}));
    // Longer than any run can poll: the largest count.
    EXPECT_EQ(parsed("<wait 99999999999>"), (std::vector<std::string>{"w2147483647"}));
    EXPECT_EQ(parsed("<shot play>"), (std::vector<std::string>{"s:play"}));
    // Capitals, small letters, digits, "_" and "-" are all accepted in a shot's name.
    EXPECT_EQ(parsed("<shot Game_over-2>"), (std::vector<std::string>{"s:Game_over-2"}));
    // Spaces outside a token are keys, hence two k32 first, and tokens that touch stay separate
    // items in the order written.
    EXPECT_EQ(parsed("  <wait 5><shot a><shot b>t"),
              (std::vector<std::string>{"k32", "k32", "w5", "s:a", "s:b", "k116"}));
    EXPECT_EQ(parsed("t<wait 5><shot a>"), (std::vector<std::string>{"k116", "w5", "s:a"}));
}

// A script added at the end keeps its waits and shots before its own keys.
TEST(parse_key_script, an_appended_script_follows_in_order) {
    key_script script;
    key_script more;
    std::string error;
    ASSERT_TRUE(parse_key_script("<wait 3>c<shot y>", script, error));
    ASSERT_TRUE(parse_key_script("a<shot x>b<wait 9>", more, error));
    append_key_script(script, more);
    // Appending the same script twice shows that the first append left it whole and that its waits
    // and shots move along with its keys: 3 + 4 + 4 = 11 items.
    append_key_script(script, more);
    std::vector<std::string> shown;
    for (const script_item& item : script_items(script)) {
        shown.push_back(item.kind == script_kind::key    ? "k" + std::to_string(item.value)
                        : item.kind == script_kind::wait ? "w" + std::to_string(item.value)
                                                         : "s:" + std::string(item.name));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"w3", "k99", "s:y", "k97", "s:x", "k98", "w9", "k97",
                                               "s:x", "k98", "w9"}));
}

TEST(parse_key_script, refuses_unknown_and_malformed_tokens) {
    // Names are case-sensitive, a single space comes before the argument, and numbers are decimal
    // digits without a sign. An oversized byte is refused, whereas an oversized wait is capped.
    // "ok<lt>then<bad>" fails only after valid items, so it would expose a parser that stores
    // items as it goes.
    const char* bad[] = {
        "<foo>",           "<>",         "<Enter>",
        "<SPACE>",         "<f0>",       "<f11>",
        "<enter",          "abc<",       "<byte>",
        "<byte >",         "<byte 256>", "<byte -1>",
        "<byte x>",        "<byte 1 2>", "<byte 0x10>",
        "<byte +5>",       "<wait>",     "<wait >",
        "<wait -3>",       "<wait x>",   "<wait 1.5>",
        "<shot>",          "<shot >",    "<shot a/b>",
        "<shot ../x>",     "<shot a.b>", "<shot a b>",
        "<enter >",        "< enter>",   "<byte  5>",
        "ok<lt>then<bad>", "<lt",        "<byte 99999999999>",
    };
    std::string error_of_first;
    for (const char* text : bad) {
        key_script script;
        // The script starts with one item of each kind, so a refused parse that clears, changes or
        // adds to it is noticed.
        ASSERT_TRUE(parse_key_script("*<wait 7><shot was>", script, error_of_first));
        // A fresh string for each text, so a message found afterwards can only come from the
        // refused parse.
        std::string error;
        EXPECT_FALSE(parse_key_script(text, script, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        const std::vector<script_item> items = script_items(script);
        // This must be an ASSERT, since the lines below index three items.
        ASSERT_EQ(items.size(), 3u) << text << ": the items were changed";
        // 42 is the key byte of "*".
        EXPECT_EQ(items[0].value, 42) << text;
        EXPECT_EQ(items[1].value, 7) << text;
        EXPECT_EQ(items[2].name, "was") << text;
    }
}

// The reason goes on one line of standard error, whatever the script holds.
TEST(parse_key_script, the_reason_is_one_line) {
    // The line ends sit inside a token or after an unclosed one, where a message quoting the token
    // could carry them along.
    const char* bad[] = {"<foo\nbar>", "<wait x\r\n>", "<\tx>", "x\n<enter\n"};
    for (const char* text : bad) {
        key_script script;
        std::string error;
        EXPECT_FALSE(parse_key_script(text, script, error)) << text;
        EXPECT_EQ(error.find_first_of("\n\r"), std::string::npos) << error;
    }
}
