// Game controllers, plugged in and out while the game runs: their events
// into key bytes for the game (gamepad_map.h).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "display/backends/window/gamepad_map.h"

struct pad_parts {
    std::vector<SDL_GameController*> open;
    pad_repeat repeat;
};

// True when the event was a controller's; the bytes it gives are appended.
bool handle_pad_event(const SDL_Event& event, pad_parts& pads, int64_t now_ms,
                      std::vector<uint8_t>& bytes);
void close_pads(pad_parts& pads);
