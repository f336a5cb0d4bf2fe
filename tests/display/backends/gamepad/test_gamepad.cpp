// Game controllers through SDL itself, with SDL's virtual joystick as the
// pad: plugged in, pressed, pushed, unplugged and plugged in again, as the
// window's event loop sees them. No hardware and no window needed.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "display/backends/gamepad/sdl_gamepad.h"

namespace {

using steady = std::chrono::steady_clock;

// Drives SDL's virtual joystick and checks the key bytes and repeat timing that come back. The
// fixture changes the virtual device's state, then pumps SDL's queue through handle_pad_event,
// which updates pads_ and appends to bytes_. A test has to call plug_in first, since button and
// axis act on the first open pad. The clock handed to the handler stands still, so repeats are
// tested by asking pad_repeats about later times.
class gamepad : public ::testing::Test {
  protected:
    void SetUp() override {
        if (SDL_Init(SDL_INIT_GAMECONTROLLER) != 0)
            GTEST_SKIP() << "SDL's game controllers cannot start here: " << SDL_GetError();
    }
    // GoogleTest runs this even after SetUp skips or a test fails halfway, so index_ may still be
    // -1. The pads are closed while SDL is still running.
    void TearDown() override {
        close_pads(pads_);
        if (index_ >= 0)
            SDL_JoystickDetachVirtual(index_);
        SDL_Quit();
    }

    void plug_in() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "virtual pad";
        index_ = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(index_, 0) << SDL_GetError();
        // The device exists once attached, but a pad only enters pads_.open when the added event
        // reaches the handler.
        ASSERT_TRUE(handle_until(SDL_CONTROLLERDEVICEADDED));
        ASSERT_EQ(pads_.open.size(), 1u);
    }

    void unplug() {
        ASSERT_EQ(SDL_JoystickDetachVirtual(index_), 0) << SDL_GetError();
        // Cleared at once, so that TearDown does not detach the same device again if a later check
        // fails.
        index_ = -1;
        ASSERT_TRUE(handle_until(SDL_CONTROLLERDEVICEREMOVED));
        EXPECT_EQ(pads_.open.size(), 0u);
    }

    SDL_Joystick* joystick() { return SDL_GameControllerGetJoystick(pads_.open.at(0)); }

    // Passes every event to the pad's handler, as the window does, until
    // one of the type has come; the bytes go to bytes_.
    bool handle_until(Uint32 type) {
        // A missing event fails the test after 10 seconds instead of hanging it.
        const auto deadline = steady::now() + std::chrono::seconds(10);
        while (steady::now() < deadline) {
            SDL_PumpEvents();
            SDL_Event event;
            while (SDL_PollEvent(&event) != 0) {
                handle_pad_event(event, pads_, now_ms_, bytes_);
                // Checked after the handler has run, so the event's bytes are already in bytes_.
                // Events behind it stay queued for the next call.
                if (event.type == type)
                    return true;
            }
            SDL_Delay(1);
        }
        return false;
    }

    std::string take_bytes() {
        std::string taken(bytes_.begin(), bytes_.end());
        bytes_.clear();
        return taken;
    }

    void button(SDL_GameControllerButton which, bool down) {
        ASSERT_EQ(SDL_JoystickSetVirtualButton(joystick(), which, down ? 1 : 0), 0);
        ASSERT_TRUE(handle_until(down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP));
    }

    // The value must differ from the axis's present one: SDL sends no motion event for an
    // unchanged value, and the wait would run out.
    void axis(SDL_GameControllerAxis which, int value) {
        ASSERT_EQ(SDL_JoystickSetVirtualAxis(joystick(), which, static_cast<Sint16>(value)), 0);
        ASSERT_TRUE(handle_until(SDL_CONTROLLERAXISMOTION));
    }

    pad_parts pads_;
    int index_ = -1;
    int64_t now_ms_ = 1000;
    std::vector<uint8_t> bytes_;
};

TEST_F(gamepad, buttons_give_the_game_keys_bytes) {
    plug_in();
    const std::vector<std::pair<SDL_GameControllerButton, std::string>> cases = {
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, "4"}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "6"},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, "2"}, {SDL_CONTROLLER_BUTTON_A, " "},
        {SDL_CONTROLLER_BUTTON_B, "5"},         {SDL_CONTROLLER_BUTTON_START, "p"},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, ""},    {SDL_CONTROLLER_BUTTON_X, ""},
        {SDL_CONTROLLER_BUTTON_Y, ""},          {SDL_CONTROLLER_BUTTON_BACK, ""},
    };
    for (const auto& c : cases) {
        // Press and release both come before the bytes are taken, so a byte given on release would
        // show up as a mismatch.
        button(c.first, true);
        button(c.first, false);
        EXPECT_EQ(take_bytes(), c.second) << SDL_GameControllerGetStringForButton(c.first);
    }
}

TEST_F(gamepad, the_left_stick_moves_and_drops_and_repeats_while_held) {
    plug_in();
    axis(SDL_CONTROLLER_AXIS_LEFTX, -30000);
    EXPECT_EQ(take_bytes(), "4");
    axis(SDL_CONTROLLER_AXIS_LEFTX, -5000);  // inside the dead zone
    // Bytes were not taken after -5000, so a lone "6" also proves that the dead zone gave none.
    axis(SDL_CONTROLLER_AXIS_LEFTX, 30000);
    EXPECT_EQ(take_bytes(), "6");
    axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    axis(SDL_CONTROLLER_AXIS_LEFTY, 30000);
    EXPECT_EQ(take_bytes(), "2");
    // Held down: the repeats, on the clock the window passes in.
    std::vector<uint8_t> repeats;
    // At 1000 + pad_repeat_delay_ms exactly one repeat is due, and the result is the wait until
    // the next.
    EXPECT_EQ(pad_repeats(pads_.repeat, now_ms_ + pad_repeat_delay_ms, repeats),
              pad_repeat_interval_ms);
    EXPECT_EQ(std::string(repeats.begin(), repeats.end()), "2");
    axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
    EXPECT_EQ(pad_repeats(pads_.repeat, now_ms_ + 10000, repeats), -1);
    // The right stick does nothing.
    axis(SDL_CONTROLLER_AXIS_RIGHTX, -30000);
    EXPECT_EQ(take_bytes(), "");
}

TEST_F(gamepad, a_pad_can_be_unplugged_while_held_and_plugged_in_again) {
    plug_in();
    button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    EXPECT_EQ(take_bytes(), "6");
    unplug();
    std::vector<uint8_t> repeats;
    // The test never released the button, so -1 has to come from the unplugging.
    EXPECT_EQ(pad_repeats(pads_.repeat, now_ms_ + 10000, repeats), -1)
        << "an unplugged pad holds nothing";
    plug_in();
    button(SDL_CONTROLLER_BUTTON_START, true);
    EXPECT_EQ(take_bytes(), "p");
}

}  // namespace
