// A generated screen of about 2,000 nodes, shaped like the application's: a sidebar of rows with
// icons and labels, and panels of labelled rows with buttons and an image each. Shared by the
// compositor's benchmarks.
#pragma once

#include <string>
#include <vector>

#include "vistral_compositor/view.hpp"

namespace bench_screen {

using namespace vistral_compositor;
namespace lay = plat::layout;

// Composes a deterministic screen from small view builders: `screen` puts a column of project rows
// beside a wrapping area of panels, and `panel` uses `button` for its rows. Each call builds the
// whole view anew, since mounting takes it over. Clickable parts carry a `Msg` value, so the views
// hold handlers as real ones would.
enum class Msg { Abrir, Cerrar, Fila };
using V = View<Msg>;

constexpr Color kInk{0.9f, 0.9f, 0.92f, 1.f};
constexpr Color kPanel{0.12f, 0.12f, 0.14f, 1.f};
constexpr Color kAccent{0.35f, 0.5f, 0.95f, 1.f};

inline V button(std::string label) {
  return V()
      .padding(px(4))
      .radius(4)
      .fill(kAccent)
      .hover_fill(kInk)
      .cursor(CursorKind::Pointer)
      .role(SemanticRole::Button)
      .on_click(Msg::Abrir)
      .child(V().text(std::move(label), 12, kInk));
}

inline V panel(int p) {
  Views<Msg> rows;
  // Ten entries: the title, eight rows and the image.
  rows.reserve(10);
  rows.push_back(V().text("Panel " + std::to_string(p), 14, kInk).ellipsis(1));
  for (int r = 0; r < 8; ++r) {
    // A row is five views: itself, two texts, the button and the button's label. With the title,
    // the image and its own box, a panel comes to 8 × 5 + 3 = 43.
    rows.push_back(V().flex_direction(lay::FlexDirection::Row)
                       .gap({px(6), px(0)})
                       .align_items(lay::AlignItems::Center)
                       .children(views(V().text("pista " + std::to_string(r), 12, kInk),
                                       V().text("−3 dB", 11, kInk).flex_grow(1),
                                       button(r % 2 ? "Solo" : "Mudo"))));
  }
  // Stands for the image: a box with a natural size and no content, wider than the 260 of the
  // panel.
  rows.push_back(V().intrinsic_size(320, 90));
  return V()
      .flex_direction(lay::FlexDirection::Column)
      .size({px(260), auto_length})
      .padding(px(8))
      .fill(kPanel)
      .radius(6)
      .children(std::move(rows));
}

// About 2,000 nodes at 1200 × 640.
inline V screen() {
  // The total, one node per view: 40 side rows of 3 and 44 panels of 43 make 2,012, and the
  // sidebar, the panel area and the root bring it to 2,015. Changing a count here shifts the
  // figures of every benchmark that uses the screen.
  Views<Msg> side;
  side.reserve(40);
  for (int i = 0; i < 40; ++i) {
    side.push_back(V().flex_direction(lay::FlexDirection::Row)
                       .on_click(Msg::Fila)
                       .children(views(V().size({px(16), px(16)}).intrinsic_size(16, 16),
                                       V().text("Proyecto " + std::to_string(i), 12, kInk))));
  }
  Views<Msg> panels;
  panels.reserve(44);
  for (int p = 0; p < 44; ++p)
    panels.push_back(panel(p));
  // The order of the two children matters: the repaint cache benchmark takes node 1 for the
  // sidebar and the node after its subtree for the panel area.
  return V()
      .flex_direction(lay::FlexDirection::Row)
      .size({pct(100), pct(100)})
      .children(views(V().flex_direction(lay::FlexDirection::Column)
                          .size({px(220), auto_length})
                          .clip()
                          .children(std::move(side)),
                      V().flex_grow(1)
                          .flex_wrap(lay::FlexWrap::Wrap)
                          .clip()
                          .gap({px(8), px(8)})
                          .children(std::move(panels))));
}

}  // namespace bench_screen
