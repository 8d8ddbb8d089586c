/*
 * Builds the steps that scripts are made of: a label for the reader and one action, with nothing
 * carried out while the step is built. Input steps hold a function that takes a window id and
 * returns a batch of SDL events, so the events are made when that function is called. Steps aimed
 * at a node hold the node and a gesture instead, and gesture_events turns these into the same kind
 * of batch once a point is known. Waits pair a predicate over the model or the shown screen with a
 * bound in ticks.
 */
#include <SDL.h>

#include <filesystem>
#include <system_error>
#include <utility>

#include "guion.hpp"

namespace korin_guion {

Step prepare(std::string what, std::function<void(Model&)> change) {
  return {std::move(what), Prepare{std::move(change)}};
}
Step post(Msg message) {
  // The label reads the variant index, so it must be made before the message is moved into the
  // action.
  std::string what = "post " + std::string(korin_app_vistral::msg::variant_name(message.index()));
  return {std::move(what), Post{std::move(message)}};
}
Step wait_ticks(int ticks) {
  return {"wait " + std::to_string(ticks) + " ticks", WaitTicks{ticks}};
}
// The predicate sees a const Model but may still write to what it captures, which is how a script
// records values for its later steps.
Step wait_until(std::string what, int bound, std::function<bool(const Model&)> holds) {
  return {"wait until " + what + " within " + std::to_string(bound) + " ticks",
          WaitUntil{std::move(holds), bound}};
}
Step checkpoint() {
  return {"checkpoint", Checkpoint{}};
}
Step end() {
  return {"end", End{}};
}

namespace {

// Taking the window id as an argument lets a script be put together before the window's id is
// known.
Step push(std::string what, std::function<std::vector<SDL_Event>(Uint32)> events) {
  return {std::move(what), Push{std::move(events)}};
}

}  // namespace

// Coordinates are cut toward zero, as SDL's fields are integers: x 560.7 arrives as 560. The
// relative motion is passed in by the caller and not worked out from an earlier event.
SDL_Event motion_event(Uint32 window, float x, float y, float dx, float dy) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = window;
  e.motion.x = static_cast<Sint32>(x);
  e.motion.y = static_cast<Sint32>(y);
  e.motion.xrel = static_cast<Sint32>(dx);
  e.motion.yrel = static_cast<Sint32>(dy);
  return e;
}

SDL_Event button_event(Uint32 window, float x, float y, bool down, std::uint8_t which) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = window;
  e.button.button = which;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  // A fixed count of 1 makes every press a single click, however soon it follows another.
  e.button.clicks = 1;
  e.button.x = static_cast<Sint32>(x);
  e.button.y = static_cast<Sint32>(y);
  return e;
}

// An unknown key name gives SDLK_UNKNOWN and still produces an event. SDL maps a one-letter name
// such as "S" to the lower-case keycode, so the text, if any, has to be given separately.
std::vector<SDL_Event> key_events(Uint32 window, std::string_view name, bool down,
                                  const std::string& text, Uint16 mod) {
  std::vector<SDL_Event> out;
  const SDL_Keycode sym = SDL_GetKeyFromName(std::string(name).c_str());
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = window;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
  e.key.keysym.mod = mod;
  out.push_back(e);
  // Text follows a press and never a release, in the order SDL reports a typed character.
  // SDL_strlcpy cuts text too long for the event's fixed buffer and keeps it terminated.
  if (down && !text.empty()) {
    SDL_Event t{};
    t.type = SDL_TEXTINPUT;
    t.text.windowID = window;
    SDL_strlcpy(t.text.text, text.c_str(), sizeof(t.text.text));
    out.push_back(t);
  }
  return out;
}

// With name "M" and text "m" the batch is key down, text input, key up; with empty text it is the
// two key events.
Step key(std::string_view name, std::string text) {
  return push("key " + std::string(name), [n = std::string(name), text](Uint32 window) {
    std::vector<SDL_Event> out = key_events(window, n, true, text);
    for (const SDL_Event& e : key_events(window, n, false))
      out.push_back(e);
    return out;
  });
}

// Control is carried as a modifier on both the press and the release, with no events for the
// Control key itself. No text is sent, so the chord types nothing.
Step key_ctrl(std::string_view name) {
  return push("key Ctrl+" + std::string(name), [n = std::string(name)](Uint32 window) {
    std::vector<SDL_Event> out = key_events(window, n, true, {}, KMOD_LCTRL);
    for (const SDL_Event& e : key_events(window, n, false, {}, KMOD_LCTRL))
      out.push_back(e);
    return out;
  });
}

