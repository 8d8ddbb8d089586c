// panel: the look of a panel: a subtle vertical gradient around a base colour and a 1 px highlight
// along the top edge, stopping short of the rounded corners.
//
//   View<Msg>().radius(12.0).paint_with(panel::panel_signature_painter(
//       {.bg = card, .line = white, .radius = 12.0, .line_strength = 0.35f, .spread = 0.05f}))
#pragma once

#include "plat/vector/scene.hpp"
#include "vistral_compositor/view.hpp"

namespace panel {

using vistral_compositor::Color;

struct PanelStyle {
  Color bg;                   // the gradient's middle
  Color line;                 // the top line
  double radius = 0.0;
  float line_strength = 0.f;  // on the line's alpha; 0 draws no line
  float spread = 0.f;         // brightness from the middle to either end

  // bg ± spread on r, g and b, each clamped to 0..1, alpha kept.
  Color bg_top() const;
  Color bg_bot() const;
};

// Paints the style over the node's rectangle; nothing for an empty one.
struct PanelPainter {
  PanelStyle style;
  void operator()(plat::vector::Scene& scene, vistral_text::TypesetterProsa&,
                  vistral_compositor::PaintRect r) const;
};

PanelPainter panel_signature_painter(const PanelStyle& style);

}  // namespace panel
