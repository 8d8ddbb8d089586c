// korin-guion's scripts: korin's real start-up and update, driven by a list of steps that run
// after each applied tick. A script is a C++ function returning its steps; it is named on the
// command line (korin-guion arranque).
//
//   Guion arranque() {
//     return {checkpoint(), wait_ticks(9), end()};  // the frame after tick 1; Quit after tick 10
//   }
#pragma once

#include <SDL.h>

#include <chrono>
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
#include "vistral_compositor/render/montaje.hpp"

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
// One of korin's trees as the frame on screen has it: mounted and laid out at the window's size
// with a text engine made as the runtime makes its own.
struct LaidTree {
  vistral_compositor::LayoutTree tree = vistral_compositor::LayoutTree::make();
  vistral_compositor::Mounted mounted;
  vistral_compositor::ComputedLayout layout;

  std::optional<std::size_t> find_if(
      const std::function<bool(const vistral_compositor::MountedNode&)>& pred,
      std::optional<std::size_t> within = {}) const;
};

// A node of the window, as a step names it; `find` gives its index in a tree, searched within
// a node's subtree when given, or none.
struct Node {
  std::string what;  // printed with the step
  std::function<std::optional<std::size_t>(const LaidTree&, std::optional<std::size_t> within)>
      find;
};
Node text(std::string shown);  // the first node showing this text
Node label(std::string name);  // the first node with this accessible label
Node where(std::string what, std::function<bool(const vistral_compositor::MountedNode&)> pred);
Node inside(Node outer, Node inner);  // `inner`'s query within `outer`'s subtree
Node parent(Node of);
Node child(Node of, std::size_t n);  // the n-th child, from 0
Node chord_tape();  // the chord screen's tape: the row right after the one holding "Cadencias"

struct Box {
  float x = 0.f, y = 0.f, w = 0.f, h = 0.f;
};

// The trees the program's own view and view_overlay returned for the frame on screen; a lookup
// tries the overlay first, then the main tree.
class Shown {
 public:
  // Called as the runtime builds a frame: the main tree, then the overlay.
  void show_main(vistral_compositor::ViewCore main);
  void show_overlay(std::optional<vistral_compositor::ViewCore> over);
  bool overlay() const { return has_overlay_; }
  // The node's box in window pixels; none when no tree holds it.
  std::optional<Box> find(const Node& node, float width, float height);
  // The longest entrance animation of the node and its ancestors (zero without one): until it
  // ends, the runtime's boxes are not yet those of this layout.
  std::chrono::nanoseconds entrance(const Node& node, float width, float height);

 private:
  void lay_out(float width, float height);

  std::optional<vistral_compositor::ViewCore> main_;
  std::optional<vistral_compositor::ViewCore> over_;
  std::optional<LaidTree> main_laid_;
  std::optional<LaidTree> over_laid_;
  bool has_overlay_ = false;
};

// A gesture on a node: at its centre, or at `offset` from its box's top-left. It waits up to 20
// ticks for a frame that shows the node, then for the entrance animations over it to end; a node
// no tree then holds ends the run with 2.
struct AtNode {
  enum class Gesture : std::uint8_t { Click, Press, Drag, SecondaryClick };
  Node node;
  Gesture gesture = Gesture::Click;
  float dx = 0.f;
  float dy = 0.f;
  std::optional<std::pair<float, float>> offset;
  int moves = 4;  // a drag's movement events
};
// Waits until the frame on screen satisfies `holds`, at most `bound` more ticks.
struct WaitShown {
  std::function<bool(Shown&, float width, float height)> holds;
  int bound = 0;
};
// Prints "box {what} {x} {y} {w} {h}" for the node in the frame on screen, so a test can read
// the kept frame's pixels inside it.
struct ReportBox {
  Node node;
};
// Keeps the next presented frame (SDL's dummy driver saves it in the working folder).
struct Checkpoint {};
// Posts Quit and runs no further step; once a checkpoint's frame has been painted.
struct End {};

struct Step {
  std::string what;  // printed with the step's number
  std::variant<Prepare, Post, Push, WaitTicks, WaitUntil, WaitShown, AtNode, ReportBox, Checkpoint,
               End>
      action;
};

using Guion = std::vector<Step>;

Step prepare(std::string what, std::function<void(Model&)> change);
Step post(Msg message);
Step wait_ticks(int ticks);
Step wait_until(std::string what, int bound, std::function<bool(const Model&)> holds);
Step checkpoint();
Step end();

// SDL events as a person's hands make them, at window positions in pixels.
Step key(std::string_view name, std::string text = {});  // press with its text, release
Step key_ctrl(std::string_view name);                    // the same with Ctrl held, no text
Step pointer_move(float x, float y);
Step button(float x, float y, bool press, std::uint8_t which = SDL_BUTTON_LEFT);
Step click(float x, float y, std::uint8_t which = SDL_BUTTON_LEFT);
Step drag(float x0, float y0, float x1, float y1, int moves = 4);
Step wheel(float dy, float dx = 0.f);
Step drop_file(std::string path);
Step close_request();

// Types `text`: per character a key press immediately followed by its text input, then the
// release (accented letters included).
Step type_text(std::string text);

// Gestures on a node found as `Node` says.
Step click_node(Node node, std::optional<std::pair<float, float>> offset = {});
Step secondary_click_node(Node node, std::optional<std::pair<float, float>> offset = {});
Step press_node(Node node);
Step drag_node(Node node, float dx, float dy);
// The same on the node that shows `text` (at its centre).
Step click_text(std::string text);
Step press_text(std::string text);
Step drag_text(std::string text, float dx, float dy);

// Waits, within `bound` ticks, until the frame on screen holds the node, or has no overlay.
Step wait_node(Node node, int bound);
Step wait_no_overlay(int bound);
Step report_box(Node node);

// Waits, within `bound` ticks, for a MIDI export's status and copies the file it names to `keep`
// in the working folder: a later export may write the same path.
Step export_kept(std::string keep, int bound);
// Waits, within 40 ticks, until the WAV import dialog has closed on a lane named `stem`.
Step wav_imported(std::string stem);

// The spoken clip alsa-utils installs: 1.428 s, 2.856 beats at the demo's 120 BPM.
inline constexpr const char* kFrontCenter = "/usr/share/sounds/alsa/Front_Center.wav";

// One edge of the named key: its event with the modifiers held and, on a press, the text it
// types.
std::vector<SDL_Event> key_events(Uint32 window, std::string_view name, bool down,
                                  const std::string& text = {}, Uint16 mod = KMOD_NONE);
// A pointer move, and a button's press or release, at window position (x, y).
SDL_Event motion_event(Uint32 window, float x, float y, float dx = 0.f, float dy = 0.f);
SDL_Event button_event(Uint32 window, float x, float y, bool down,
                       std::uint8_t which = SDL_BUTTON_LEFT);

// The SDL events of the gesture at window position (x, y).
std::vector<SDL_Event> gesture_events(const AtNode& at, Uint32 window, float x, float y);

struct Script {
  std::string_view name;
  Guion (*make)();
};

// Every script, by name (scripts.cpp and its neighbours).
std::span<const Script> scripts();

}  // namespace korin_guion
