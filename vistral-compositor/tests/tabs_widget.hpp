// A widget written the way the toolkit's widgets are: its body is compiled once, in
// tabs_widget.cpp, and knows nothing of the application's message type; a thin template hands it
// the application's callable as a message constructor.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "vistral_compositor/view.hpp"

namespace tabs_widget {

inline constexpr vistral_compositor::Color kSelected{0.2f, 0.4f, 0.9f, 1.f};

// A row of tabs 60 px wide, one per label, the selected one filled. A click on a tab, or on the
// row at a tab's place, asks for that tab; a wheel step over the row asks for the next or the
// previous one.
vistral_compositor::ViewCore tabs_core(const std::vector<std::string>& labels, std::size_t selected,
                                       vistral_compositor::MsgMaker<std::size_t> on_select);

template <class Msg, class F>
vistral_compositor::View<Msg> tabs(const std::vector<std::string>& labels, std::size_t selected,
                                   F on_select) {
  return vistral_compositor::View<Msg>(tabs_core(
      labels, selected, vistral_compositor::msg_maker<Msg, std::size_t>(std::move(on_select))));
}

}  // namespace tabs_widget
