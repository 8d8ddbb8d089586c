/*
 * Builds one child view per label, each with its message made in advance, and a row whose own
 * handlers work out a tab index only when a click or wheel step arrives.
 */
#include "tabs_widget.hpp"

#include <algorithm>

namespace tabs_widget {

using namespace vistral_compositor;

ViewCore tabs_core(const std::vector<std::string>& labels, std::size_t selected,
                   MsgMaker<std::size_t> on_select) {
  constexpr float kWidth = 60.f;
  const std::size_t count = labels.size();
  std::vector<ViewCore> row;
  row.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
    row.push_back(ViewCore()
                      .size({px(kWidth), px(24)})
                      .text(labels[i], 12.f, {1, 1, 1, 1})
                      .when(i == selected,
                            [](ViewCore&& v) -> ViewCore&& { return std::move(v).fill(kSelected); })
                      .on_click(on_select(i)));
  return ViewCore()
      .flex_direction(plat::layout::FlexDirection::Row)
      .children(std::move(row))
      .on_click_at([on_select, count](float x, float, float, float) -> MsgBox {
        // Clamped first because converting a float of -1 or less to an unsigned type is undefined.
        // For x = 130, 130 / 60 truncates to tab 2.
        const auto i = static_cast<std::size_t>(std::max(x, 0.f) / kWidth);
        return i < count ? on_select(i) : MsgBox{};
      })
      .on_scroll([on_select, selected, count](float, float dy) -> MsgBox {
        if (dy > 0 && selected + 1 < count) return on_select(selected + 1);
        if (dy < 0 && selected > 0) return on_select(selected - 1);
        return {};
      });
}

}  // namespace tabs_widget
