// korin-guion's scripts: korin's real start-up and update, driven by a list of steps that run
// after each applied tick. A script is a C++ function returning its steps; it is named on the
// command line (korin-guion arranque).
//
//   Guion arranque() {
//     return {checkpoint(), wait_ticks(9), end()};  // the frame after tick 1; Quit after tick 10
//   }
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "korin_app_vistral/appmodel.hpp"
#include "korin_app_vistral/msg.hpp"

namespace korin_guion {

using korin_app_vistral::appmodel::Model;
using korin_app_vistral::msg::Msg;

// Changes the model once, before the first frame (only as a script's leading steps).
struct Prepare {
  std::function<void(Model&)> change;
};
// Posts a message through the handle.
struct Post {
  Msg message;
};
// Puts SDL events into SDL's queue, addressed to korin's window.
struct Push {
  std::function<std::vector<SDL_Event>(Uint32 window)> events;
};
// Lets this many more ticks pass.
struct WaitTicks {
  int ticks = 0;
};
// Waits until the condition holds, at most `bound` more ticks; past it the run ends with 2.
struct WaitUntil {
  std::function<bool(const Model&)> holds;
  int bound = 0;
};
// Clicks, presses or drags (by dx, dy) the node showing `text`, looked up in the overlay tree,
// then the main tree, of the model on screen, laid out as the runtime lays it out at the window's
// size; a text no node shows ends the run with 2.
struct AtText {
  enum class Gesture : std::uint8_t { Click, Press, Drag };
  std::string text;
  Gesture gesture = Gesture::Click;
  float dx = 0.f;
  float dy = 0.f;
};
// Keeps the next presented frame (SDL's dummy driver saves it in the working folder).
struct Checkpoint {};
// Posts Quit and runs no further step; once a checkpoint's frame has been painted.
struct End {};

struct Step {
  std::string what;  // printed with the step's number
  std::variant<Prepare, Post, Push, WaitTicks, WaitUntil, AtText, Checkpoint, End> action;
};

using Guion = std::vector<Step>;

Step prepare(std::string what, std::function<void(Model&)> change);
Step post(Msg message);
Step wait_ticks(int ticks);
Step wait_until(std::string what, int bound, std::function<bool(const Model&)> holds);
Step checkpoint();
Step end();

// SDL events as a person's hands make them, at window positions in pixels.
Step key(std::string_view name, std::string text = {});     // press with its text, release
Step pointer_move(float x, float y);
Step button(float x, float y, bool press, std::uint8_t which = SDL_BUTTON_LEFT);
Step click(float x, float y, std::uint8_t which = SDL_BUTTON_LEFT);
Step drag(float x0, float y0, float x1, float y1, int moves = 4);
Step wheel(float dy, float dx = 0.f);
Step drop_file(std::string path);
Step close_request();

// The same on the node that shows `text` (at its centre).
Step click_text(std::string text);
Step press_text(std::string text);
Step drag_text(std::string text, float dx, float dy);

// The centre of the node showing `text` in korin's trees of `model` laid out at width × height:
// the overlay's first, else the main tree's; none when no node shows it.
std::optional<std::pair<float, float>> locate_text(const Model& model, std::string_view text,
                                                   float width, float height);
// The SDL events of the gesture at window position (x, y).
std::vector<SDL_Event> gesture_events(const AtText& at, Uint32 window, float x, float y);

struct Script {
  std::string_view name;
  Guion (*make)();
};

// Every script, by name (scripts.cpp and its neighbours).
std::span<const Script> scripts();

}  // namespace korin_guion
