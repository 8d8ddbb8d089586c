/*
 * Builds the node tree of a segmented control: a track 28 px high with a row of segments inside.
 * segmented_core pairs each option with its message, moves the message into the segment and marks
 * the one whose index equals the selection. segment_core sets the text, tab role and click, then
 * ends in one of two looks.
 */
#include "segmented/segmented.hpp"

#include "switch_/switch.hpp"

namespace segmented {

namespace vc = vistral_compositor;
using vc::pct;
using vc::px;

namespace {

// The radius of 2.0 matches the one segment_core gives the segment, so the gloss follows its
// corners; change both together.
struct SegmentGloss {
  void operator()(plat::vector::Scene& scene, vistral_text::TypesetterProsa&,
                  vc::PaintRect r) const {
    switch_::paint_gloss(scene, r, 2.0, 28.f / 255.f);
  }
};

}  // namespace

vc::ViewCore segment_core(std::string_view label, bool selected, vc::MsgBox on_click,
                          const SegmentedPalette& palette) {
  // Each segment asks for the full width and has the same grow and shrink factors, so siblings
  // share the row between them.
  vc::ViewCore seg =
      vc::ViewCore()
          .size({pct(100.f), pct(100.f)})
          .flex_grow(1.f)
          .flex_shrink(1.f)
          .padding({.top = px(0.f), .right = px(8.f), .bottom = px(0.f), .left = px(8.f)})
          .align_items(plat::layout::AlignItems::Center)
          .justify_content(plat::layout::AlignContent::Center)
          .text(std::string(label), 11.5f, selected ? palette.selected_text : palette.text)
          .weight(400.f)
          .line_height(1.2f)
          .font_width(100.f)
          .role(vc::SemanticRole::Tab)
          .aria_label(std::string(label))
          .aria_pressed(selected)
          .on_click(std::move(on_click))
          .radius(2.0);
  // The selected segment returns here and so gets no hover fill.
  if (selected) return std::move(seg).fill(palette.selected).paint_with(SegmentGloss{});
  return std::move(seg).hover_fill(palette.hover);
}

vc::ViewCore segmented_core(const std::vector<std::string>& options, std::uint64_t selected,
                            std::vector<vc::MsgBox> messages, const SegmentedPalette& palette) {
  std::vector<vc::ViewCore> kids;
  kids.reserve(options.size());
  // The loop stops at the shorter list, so neither index can run past its end.
  for (std::size_t i = 0; i < options.size() && i < messages.size(); ++i)
    kids.push_back(segment_core(options[i], i == selected, std::move(messages[i]), palette));
  return vc::ViewCore()
      .size({pct(100.f), px(28.f)})
      .padding(px(2.f))
      .gap({.width = px(2.f), .height = px(0.f)})
      .flex_direction(plat::layout::FlexDirection::Row)
      .flex_shrink(1.f)
      .fill(palette.track)
      .radius(4.0)
      .children(std::move(kids));
}

}  // namespace segmented
