// A letter with an accent typed into the game becomes its plain letter,
// since the game's font and its top ten hold ASCII: in the window's text
// input and in the browser's typed characters alike.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "display/backends/shared/key_map.h"

namespace {

std::string typed(const char* utf8) {
    uint8_t out[64] = {};
    const int count = map_text_input(utf8, out, static_cast<int>(sizeof out));
    return std::string(reinterpret_cast<const char*>(out), count);
}

TEST(plain_letters, a_letter_with_an_accent_becomes_its_plain_letter) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"\u00e9", "e"},  // é
        {"\u00fc", "u"},  // ü
        {"\u00dc", "U"},  // Ü
        {"\u00c0\u00c5", "AA"},
        {"\u00e7", "c"},  // ç
        {"\u00f1", "n"},  // ñ
        {"\u00f8", "o"},  // ø
        {"\u00fd\u00ff", "yy"},
        {"\u0107", "c"},  // ć
        {"\u010d", "c"},  // č
        {"\u0141\u0142", "Ll"},
        {"\u0151", "o"},  // ő
        {"\u0160", "S"},  // Š
        {"\u017e", "z"},  // ž
        {"\u0178", "Y"},  // Ÿ
        {"J\u00fcrgen", "Jurgen"},
        {"Ren\u00e9e", "Renee"},
        // e and a combining acute accent: the accent alone is dropped.
        {"e\u0301", "e"},
        // No plain letter: ligatures, letters of their own, signs.
        {"\u00c6\u00e6\u0152\u0153\u00df\u00de\u00f0\u0138", ""},
        {"\u0130\u0131", "Ii"},
        {"\u00d7\u00f7\u00a9\u20ac", ""},
        {"\u017f\u0180", ""},
        // Broken UTF-8: a lone lead byte, a lone continuation byte.
        {"a\xc3", "a"},
        {"\xa9z", "z"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(typed(c.first), c.second) << c.first;
}

TEST(plain_letters, the_browser_takes_code_points_the_same_way) {
    const std::vector<std::pair<uint32_t, uint8_t>> cases = {
        {'a', 'a'},   {'~', '~'}, {' ', ' '},  {0xE9, 'e'},  {0xFC, 'u'}, {0xC9, 'E'},
        {0x17E, 'z'}, {0xDF, 0},  {0xD7, 0},   {0x7F, 0},    {31, 0},     {0xBF, 0},
        {0x17F, 0},   {0x180, 0}, {0x20AC, 0}, {0x1F600, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(game_char_of(c.first), c.second) << c.first;
}

}  // namespace
