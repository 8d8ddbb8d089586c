// empty: the block a screen shows where it has nothing to list: a large icon, a title and an
// optional subtitle, centred in a column that fills its parent. It has no action button; the
// caller places one beside it when it needs one.
//
//   empty::empty_view<Msg>(Icon::music, "Sin pistas", "Añade una pista para empezar", palette)
//
// The node building is compiled once (`empty_core`).
#pragma once

#include <optional>
#include <string_view>

#include "vistral_compositor/view.hpp"
#include "vistral_icons/icon.hpp"

namespace empty {

using vistral_compositor::Color;
using vistral_icons::Icon;

struct EmptyPalette {
  Color icon;      // the icon's stroke
  Color title;     // the title's text
  Color subtitle;  // the subtitle's text
};

vistral_compositor::ViewCore empty_core(Icon icon, std::string_view title,
                                        std::optional<std::string_view> subtitle,
                                        const EmptyPalette& palette);

template <class Msg>
vistral_compositor::View<Msg> empty_view(Icon icon, std::string_view title,
                                         std::optional<std::string_view> subtitle,
                                         const EmptyPalette& palette) {
  return vistral_compositor::View<Msg>(empty_core(icon, title, subtitle, palette));
}

}  // namespace empty
