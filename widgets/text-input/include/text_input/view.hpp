// view: the single-line field as a view. An outer box whose fill shows as a frame (1 px, 2 px
// focused) around a clipping inner box that holds the text or the placeholder, scrolled to keep
// the caret in sight; when focused, the selection band and the caret are drawn on the over-layer.
// The owner decides which field is focused; its pointer input comes back as TextInputEvent
// through the owner's message constructor, or as one ready message on any press.
//
//   View<Msg>().children(views(text_input::text_input_view_full<Msg>(
//       s.campo, "Buscar…", true, palette,
//       [](TextInputEvent e) { return Msg{Msg::Campo, std::move(e)}; })));
//
// The node building is compiled once (`build_input_core`); the templates only type it.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <variant>

#include "text_input/text_input.hpp"
#include "vistral_compositor/view.hpp"

namespace text_input {

using vistral_compositor::Color;

// The field's colours and sizes; the defaults equal the "Dark" theme's.
struct TextInputPalette {
  Color bg{0x10 / 255.f, 0x14 / 255.f, 0x1C / 255.f, 1.f};            // inner box, unfocused
  Color bg_focus{0x14 / 255.f, 0x1A / 255.f, 0x26 / 255.f, 1.f};      // inner box, focused
  Color border{0x2E / 255.f, 0x36 / 255.f, 0x46 / 255.f, 1.f};        // frame, unfocused
  Color border_focus{0x6E / 255.f, 0x8C / 255.f, 0xDC / 255.f, 1.f};  // frame, focused
  Color text{0xD6 / 255.f, 0xDE / 255.f, 0xE8 / 255.f, 1.f};
  Color placeholder{0x5F / 255.f, 0x69 / 255.f, 0x7A / 255.f, 1.f};
  Color caret{0xD6 / 255.f, 0xDE / 255.f, 0xE8 / 255.f, 1.f};
  Color selection{0x3A / 255.f, 0x4E / 255.f, 0x80 / 255.f, 1.f};  // drawn at alpha 0.4
  double shadow_blur = 4.0;                                        // unfocused; × 1.5 focused
  std::uint8_t shadow_alpha = 44;                                  // of 255; + 16 focused
  double shadow_offset_y = 1.5;
  float radius = 8.f;  // outer box
  float height = 34.f;
  bool show_caret = true;
  bool elevated = true;  // drop shadow and sheen
};

// What a press on the field reports: one ready message, or every pointer event through the
// owner's constructor.
struct TextInputHandler {
  struct Message {
    vistral_compositor::MsgBox message;
  };
  struct Callback {
    vistral_compositor::MsgMaker<TextInputEvent> make;
  };
  std::variant<Message, Callback> form;

  template <class Msg>
  static TextInputHandler message(Msg m) {
    return {Message{vistral_compositor::MsgBox::of(std::move(m))}};
  }
  // f: TextInputEvent → Msg (or std::optional<Msg>).
  template <class Msg, class F>
  static TextInputHandler callback(F f) {
    return {Callback{vistral_compositor::msg_maker<Msg, TextInputEvent>(std::move(f))}};
  }
};

// The untyped field. Reads the state and keeps its box-width and drawn-scroll cells: the caret
// painter writes the inner box's width, and building writes the scroll it draws with, which
// `col_at_x` adds to the clicks that follow.
vistral_compositor::ViewCore build_input_core(const TextInputState& state,
                                              std::string_view placeholder, bool focused,
                                              const TextInputPalette& palette,
                                              TextInputHandler handler);

template <class Msg>
vistral_compositor::View<Msg> build_input(const TextInputState& state, std::string_view placeholder,
                                          bool focused, const TextInputPalette& palette,
                                          TextInputHandler handler) {
  return vistral_compositor::View<Msg>(
      build_input_core(state, placeholder, focused, palette, std::move(handler)));
}

template <class Msg, class F>
vistral_compositor::View<Msg> text_input_view_full(const TextInputState& state,
                                                   std::string_view placeholder, bool focused,
                                                   const TextInputPalette& palette, F make) {
  return build_input<Msg>(state, placeholder, focused, palette,
                          TextInputHandler::callback<Msg>(std::move(make)));
}

}  // namespace text_input
