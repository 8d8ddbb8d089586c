/*
 * Builds the view of a single-line field: an outer box that gives the border and takes the
 * pointer, a clipped inner box, and the text inside it. build_input_core works out one scroll
 * value, stores it in the state for mapping later clicks, and uses it both to shift the text and
 * to place the selection and caret, so they stay aligned. When a focused field is painted,
 * CaretPainter stores the inner width that scroll_x reads at the next build, so a change of width
 * reaches the scroll one build later.
 */
#include "text_input/view.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "plat/vector/brush.hpp"
#include "plat/vector/geometry.hpp"
#include "plat/vector/scene.hpp"

namespace text_input {

namespace {

namespace vc = vistral_compositor;
namespace pv = plat::vector;
using vc::pct;
using vc::px;

constexpr float kTextSize = 13.f;
constexpr float kPadX = 10.f;
constexpr float kBand = 16.f;  // height of the selection band and of the caret
constexpr float kCaretWidth = 1.5f;

// The weights add up to 1, so components in 0..1 give a result in 0..1. The components are used as
// they are, with no gamma step.
float luminance(const Color& c) {
  return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

// Takes two opposite corners, not a corner and a size.
void fill_rect(pv::Scene& scene, double x0, double y0, double x1, double y1, const Color& color) {
  scene.fill(pv::FillRule::NonZero, pv::Affine{}, color, std::nullopt,
             pv::rect_path(pv::Rect{x0, y0, x1, y1}));
}

// A light top fading out by the middle and a faint dark bottom, over the inner box.
struct Sheen {
  double radius = 0.0;
  float alpha = 0.f;
  void operator()(pv::Scene& scene, vistral_text::TypesetterProsa&, vc::PaintRect r) const {
    // The negated tests turn away NaN sizes as well as empty boxes.
    if (!(r.w > 0.f) || !(r.h > 0.f)) return;
    // A radius can't exceed half the shorter side: 15 for a box of 200 by 30.
    const double rad = std::min(std::abs(radius), double{std::min(r.w, r.h)} / 2.0);
    pv::Gradient g{.kind = pv::LinearGradient{{r.x, r.y}, {r.x, double{r.y} + double{r.h}}},
                   .extend = pv::Extend::Pad,
                   .stops = {{0.f, {1.f, 1.f, 1.f, alpha}},
                             {0.5f, {1.f, 1.f, 1.f, 0.f}},
                             {1.f, {0.f, 0.f, 0.f, 20.f / 255.f}}}};
    const auto box = pv::RoundedRect::make(
        pv::Rect{r.x, r.y, double{r.x} + double{r.w}, double{r.y} + double{r.h}}, rad);
    scene.fill(pv::FillRule::NonZero, pv::Affine{}, g, std::nullopt, box.to_path());
  }
};

// The selection band and the caret, measured with the painter's engine; writes the inner box's
// width for the next frame's scroll.
struct CaretPainter {
  CeldaF32 box_width;
  std::string shown;
  float scroll = 0.f;
  // The selection bounds and the caret are character columns in shown, with sel_end excluded.
  std::uint64_t sel_start = 0;
  std::uint64_t sel_end = 0;
  std::uint64_t caret = 0;
  Color selection;
  Color caret_color;
  bool show_caret = true;

  void operator()(pv::Scene& scene, vistral_text::TypesetterProsa& ts, vc::PaintRect r) const {
    // Stored before any drawing is decided, so the width is kept even when the box has no room for
    // text.
    box_width.set(r.w);
    const float left = r.x + kPadX;
    const float right = r.x + r.w - kPadX;
    // The x where column 0 would fall; it lies left of the text area once the text is scrolled.
    const float origin = left - scroll;
    const auto W = [&](std::uint64_t k) { return measure_prefix(ts, shown, k, Metricas{}); };
    // A box too narrow for its padding has no text area: no band, the caret at its left edge.
    const bool room = right >= left;
    if (room && sel_start != sel_end) {
      const float xs = std::clamp(origin + W(sel_start), left, right);
      const float xe = std::clamp(origin + W(sel_end), left, right);
      const float top = r.y + (r.h - kBand) / 2.f;
      // Clamping brings both ends of a selection that is scrolled out of sight to the same edge,
      // and then nothing is drawn.
      if (xe > xs)
        fill_rect(scene, xs, top, xe, top + kBand, {selection.r, selection.g, selection.b, 0.4f});
    }
    if (show_caret) {
      // Only the caret's left side is clamped, so at the right limit its 1.5 px reach into the
      // padding.
      const float xc = room ? std::clamp(origin + W(caret), left, right) : left;
      const float mid = r.y + r.h / 2.f;
      fill_rect(scene, xc, mid - kBand / 2.f, xc + kCaretWidth, mid + kBand / 2.f, caret_color);
    }
  }
};

// A Message handler answers plain clicks only. A Callback also gets positions, drags and right
// clicks, each wrapped in a TextInputEvent that the owner can pass to the state.
vc::ViewCore with_handlers(vc::ViewCore outer, TextInputHandler handler) {
  if (auto* m = std::get_if<TextInputHandler::Message>(&handler.form))
    return std::move(outer).on_click(std::move(m->message));
  // Copied out because the closures below outlive handler, which ends with this call.
  const vc::MsgMaker<TextInputEvent> make = std::get<TextInputHandler::Callback>(handler.form).make;
  using E = TextInputEvent;
  return std::move(outer)
      .on_click_at([make](float x, float y, float, float) {
        return make(E{E::Click{x, y}});
      })
      .draggable_at([make](vc::DragPhase phase, float dx, float dy, float x0, float y0) {
        // Every phase other than Move becomes a DragEnd, for which handle_at just clears dragging.
        return phase == vc::DragPhase::Move ? make(E{E::Drag{x0, y0, dx, dy}})
                                            : make(E{E::DragEnd{}});
      })
      .on_right_click_screen([make](float x, float y, float, float) {
        return make(E{E::ContextMenu{x, y}});
      });
}

}  // namespace

vc::ViewCore build_input_core(const TextInputState& state, std::string_view placeholder,
                              bool focused, const TextInputPalette& palette,
                              TextInputHandler handler) {
  const bool empty = state.is_empty();
  std::string shown = empty ? std::string(placeholder) : state.display_text();
  const Color& ink = empty ? palette.placeholder : palette.text;
  // Without focus the text shows from its start, wherever the caret is.
  const float scroll = focused ? state.scroll_x(shown) : 0.f;
  // Stored even when it is 0, so a click on a field that lost focus isn't mapped with the scroll
  // it had before.
  state.drawn_scroll.set(scroll);

  vc::ViewCore text = vc::ViewCore()
                          .size({pct(100.f), vc::auto_length})
                          .text_aligned(shown, kTextSize, ink, vc::TextAlign::Start)
                          .no_wrap();
  // The text moves left by the same amount that CaretPainter takes off its origin.
  if (scroll > 0.f) text = std::move(text).transform(pv::Affine::translate(-double{scroll}, 0.0));

  const Color& inner_fill = focused ? palette.bg_focus : palette.bg;
  vc::ViewCore inner =
      vc::ViewCore()
          .size({pct(100.f), pct(100.f)})
          .padding({.top = px(0.f), .right = px(kPadX), .bottom = px(0.f), .left = px(kPadX)})
          .align_items(plat::layout::AlignItems::Center)
          .radius(double{palette.radius} - 1.0)
          .fill(inner_fill)
          .clip();
  // The darker the fill, the stronger the sheen: alpha is 0.06 on white and 0.16 on black.
  if (palette.elevated)
    inner = std::move(inner).paint_with(
        Sheen{double{palette.radius} - 1.0,
              std::min((1.f - luminance(inner_fill)) * 0.1f + 0.06f, 0.18f)});
  // The columns are counted in the real text and measured on shown, which works for bullets
  // because there is one for each character. In an empty field they are all 0, so the
  // placeholder's width plays no part. shown is moved away here, so later code can't use it.
  if (focused) {
    const auto [start, end] = state.editor.cursor.selection_range(state.editor.buffer);
    inner = std::move(inner).paint_over(CaretPainter{
        state.box_width, std::move(shown), scroll, start, end, state.editor.cursor.head.col,
        palette.selection, palette.caret, palette.show_caret});
  }
  inner = std::move(inner).child(std::move(text));

  // Focus deepens the shadow by 16 steps, up to 255: 120 becomes 136 and 245 becomes 255.
  const int alpha = std::min(palette.shadow_alpha + (focused ? 16 : 0), 255);
  // The border is this box's own fill seen through its padding, 1 px wide or 2 px with focus, so
  // the inner box must cover the rest. A masked field gives an empty aria value, which keeps its
  // text from accessibility clients.
  vc::ViewCore outer = vc::ViewCore()
                           .size({pct(100.f), px(palette.height)})
                           .padding(px(focused ? 2.f : 1.f))
                           .radius(double{palette.radius})
                           .fill(focused ? palette.border_focus : palette.border)
                           .role(vc::SemanticRole::TextInput)
                           .aria_focused(focused)
                           .aria_value(state.mask ? std::string() : state.text())
                           .aria_description(empty ? std::string(placeholder) : std::string())
                           .cursor(vc::CursorKind::Text);
  if (palette.elevated)
    outer =
        std::move(outer).shadow({.color = {0.f, 0.f, 0.f, static_cast<float>(alpha) / 255.f},
                                 .blur = focused ? palette.shadow_blur * 1.5 : palette.shadow_blur,
                                 .offset_x = 0.0,
                                 .offset_y = palette.shadow_offset_y,
                                 .spread = -1.0});
  return with_handlers(std::move(outer), std::move(handler)).child(std::move(inner));
}

}  // namespace text_input