Step pointer_move(float x, float y) {
  return push("pointer to " + std::to_string(x) + "," + std::to_string(y),
              [=](Uint32 window) { return std::vector<SDL_Event>{motion_event(window, x, y)}; });
}

// The motion comes first so that the pointer is already at the point when the button changes. A
// press leaves the button held until a later step releases it.
Step button(float x, float y, bool down, std::uint8_t which) {
  return push(std::string(down ? "press" : "release") + " at " + std::to_string(x) + "," +
                  std::to_string(y),
              [=](Uint32 window) {
                return std::vector<SDL_Event>{motion_event(window, x, y),
                                              button_event(window, x, y, down, which)};
              });
}

Step click(float x, float y, std::uint8_t which) {
  return push("click at " + std::to_string(x) + "," + std::to_string(y), [=](Uint32 window) {
    return std::vector<SDL_Event>{motion_event(window, x, y),
                                  button_event(window, x, y, true, which),
                                  button_event(window, x, y, false, which)};
  });
}

// From x 100 to 140 in 4 moves, the pointer passes 110, 120, 130 and 140, each with a relative
// motion of 10, and the button is released at 140.
Step drag(float x0, float y0, float x1, float y1, int moves) {
  return push("drag", [=](Uint32 window) {
    std::vector<SDL_Event> out{motion_event(window, x0, y0),
                               button_event(window, x0, y0, true, SDL_BUTTON_LEFT)};
    // Below 1 the count becomes 1, which avoids a division by zero and keeps at least one motion
    // between press and release.
    const int n = moves < 1 ? 1 : moves;
    float px = x0, py = y0;
    for (int i = 1; i <= n; ++i) {
      const float x = x0 + (x1 - x0) * static_cast<float>(i) / static_cast<float>(n);
      const float y = y0 + (y1 - y0) * static_cast<float>(i) / static_cast<float>(n);
      out.push_back(motion_event(window, x, y, x - px, y - py));
      px = x;
      py = y;
    }
    out.push_back(button_event(window, x1, y1, false, SDL_BUTTON_LEFT));
    return out;
  });
}

Step wheel(float dy, float dx) {
  return push("wheel " + std::to_string(dy), [=](Uint32 window) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = window;
    e.wheel.preciseX = dx;
    e.wheel.preciseY = dy;
    // The whole-number fields drop the fraction: a dy of 0.5 gives y 0, while preciseY keeps 0.5.
    e.wheel.x = static_cast<Sint32>(dx);
    e.wheel.y = static_cast<Sint32>(dy);
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    return std::vector<SDL_Event>{e};
  });
}

Step drop_file(std::string path) {
  return push("drop " + path, [path](Uint32 window) {
    SDL_Event e{};
    e.type = SDL_DROPFILE;
    e.drop.windowID = window;
    // Copied inside the function so that each call hands over its own string, from the allocator
    // that SDL_free matches.
    e.drop.file = SDL_strdup(path.c_str());  // freed by the loop that takes it
    return std::vector<SDL_Event>{e};
  });
}

std::vector<SDL_Event> gesture_events(const AtNode& at, Uint32 window, float x, float y) {
  switch (at.gesture) {
    case AtNode::Gesture::Click:
      return {motion_event(window, x, y), button_event(window, x, y, true, SDL_BUTTON_LEFT),
              button_event(window, x, y, false, SDL_BUTTON_LEFT)};
    case AtNode::Gesture::SecondaryClick:
      return {motion_event(window, x, y), button_event(window, x, y, true, SDL_BUTTON_RIGHT),
              button_event(window, x, y, false, SDL_BUTTON_RIGHT)};
    case AtNode::Gesture::Press:
      return {motion_event(window, x, y), button_event(window, x, y, true, SDL_BUTTON_LEFT)};
    case AtNode::Gesture::Drag:
      break;
  }
  // A drag borrows the event function of the drag step, with the end point given relative to the
  // start. The step is kept in a local so that the function outlives the call.
  Step d = drag(x, y, x + at.dx, y + at.dy, at.moves);
  return std::get<Push>(d.action).events(window);
}

