#include "korin_app_vistral/screens.hpp"

namespace korin_app_vistral::roll {

namespace {
namespace lay = plat::layout;
namespace vc = vistral_compositor;
using msg::Msg;
}  // namespace

MsgView canvas_holder(const vistral_theme::Theme& theme, paint::RollSnapshot snapshot) {
  // Every press and drag becomes a message; the update decides what it means.
  MsgView canvas = MsgView()
                       .size({lay::pct(100.f), lay::pct(100.f)})
                       .flex_grow(1.f)
                       .fill(theme.bg_app)
                       .on_click_at([](float x, float y, float w, float h) {
                         return Msg(Msg::RollPress{x, y, w, h});
                       })
                       .draggable_at([](vc::DragPhase phase, float dx, float dy, float x, float y) {
                         return Msg(Msg::RollDrag{dx, dy, x, y, phase});
                       })
                       .on_right_click_at([](float x, float y, float w, float h) {
                         return Msg(Msg::RollContextPress{x, y, w, h});
                       })
                       .paint_with([snapshot = std::move(snapshot)](
                                       plat::vector::Scene& scene,
                                       vistral_text::TypesetterProsa& text, vc::PaintRect rect) {
                         paint::paint_piano_roll(scene, text, rect, snapshot);
                       });
  // Takes the width the inline sidebars leave.
  return MsgView()
      .size({lay::pct(0.f), lay::pct(100.f)})
      .min_size({lay::px(0.f), lay::px(0.f)})
      .flex_grow(1.f)
      .flex_direction(lay::FlexDirection::Row)
      .child(std::move(canvas));
}

MsgView area(const appmodel::Model&, const vistral_theme::Theme& theme,
             paint::RollSnapshot snapshot) {
  vistral_compositor::Views<Msg> row;
  row.push_back(canvas_holder(theme, std::move(snapshot)));
  // The column's height left below the toolbar, from a zero basis.
  return MsgView()
      .size({lay::pct(100.f), lay::pct(0.f)})
      .min_size({lay::px(0.f), lay::px(0.f)})
      .flex_grow(1.f)
      .flex_direction(lay::FlexDirection::Row)
      .children(std::move(row));
}

}  // namespace korin_app_vistral::roll
