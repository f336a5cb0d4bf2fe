// A Wayland desktop asked before SDL starts on it: SDL 2.26 crashes on one
// that offers no seat, or a keyboard without a keymap, before the window
// could say anything.
#pragma once

#include <string>

// Empty when SDL will not choose Wayland (SDL_VIDEODRIVER names another
// driver, or an X display is there, which SDL 2.26 takes first), when no
// Wayland desktop answers, or when the desktop's seats give every keyboard
// a keymap; otherwise what the desktop lacks ("offers no seat").
std::string wayland_desktop_fault();

// Steers SDL off a Wayland desktop with a fault: onto the X display when
// there is one (said in one line on standard error), else false with why
// the window cannot open.
bool avoid_a_faulty_wayland_desktop(std::string& why);
