// The sidebar's drawer and its small parts: the palette every sidebar view reads, the drawer's
// content (`drawer_inner`: header with title or search field, search and options buttons, a
// separator, the body), the layout-options card of two-way groups, the rail's chips and the two
// painters (sheen, pulse halo). Every node is built untyped, once; handlers yield the messages
// the caller put in (its sidebar's message constructor, unified.hpp).
//
//   const RagSidebarPalette pal = RagSidebarPalette::from_theme(vistral_theme::Theme::default_());
//   ViewCore card = multiswitch_card({RagSwitchGroup("Rail", {"Adentro", "Afuera"}, 1, pick)},
//   pal); ViewCore chip = rag_encia_view("＋", "Nuevo proyecto", MsgBox::of(Msg::New), pal);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dock_rail/dock_rail.hpp"
#include "plat/vector/scene.hpp"
#include "segmented/segmented.hpp"
#include "text_input/text_input.hpp"
#include "text_input/view.hpp"
#include "vistral_compositor/view.hpp"
#include "vistral_theme/theme.hpp"

namespace rag_sidebar {

namespace vc = vistral_compositor;
using vc::Color;
using vc::MsgBox;
using vc::MsgMaker;
using vc::ViewCore;

struct RagSidebarPalette {
  dock_rail::DockRailPalette dock;     // the rail's entries
  text_input::TextInputPalette input;  // the search field
  Color panel_bg;                      // drawer
  Color header_bg;                     // drawer header, gum strip, card
  Color input_bg;
  Color input_bg_focus;
  Color button_bg;                       // header buttons at rest
  Color button_hover;                    // hover fill of buttons and chips
  Color button_active;                   // header buttons while their function is on
  Color text;                            // drawer title
  Color muted;                           // idle icons, titles
  Color line;                            // separators, borders, collapsed strip
  Color accent;                          // active icons, divider and strip hover
  segmented::SegmentedPalette segments;  // the card's controls

  static RagSidebarPalette from_theme(const vistral_theme::Theme& theme);
};

// One titled two-way (or n-way) group of the layout-options card.
struct RagSwitchGroup {
  std::string title;
  std::vector<std::string> options;   // in display order
  MsgMaker<std::uint64_t> on_select;  // option index → message
  std::uint64_t selected = 0;

  RagSwitchGroup(std::string_view title, const std::vector<std::string_view>& options,
                 std::uint64_t selected, MsgMaker<std::uint64_t> on_select);
};

// What the drawer shows; `rag_sidebar_view` fills it from the state and the open tooth.
struct PanelSpec {
  ViewCore body;
  std::optional<ViewCore> header_extra;  // shown while no search field is
  std::string title;
  std::string query;
  std::vector<RagSwitchGroup> groups;  // the card inside the drawer, while options are open
  MsgBox close_search;
  MsgBox options;
  const text_input::TextInputState* search = nullptr;  // must outlive the build
  MsgMaker<text_input::TextInputEvent> on_search_event;
  MsgMaker<bool> on_search_open;
  double pulse_time = 0.0;
  bool compact_head = false;  // 28 px header instead of 40
  bool search_open = false;
  bool attention = false;
  bool options_open = false;
  std::uint8_t side = 0;
};

struct DrawerSize {
  float width = 0.f;
  float height = 0.f;
};

// The drawer's content; with a size the root is that size and the body fills what the header
// leaves.
ViewCore drawer_inner(PanelSpec spec, std::optional<DrawerSize> size,
                      const RagSidebarPalette& palette);

// The side of a square header button for a header row of height h: min(26, max(20, h − 5)).
float boton_lado(float h);

// The card "Disposición": a heading and one row per group, each a title and a segmented control
// (whose building asks `on_select` for every option's message).
ViewCore multiswitch_card(std::vector<RagSwitchGroup> groups, const RagSidebarPalette& palette);

// Chips under the rail or a tooth: 30 × 18 in the muted colour, and the wider 40 × 20 group chip
// in the rail's accent.
ViewCore rag_encia_view(std::string_view text, std::string_view label, MsgBox message,
                        const RagSidebarPalette& palette);
ViewCore rag_encia_grupo_view(std::string_view text, std::string_view label, MsgBox message,
                              const RagSidebarPalette& palette);

// A rounded gloss over the rect: white at top_alpha/255, clear at mid-height, black at
// bottom_alpha/255 at the bottom.
void paint_sheen(plat::vector::Scene& scene, vc::PaintRect rect, double radius,
                 std::uint8_t top_alpha, std::uint8_t bottom_alpha);
// A disc centred in the rect, breathing at 0.5 Hz with time t (seconds): radius
// 0.5 × k × min(w, h), alpha 90 × k / 255, k = 0.55 + 0.2 sin(π t).
void paint_pulse_halo(plat::vector::Scene& scene, vc::PaintRect rect, double t, Color color);

}  // namespace rag_sidebar
