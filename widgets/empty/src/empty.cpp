/*
 * Assembles the block as a single node tree, with the title serving both as the visible heading
 * and as the column's accessible label.
 */
#include "empty/empty.hpp"

#include <string>

#include "vistral_icons/icon_view.hpp"

namespace empty {

namespace vc = vistral_compositor;
using vc::pct;
using vc::px;

vc::ViewCore empty_core(Icon icon, std::string_view title, std::optional<std::string_view> subtitle,
                        const EmptyPalette& palette) {
  // The children refuse to shrink, so a short parent does not squash them. With 14 px gaps the
  // content is 72 + 14 + 28 = 114 px high, or 168 with a subtitle.
  vc::ViewCore column =
      vc::ViewCore()
          .size({pct(100.f), pct(100.f)})
          .flex_direction(plat::layout::FlexDirection::Column)
          .align_items(plat::layout::AlignItems::Center)
          .justify_content(plat::layout::AlignContent::Center)
          .gap({.width = px(0.f), .height = px(14.f)})
          .flex_shrink(1.f)
          .role(vc::SemanticRole::Status)
          .aria_label(std::string(title))
          .child(vc::ViewCore()
                     .size({px(72.f), px(72.f)})
                     .flex_shrink(0.f)
                     .child(vistral_icons::icon_view_core(icon, palette.icon, 1.4f)))
          .child(vc::ViewCore()
                     .size({pct(100.f), px(28.f)})
                     .flex_shrink(0.f)
                     .text(std::string(title), 15.5f, palette.title)
                     .weight(400.f)
                     .line_height(1.2f)
                     .role(vc::SemanticRole::Heading));
  // No subtitle means no node, so no gap is left under the title. A subtitle that is present but
  // empty still takes its 40 px.
  if (subtitle)
    column = std::move(column).child(vc::ViewCore()
                                          .size({px(360.f), px(40.f)})
                                          .flex_shrink(0.f)
                                          .text(std::string(*subtitle), 12.f, palette.subtitle)
                                          .weight(400.f)
                                          .line_height(1.2f));
  return column;
}

}  // namespace empty
