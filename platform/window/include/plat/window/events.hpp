// What the event loop tells its handler about a window: keys, pointer, wheel, touch, gestures,
// focus, size, close requests and redraws. Positions are physical pixels; both back ends give
// the same records.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "plat/window/window.hpp"

namespace plat::window {

// A window's id as the loop reports it: `Window::id()` of the window it made.
using WindowId = std::uint64_t;

enum class ElementState : std::uint8_t { Pressed, Released };

// ---- keys -------------------------------------------------------------------------------------

// The named keys the loop reports. Super is the GUI (Windows, Command) key itself; Meta exists
// for completeness and SDL never produces it.
// clang-format off
enum class KeyName : std::uint8_t {
  Enter, Escape, Backspace, Tab, Space, Delete, Insert, Home, End, PageUp, PageDown,
  ArrowUp, ArrowDown, ArrowLeft, ArrowRight,
  Shift, Control, Alt, AltGraph, Meta, Super, CapsLock, NumLock, ScrollLock,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  F13, F14, F15, F16, F17, F18, F19, F20, F21, F22, F23, F24,
  PrintScreen, Pause, ContextMenu,
  MediaPlayPause, MediaStop, MediaTrackNext, MediaTrackPrevious,
  AudioVolumeUp, AudioVolumeDown, AudioVolumeMute,
  BrowserBack, BrowserForward, BrowserRefresh, BrowserHome, BrowserSearch,
};
// clang-format on

struct NamedKey {
  KeyName name{};
  bool operator==(const NamedKey&) const = default;
};
// A key that stands for text ("a", "A", "ñ", "7").
struct CharacterKey {
  std::string text;
  bool operator==(const CharacterKey&) const = default;
};
// A key the loop cannot name, known by its physical code (the SDL scancode).
struct UnidentifiedKey {
  std::uint32_t native = 0;
  bool operator==(const UnidentifiedKey&) const = default;
};
// A dead (composing) key, with the character it would add when known.
struct DeadKey {
  std::optional<char32_t> ch;
  bool operator==(const DeadKey&) const = default;
};
using LogicalKey = std::variant<NamedKey, CharacterKey, UnidentifiedKey, DeadKey>;

// One key press or release. A press followed by its text input arrives as one event whose
// logical key comes from the text (named keys keep their name); a release carries the logical
// key of its press, so Shift+A goes down and up as "A" even when Shift is let go first.
struct KeyInput {
  LogicalKey logical;
  std::optional<std::string> text;  // what the press types; releases type nothing
  ElementState state = ElementState::Pressed;
  bool repeat = false;         // the system's own auto-repeat
  std::uint32_t physical = 0;  // the physical key (SDL scancode)
  bool operator==(const KeyInput&) const = default;
};

// The modifier flags; `super` is the GUI key, which the toolkit calls meta.
struct ModifierState {
  bool shift = false;
  bool control = false;
  bool alt = false;
  bool super = false;
  bool operator==(const ModifierState&) const = default;
};

// ---- pointer, wheel, touch, gestures ----------------------------------------------------------

enum class MouseButton : std::uint8_t { Left, Right, Middle, Back, Forward, Other };

enum class TouchPhase : std::uint8_t { Started, Moved, Ended, Cancelled };

// Wheel movement in lines (a mouse wheel's notches): x > 0 scrolls right, y > 0 scrolls up
// (away from the user).
struct LineDelta {
  float x = 0;
  float y = 0;
  bool operator==(const LineDelta&) const = default;
};
// Wheel movement in pixels (a touchpad); only the scripted back end produces it.
struct PixelDelta {
  double x = 0;
  double y = 0;
  bool operator==(const PixelDelta&) const = default;
};
using ScrollDelta = std::variant<LineDelta, PixelDelta>;

// ---- window events ----------------------------------------------------------------------------

struct Resized {
  Size pixel_size;  // the new drawable size
  bool operator==(const Resized&) const = default;
};
struct CloseRequested {
  bool operator==(const CloseRequested&) const = default;
};
struct DroppedFile {
  std::string path;
  bool operator==(const DroppedFile&) const = default;
};
struct Focused {
  bool focused = false;
  bool operator==(const Focused&) const = default;
};
struct KeyboardInput {
  KeyInput key;
  bool operator==(const KeyboardInput&) const = default;
};
// Sent before the event that first shows the new state (a key press of Shift arrives after the
// change that sets shift).
struct ModifiersChanged {
  ModifierState modifiers;
  bool operator==(const ModifiersChanged&) const = default;
};
struct PointerMoved {
  double x = 0;
  double y = 0;
  bool operator==(const PointerMoved&) const = default;
};
struct PointerEntered {
  bool operator==(const PointerEntered&) const = default;
};
struct PointerLeft {
  bool operator==(const PointerLeft&) const = default;
};
struct MouseWheel {
  ScrollDelta delta;
  TouchPhase phase = TouchPhase::Moved;
  bool operator==(const MouseWheel&) const = default;
};
struct MouseInput {
  ElementState state = ElementState::Pressed;
  MouseButton button = MouseButton::Left;
  bool operator==(const MouseInput&) const = default;
};
// A finger on a touch screen, in the window's physical pixels. The mouse events SDL would make
// up from touches are never reported.
struct Touch {
  std::uint64_t id = 0;
  TouchPhase phase = TouchPhase::Started;
  double x = 0;
  double y = 0;
  bool operator==(const Touch&) const = default;
};
// Scripted back end only. `delta` is the change of scale since the last event (0.1 = 10 %).
struct PinchGesture {
  double delta = 0;
  TouchPhase phase = TouchPhase::Moved;
  bool operator==(const PinchGesture&) const = default;
};
// Scripted back end only; degrees, counter-clockwise.
struct RotationGesture {
  float delta = 0;
  TouchPhase phase = TouchPhase::Moved;
  bool operator==(const RotationGesture&) const = default;
};
// Scripted back end only: SDL 2 reports a new display scale as a resize.
struct ScaleFactorChanged {
  double scale_factor = 1;
  bool operator==(const ScaleFactorChanged&) const = default;
};
// Minimised or hidden (true), or visible again (false).
struct Occluded {
  bool occluded = false;
  bool operator==(const Occluded&) const = default;
};
// Served once per turn for every window with a pending request, however many were made.
struct RedrawRequested {
  // The window showed nothing of its last frame (shown, restored, exposed): this frame must
  // reach the screen even when it would look like the last one.
  bool exposed = false;
  bool operator==(const RedrawRequested&) const = default;
};

using WindowEvent =
    std::variant<Resized, CloseRequested, DroppedFile, Focused, KeyboardInput, ModifiersChanged,
                 PointerMoved, PointerEntered, PointerLeft, MouseWheel, MouseInput, Touch,
                 PinchGesture, RotationGesture, ScaleFactorChanged, Occluded, RedrawRequested>;

// ---- pointer icons ----------------------------------------------------------------------------

// Pointer icons by their CSS cursor keyword.
// clang-format off
enum class CursorIcon : std::uint8_t {
  Default, Pointer, Text, Crosshair, Move, Grab, Grabbing, NotAllowed, Copy, NoDrop, Wait,
  Progress, Help, ColResize, RowResize, EwResize, NsResize, NeswResize, NwseResize, ZoomIn,
  ZoomOut,
};
// clang-format on
inline constexpr int kCursorIconCount = 21;

// "default", "pointer", "text", … "zoom-out".
std::string_view css_keyword(CursorIcon icon);

// ---- debug forms ------------------------------------------------------------------------------

// "Pressed" / "Released".
std::string_view debug_text(ElementState state);
// `Named(ArrowLeft)`, `Character("a")`, `Unidentified(38)`, `Dead(None)`, `Dead(Some('^'))`.
std::string debug_text(const LogicalKey& key);
// `Some("a")` with quotes, backslashes and control characters escaped; `None`.
std::string debug_optional_text(const std::optional<std::string>& text);
std::string_view key_name_text(KeyName name);

}  // namespace plat::window
