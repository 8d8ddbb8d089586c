// The whole sidebar as a view: the rail of teeth on its gum strip, and, while a tooth is open,
// the drawer beside it with a resize divider; 5 px of collapsed strip while it hides. Also the
// rail itself (`build_rail`) and the layout-options card of a sidebar's state
// (`rag_multiselect_view`). Rebuilt from the state on every redraw; every handler yields the
// sidebar's message constructor's answer for a RagSidebarMsg, or a message a tooth carries.
//
//   RagSidebarView v{.body = panel_of(open),
//                    .teeth = {RagTooth(1, "Uno", letter_icon('U'))},
//                    .on_msg = MsgMaker<RagSidebarMsg>([](RagSidebarMsg m) {
//                      return MsgBox::of(Msg::left(std::move(m)));
//                    }),
//                    .rail_width = 46.f};
//   View<Msg> left = rag_sidebar_view<Msg>(model.left, std::move(v), 0, palette);
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rag_sidebar/drawer.hpp"
#include "rag_sidebar/state.hpp"

namespace rag_sidebar {

// A tooth's or sub-tooth's icon at a size and colour.
using IconPainter = vc::SharedFn<ViewCore(float size, Color color)>;

struct RagChip {
  std::string text;
  std::string label;  // accessible label and tooltip
  MsgBox message;
};

struct RagSubTooth {
  std::string label;  // accessible label and tooltip
  MsgBox message;
  std::optional<MsgBox> context;  // right and middle click
  IconPainter icon;
  bool active = false;
};

struct RagTooth {
  std::uint64_t id = 0;
  std::string label;  // accessible label; the drawer's title
  IconPainter icon;
  std::vector<RagSubTooth> sub_teeth;
  std::optional<std::uint64_t> payload;  // drag payload; none: the id
  std::optional<RagChip> chip;
  std::optional<RagChip> group_chip;
  std::optional<MsgBox> context;                        // right and middle click
  std::optional<std::pair<MsgBox, MsgBox>> hover_msgs;  // pointer enter, leave
  std::optional<MsgBox> drop_hover;
  std::optional<std::pair<float, Color>> bar;  // progress in the edge strip
  std::optional<dock_rail::DockBadge> badge;
  vc::SharedFn<MsgBox(float x, float y)> context_at;    // empty: none
  vc::SharedFn<MsgBox(std::uint64_t payload)> on_drop;  // empty: none
  bool compact_head = false;                            // the drawer's 28 px header
  bool separator = false;  // a line before this tooth (never before the first)
  bool attention = false;
  std::optional<bool> active;  // none: derived from the state

  RagTooth() = default;
  RagTooth(std::uint64_t id, std::string label, IconPainter icon);
  RagTooth(std::uint64_t id, std::string_view label, IconPainter icon);
  RagTooth(std::uint64_t id, const char* label, IconPainter icon);
};

// The application's description of one sidebar for one frame.
struct RagSidebarView {
  ViewCore body;  // the open tooth's drawer content
  std::optional<ViewCore> header_extra;
  std::vector<RagTooth> teeth;
  std::optional<RagChip> bottom_chip;
  MsgMaker<RagSidebarMsg> on_msg;  // the sidebar's message constructor
  double pulse_time = 0.0;
  vc::SharedFn<MsgBox(std::uint64_t payload)> on_rail_drop;                      // empty: none
  vc::SharedFn<MsgBox(std::uint64_t payload, std::uint64_t target)> on_reorder;  // empty: none
  float rail_width = 46.f;
  bool attention = false;  // the drawer's options icon in the accent
};

struct RailSpec {
  float width = 46.f;
  std::uint8_t side = 0;  // 0: at the window's left edge; any other: right edge
};

// The dock rail of the teeth with their separators, sub-teeth and chips, and the bottom chip
// under it. Ids are looked up by linear search; the first tooth with an id wins.
ViewCore build_rail(const RagSidebarState& state, const std::vector<RagTooth>& teeth, RailSpec rail,
                    const RagSidebarPalette& palette, const MsgMaker<RagSidebarMsg>& on_msg,
                    const vc::SharedFn<MsgBox(std::uint64_t)>& on_rail_drop,
                    const vc::SharedFn<MsgBox(std::uint64_t, std::uint64_t)>& on_reorder,
                    const std::optional<RagChip>& bottom_chip);

// One sub-tooth, side × side px.
ViewCore rail_subteeth(const RagSubTooth& sub, float side, const RagSidebarPalette& palette);
// The gum strip around the rail (or the column of options button and rail).
ViewCore rail_franja(ViewCore rail, float width, const RagSidebarPalette& palette);
// The dotted layout-options button above a closed sidebar's rail.
ViewCore control_dotted_button(float width, bool options_open, const RagSidebarPalette& palette,
                               const MsgMaker<RagSidebarMsg>& on_msg);
// 2 px dots every 5 px from x + 6 along the middle, ending by x + w − 6.
void paint_dotted_line(plat::vector::Scene& scene, vc::PaintRect rect, Color color);

// side: 0 at the window's left edge, 1 at its right edge.
ViewCore rag_sidebar_view_core(const RagSidebarState& state, RagSidebarView view, std::uint8_t side,
                               const RagSidebarPalette& palette);

template <class Msg>
vc::View<Msg> rag_sidebar_view(const RagSidebarState& state, RagSidebarView view, std::uint8_t side,
                               const RagSidebarPalette& palette) {
  return vc::View<Msg>(rag_sidebar_view_core(state, std::move(view), side, palette));
}

// Which of the five layout groups the card shows, in the card's order.
struct LayoutGroups {
  bool rail = false;        // "Rail": "Adentro", "Afuera"
  bool space = false;       // "Espacio": "Flota", "Fijo"
  bool hide = false;        // "Ocultar": "Nunca", "Autoesconde"
  bool teeth = false;       // "Dientes": "Un paso", "Dos pasos"
  bool background = false;  // "Fondo": "Sólido", "Vidrio"
};

// The five groups' option-index → message callbacks (index 1 sends 1, any other 0).
std::array<MsgMaker<std::uint64_t>, 5> dispo_groups(const MsgMaker<RagSidebarMsg>& on_msg);

// The card of the chosen groups, each selecting its state byte.
ViewCore rag_multiselect_view_core(const RagSidebarState& state, LayoutGroups groups,
                                   const MsgMaker<RagSidebarMsg>& on_msg,
                                   const RagSidebarPalette& palette);

template <class Msg>
vc::View<Msg> rag_multiselect_view(const RagSidebarState& state, LayoutGroups groups,
                                   const MsgMaker<RagSidebarMsg>& on_msg,
                                   const RagSidebarPalette& palette) {
  return vc::View<Msg>(rag_multiselect_view_core(state, groups, on_msg, palette));
}

}  // namespace rag_sidebar
