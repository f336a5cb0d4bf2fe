/*
 * Turns SDL's controller events into key bytes for the game and keeps the list of open
 * controllers. An added device is opened and stored, since SDL sends button and stick events only
 * for opened controllers. Presses and stick movements then go with the caller's time to the repeat
 * state, which can append bytes; releases only update that state. All controllers share the one
 * repeat state, so it does not record which of them holds a button.
 */
#include "display/backends/gamepad/sdl_gamepad.h"

#include <algorithm>

namespace {

// A button without a case of its own becomes other, so its press and release still reach the
// repeat state.
pad_control control_of(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return pad_control::dpad_left;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return pad_control::dpad_right;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return pad_control::dpad_down;
        case SDL_CONTROLLER_BUTTON_A:
            return pad_control::a;
        case SDL_CONTROLLER_BUTTON_B:
            return pad_control::b;
        case SDL_CONTROLLER_BUTTON_START:
            return pad_control::start;
        case SDL_CONTROLLER_BUTTON_X:
            return pad_control::x;
        case SDL_CONTROLLER_BUTTON_Y:
            return pad_control::y;
        case SDL_CONTROLLER_BUTTON_BACK:
            return pad_control::back;
        case SDL_CONTROLLER_BUTTON_GUIDE:
            return pad_control::guide;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return pad_control::left_stick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return pad_control::right_stick;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return pad_control::left_shoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return pad_control::right_shoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return pad_control::dpad_up;
        default:
            return pad_control::other;
    }
}

}  // namespace

bool handle_pad_event(const SDL_Event& event, pad_parts& pads, int64_t now_ms,
                      std::vector<uint8_t>& bytes) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            // which: the device index. Controllers there at the start come
            // this way too.
            if (SDL_GameController* pad = SDL_GameControllerOpen(event.cdevice.which))
                pads.open.push_back(pad);
            return true;
        case SDL_CONTROLLERDEVICEREMOVED: {
            // which: the instance id.
            auto gone =
                std::find_if(pads.open.begin(), pads.open.end(), [&](SDL_GameController* pad) {
                    // The event carries an instance id but the list holds pointers, so each
                    // controller's id is asked of its joystick.
                    return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) ==
                           event.cdevice.which;
                });
            // A controller that failed to open was never stored; erasing end() would be undefined.
            if (gone != pads.open.end()) {
                SDL_GameControllerClose(*gone);
                pads.open.erase(gone);
            }
            // Also drops what is held on the controllers that remain, as the state is shared.
            pad_release_all(pads.repeat);
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
            pad_press(pads.repeat, control_of(event.cbutton.button), now_ms, bytes);
            return true;
        case SDL_CONTROLLERBUTTONUP:
            pad_release(pads.repeat, control_of(event.cbutton.button));
            return true;
        case SDL_CONTROLLERAXISMOTION:
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
                pad_stick_x(pads.repeat, event.caxis.value, now_ms, bytes);
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                pad_stick_y(pads.repeat, event.caxis.value, now_ms, bytes);
            // Other axes, such as the triggers, give no bytes but still count as handled.
            return true;
        default:
            return false;
    }
}

// Has to run before SDL is shut down, while the stored pointers are still valid.
void close_pads(pad_parts& pads) {
    for (SDL_GameController* pad : pads.open)
        SDL_GameControllerClose(pad);
    pads.open.clear();
    pad_release_all(pads.repeat);
}
