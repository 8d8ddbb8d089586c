// SDL's key codes and modifier bits in the loop's terms: pure functions, shared by the SDL loop
// and its tests.
#pragma once

#include <SDL.h>

#include <optional>
#include <string>

#include "plat/window/events.hpp"

namespace plat::window::sdl_input {

std::optional<KeyName> key_name(SDL_Keycode key);
// Shift, control, alt and GUI (as super), either side.
ModifierState modifiers(Uint16 mod);
// The logical key of a press: a named key keeps its name (Space stays Space though it types
// " "), else the typed text, else the key code's own character, else the physical key.
LogicalKey logical_key(SDL_Keycode key, SDL_Scancode scancode,
                       const std::optional<std::string>& text);
// The text of a named key that types a control character, as X keyboards report it
// (Enter "\r", Tab "\t", Backspace "\b", Escape "\x1b", Delete "\x7f"); SDL reports no text
// input for them.
std::optional<std::string> control_text(SDL_Keycode key);

}  // namespace plat::window::sdl_input
