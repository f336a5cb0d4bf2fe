// The game's art: the standard palette file and the ten pictures, drawn
// from the fonts and shapes in this folder. zantik-art writes them into the
// game's folder; the tests check them here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "picture.h"

// Colours that the game looks for in the pictures and replaces.
constexpr int caption_background = 93;  // turned into the score panel's gradient
constexpr int heading_letters = 187;    // graded row by row 169..187
// The option lamps: rim, body, highlight, dark when off and bright when on.
constexpr int lamp_off[3] = {84, 86, 88};
constexpr int lamp_on[3] = {92, 95, 100};

// Where the game switches the three lamps in the options picture
// (inclusive): from row 13 (y 175 on the screen) down to the picture's last
// row; left to right: new stones (off), NEXT (on), BEEP (off).
constexpr int lamp_box_left[3] = {3, 33, 63};
constexpr int lamp_box_width = 21;
constexpr int lamp_box_top = 13;
constexpr int lamp_box_bottom = 29;

// Picture-only colours of the standard palette.
constexpr int steel_first = 1;   // 1..12, dark navy to light steel
constexpr int red_first = 13;    // 13..19, deep red to red
constexpr int grey_first = 230;  // 230..241, dark grey to white
constexpr int gold_first = 242;  // 242..253, brown to pale gold
constexpr int glint = 254;
constexpr int white = 255;

// Step k of a picture-only ramp, counted from its darkest colour: steel
// and grey k 0..11, red k 0..6, gold k 0..11.
inline int steel(int k) {
    return steel_first + k;
}
inline int red(int k) {
    return red_first + k;
}
inline int grey(int k) {
    return grey_first + k;
}
inline int gold(int k) {
    return gold_first + k;
}

// The 768 bytes of 6-bit registers and the palette file made from them.
std::vector<uint8_t> palette_block();
std::vector<uint8_t> standard_palette_bytes();

picture title_picture();                           // zantik.pic
picture version_picture();                         // tversion.pic
picture logo_picture();                            // pxqlogo.pic
picture options_picture();                         // toptions.pic
picture next_picture();                            // tnext.pic
picture caption_picture(const std::string& text);  // tscore.pic, tlines.pic, tlevel.pic
picture game_over_picture();                       // tover.pic
picture top_ten_picture();                         // ttop.pic

struct art_file {
    std::string name;
    std::vector<uint8_t> bytes;
};

// The eleven files of the game's folder, the palette file first.
std::vector<art_file> art_files();
