// The arithmetic behind scrollable panes, in logical pixels; every function is pure and the
// caller keeps the offset in its own state. Offsets grow downwards from 0 at the top.
//
//   // A list 400 px high over 1,000 px of rows, 40 px a wheel step:
//   View<Msg>().on_scroll_consume(scroll::consume_vertical(
//       state.offset, 1000.f, 400.f, 40.f, [](float offset) { return Msg{Scrolled{offset}}; }))
#pragma once

#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace scroll {

// The offset kept within 0..max(content − viewport, 0).
float clamp_offset(float offset, float content, float viewport);

// Where one wheel movement takes a pane, and what of it the pane could not use.
struct ScrollStep {
  float offset = 0.f;
  float rest = 0.f;  // in wheel steps, with the delta's sign and at most the delta; 0: all used
};

// `delta` wheel steps of `px_per_step` pixels from `offset`, clamped as clamp_offset does. A
// pane without room to move, or with no pixels a step, hands the whole delta on.
ScrollStep scroll_step(float offset, float delta, float px_per_step, float content, float viewport);

namespace detail {
template <class T>
struct AsOptional {
  using type = std::optional<T>;
};
template <class T>
struct AsOptional<std::optional<T>> {
  using type = std::optional<T>;
};
}  // namespace detail

// The consuming scroll handler of a pane scrolled along y (`View::on_scroll_consume`): it yields
// `on_offset(new offset)` (a message, or an optional one) when the offset moves, and hands the
// scroll areas around the pane all of dx and the part of dy it could not use.
template <class F>
auto consume_vertical(float offset, float content, float viewport, float px_per_step, F on_offset) {
  using Message = typename detail::AsOptional<std::invoke_result_t<const F&, float>>::type;
  return [=, on_offset = std::move(on_offset)](float dx, float dy) {
    const ScrollStep s = scroll_step(offset, dy, px_per_step, content, viewport);
    Message m = s.offset != offset ? Message(on_offset(s.offset)) : Message();
    return std::tuple(std::move(m), dx, s.rest);
  };
}

}  // namespace scroll
