// icon_view: an icon as a node of a view tree. The node has no size of its own: it is placed
// absolutely at its parent's top-left, 100 % wide and 100 % high, so it fills whatever box its
// parent has (a size-less leaf in a flex row would be laid out 0 wide and vanish). Give it a
// parent of the size the icon should have.
//
//   View<Msg>().size({px(18), px(18)}).flex_shrink(0).child(icon_view<Msg>(Icon::search, fg, 1.9f))
#pragma once

#include "vistral_compositor/view.hpp"
#include "vistral_icons/icon.hpp"

namespace vistral_icons {

// The untyped node, built once here: the layout above and a painter holding copies of the icon,
// the colour and the stroke width, which calls paint_icon with the node's rectangle and ignores
// the text engine.
vistral_compositor::ViewCore icon_view_core(Icon icon, const Color& color, float stroke_width);

template <class Msg>
vistral_compositor::View<Msg> icon_view(Icon icon, const Color& color, float stroke_width) {
  return vistral_compositor::View<Msg>(icon_view_core(icon, color, stroke_width));
}

}  // namespace vistral_icons
