#include "korin_app_vistral/main_view.hpp"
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
  // Takes the width the inline sidebars leave. It clips the canvas's painter, which draws rows
  // below the grid and notes right of it, to the canvas (a node clips only its descendants).
  return MsgView()
      .size({lay::pct(0.f), lay::pct(100.f)})
      .min_size({lay::px(0.f), lay::px(0.f)})
      .flex_grow(1.f)
      .flex_direction(lay::FlexDirection::Row)
      .clip()
      .child(std::move(canvas));
}

bool sidebar_inline(const rag_sidebar::RagSidebarState& sidebar) {
  return sidebar.space_mode != 0 && sidebar.hide_mode == 0;
}

MsgView area(const appmodel::Model& model, const vistral_theme::Theme& theme,
             paint::RollSnapshot snapshot) {
  const bool left_inline = sidebar_inline(model.sidebar_izq);
  const bool right_inline = sidebar_inline(model.sidebar_der);

  vistral_compositor::Views<Msg> row;
  if (left_inline) row.push_back(proyecto::left_sidebar(model, theme));
  row.push_back(canvas_holder(theme, std::move(snapshot)));
  if (right_inline) row.push_back(chrome::right_sidebar(model, theme));
  // Alone, the row takes the column's height left below the toolbar, from a zero basis; inside
  // the floating sidebars' wrapper (a row) a zero height would stay zero, so it fills it.
  const bool wrapped = !(left_inline && right_inline);
  MsgView content = MsgView()
                        .size({lay::pct(100.f), lay::pct(wrapped ? 100.f : 0.f)})
                        .min_size({lay::px(0.f), lay::px(0.f)})
                        .flex_grow(1.f)
                        .flex_direction(lay::FlexDirection::Row)
                        .children(std::move(row));
  if (!wrapped) return content;

  // The floating sidebars over the row, each with a backdrop while its drawer is open or it
  // auto-hides under the pointer; a click there only makes the drawer let go.
  const auto backdrop = [](Msg on_click) {
    const lay::LengthOrAuto edge = lay::px(0.f);
    return MsgView()
        .position(lay::Position::Absolute)
        .inset({.top = edge, .right = edge, .bottom = edge, .left = edge})
        .size({lay::pct(100.f), lay::pct(100.f)})
        .on_click(std::move(on_click));
  };
  const auto wants_backdrop = [](const rag_sidebar::RagSidebarState& s) {
    return s.open_tooth.has_value() || (s.hide_mode != 0 && s.hovering);
  };
  const rag_sidebar::RagSidebarMsg let_go = rag_sidebar::msg::Hover{false};
  vistral_compositor::Views<Msg> layers;
  layers.push_back(std::move(content));
  if (!left_inline) {
    if (wants_backdrop(model.sidebar_izq)) layers.push_back(backdrop(Msg::SidebarLeft{let_go}));
    layers.push_back(main_view::float_overlay(proyecto::left_sidebar(model, theme), true));
  }
  if (!right_inline) {
    if (wants_backdrop(model.sidebar_der)) layers.push_back(backdrop(Msg::SidebarRight{let_go}));
    layers.push_back(main_view::float_overlay(chrome::right_sidebar(model, theme), false));
  }
  return MsgView()
      .size({lay::pct(100.f), lay::pct(0.f)})
      .min_size({lay::px(0.f), lay::px(0.f)})
      .flex_grow(1.f)
      .flex_direction(lay::FlexDirection::Row)
      .position(lay::Position::Relative)
      .children(std::move(layers));
}

}  // namespace korin_app_vistral::roll
