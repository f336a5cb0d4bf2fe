// The browser's keys without a character, named by KeyboardEvent.code,
// as the window's keys: the page sends the physical key's name, and the
// window's mapping gives the game's bytes. Knows nothing of the browser,
// so that the native tests can check it.
#pragma once

#include "display/backends/shared/key_map.h"

// The key of a KeyboardEvent.code; other for every key with a character.
key_id key_from_code(const char* code);

// A key-down as the window maps it (Num Lock off: a keypad digit with Num
// Lock on comes as its character instead).
key_result map_browser_key(const char* code, bool alt, bool repeat);