Step type_text(std::string text) {
  return push("type \"" + text + "\"", [text](Uint32 window) {
    std::vector<SDL_Event> out;
    std::size_t i = 0;
    while (i < text.size()) {
      // One UTF-8 sequence: its lead byte says how long it is.
      const auto lead = static_cast<unsigned char>(text[i]);
      // For example, "é" starts with 0xC3 and takes 2 bytes, and "→" starts with 0xE2 and takes 3.
      const std::size_t len = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      const std::string ch = text.substr(i, len);
      i += len;
      // ASCII letters and digits have their own key; other characters arrive as text alone, as
      // from a layout or an input method that composes them.
      const SDL_Keycode sym = len == 1 ? static_cast<SDL_Keycode>(lead >= 'A' && lead <= 'Z'
                                                                      ? lead - 'A' + 'a'
                                                                      : lead)
                                       : SDLK_UNKNOWN;
      // No Shift modifier is set for a capital: "A" sends the keycode of "a", and the text event
      // carries the case.
      SDL_Event down{};
      down.type = SDL_KEYDOWN;
      down.key.windowID = window;
      down.key.state = SDL_PRESSED;
      down.key.keysym.sym = sym;
      down.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
      SDL_Event input{};
      input.type = SDL_TEXTINPUT;
      input.text.windowID = window;
      SDL_strlcpy(input.text.text, ch.c_str(), sizeof(input.text.text));
      SDL_Event up = down;
      up.type = SDL_KEYUP;
      up.key.state = SDL_RELEASED;
      out.insert(out.end(), {down, input, up});
    }
    return out;
  });
}

Step click_node(Node node, std::optional<std::pair<float, float>> offset) {
  std::string what = "click " + node.what;
  return {std::move(what), AtNode{.node = std::move(node), .offset = offset}};
}
Step secondary_click_node(Node node, std::optional<std::pair<float, float>> offset) {
  std::string what = "secondary click " + node.what;
  return {std::move(what), AtNode{.node = std::move(node),
                                  .gesture = AtNode::Gesture::SecondaryClick,
                                  .offset = offset}};
}
// Leaves the left button down, so a later step has to release it.
Step press_node(Node node) {
  std::string what = "press " + node.what;
  return {std::move(what), AtNode{.node = std::move(node), .gesture = AtNode::Gesture::Press}};
}
Step drag_node(Node node, float dx, float dy) {
  std::string what = "drag " + node.what + " by " + std::to_string(dx) + "," + std::to_string(dy);
  return {std::move(what),
          AtNode{.node = std::move(node), .gesture = AtNode::Gesture::Drag, .dx = dx, .dy = dy}};
}
Step click_text(std::string shown) {
  return click_node(text(std::move(shown)));
}
Step press_text(std::string shown) {
  return press_node(text(std::move(shown)));
}
Step drag_text(std::string shown, float dx, float dy) {
  return drag_node(text(std::move(shown)), dx, dy);
}

Step wait_node(Node node, int bound) {
  std::string what = "wait for " + node.what + " within " + std::to_string(bound) + " ticks";
  // Looks the node up afresh on each call, so a node that appears later is still found.
  return {std::move(what), WaitShown{[node = std::move(node)](Shown& s, float w, float h) {
                                       return s.find(node, w, h).has_value();
                                     },
                                     bound}};
}
Step wait_no_overlay(int bound) {
  return {"wait for no overlay within " + std::to_string(bound) + " ticks",
          WaitShown{[](Shown& s, float, float) { return !s.overlay(); }, bound}};
}
Step report_box(Node node) {
  std::string what = "box of " + node.what;
  return {std::move(what), ReportBox{std::move(node)}};
}

Step close_request() {
  return push("close request", [](Uint32 window) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = window;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    return std::vector<SDL_Event>{e};
  });
}

// The predicate does the copying itself. The prefix is 9 bytes long, as the arrow takes 3, so
// "midi → a.mid" yields "a.mid". A failed copy sets the error code instead of throwing and returns
// false, so the wait goes on; a file already at the target is overwritten.
Step export_kept(std::string keep, int bound) {
  return wait_until("a MIDI export kept as " + keep, bound, [keep](const Model& m) {
    constexpr std::string_view kDone = "midi → ";
    if (!m.status.starts_with(kDone)) return false;
    std::error_code ec;
    std::filesystem::copy_file(m.status.substr(kDone.size()), keep,
                               std::filesystem::copy_options::overwrite_existing, ec);
    return !ec;
  });
}

// The lane's name alone is not enough: the wait also needs wav_import to be clear. The first track
// with that name decides.
Step wav_imported(std::string stem) {
  return wait_until("a lane named " + stem, 40, [stem](const Model& m) {
    for (const auto& t : m.editor.score.tracks)
      if (t.name == stem) return !m.wav_import;
    return false;
  });
}

}  // namespace korin_guion
