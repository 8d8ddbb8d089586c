// badge: two small status marks for a tooth, a tab or a row. A dot badge is an 8 × 8 circle in the
// tone's colour with a specular dot; a count badge is a pill showing the count, or "99+" from
// 100 on, while its accessible label keeps the full number.
//
//   View<Msg>().flex_direction(FlexDirection::Row)
//       .child(badge::dot_badge_view<Msg>(BadgeTone::Danger))
//       .child(badge::count_badge_view<Msg>(150, BadgeTone::Info));   // shows "99+", says 150
//
// Neither keeps state nor sends messages; the node building is compiled once (`*_core`).
#pragma once

#include <cstdint>

#include "vistral_compositor/view.hpp"

namespace badge {

using vistral_compositor::Color;

// The badge's colour; only these five values are ever passed.
enum class BadgeTone : std::uint8_t { Info = 0, Success = 1, Warning = 2, Danger = 3, Neutral = 4 };

// The tone's opaque colour.
Color tone_color(BadgeTone tone);

// What a count badge shows: the decimal count below 100, else "99+".
std::string count_badge_text(std::uint32_t count);
// The count badge's width: max(16, 6.5 × characters shown + 10) px.
float count_badge_width(std::uint32_t count);

vistral_compositor::ViewCore dot_badge_core(BadgeTone tone);
vistral_compositor::ViewCore count_badge_core(std::uint32_t count, BadgeTone tone);

template <class Msg>
vistral_compositor::View<Msg> dot_badge_view(BadgeTone tone) {
  return vistral_compositor::View<Msg>(dot_badge_core(tone));
}

template <class Msg>
vistral_compositor::View<Msg> count_badge_view(std::uint32_t count, BadgeTone tone) {
  return vistral_compositor::View<Msg>(count_badge_core(count, tone));
}

}  // namespace badge
