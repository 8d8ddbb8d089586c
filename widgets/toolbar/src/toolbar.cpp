/*
 * Measures toolbar entries, decides how many fit, and builds the bar from those. Data goes round
 * once per frame: the painter stores the painted content width in the shared cell, and the next
 * build reads it through visible_count, so a resize takes effect one build late. Entries are
 * numbered across all groups, hidden ones included, and toolbar_core counts them in the same order
 * as the template that fills them in. The paddings and sizes in entry_view are repeated as
 * constants in item_width, and the two must change together.
 */
#include "toolbar/toolbar.hpp"

#include <bit>
#include <cmath>

#include "vistral_text/draw.hpp"

namespace toolbar {

namespace {

namespace vc = vistral_compositor;
using vc::pct;
using vc::px;

// Used for the bar's side padding and again when the probe subtracts it from the painted width; a
// bar of 500 stores 488.
constexpr float kPadX = 6.f;

// Draws nothing; stores the bar's content width for the next build.
struct WidthProbe {
  // A copy that shares its storage with the caller's cell, which is how a write made while
  // painting reaches the next build.
  AnchoBarra cell;
  void operator()(plat::vector::Scene&, vistral_text::TypesetterProsa&, vc::PaintRect r) const {
    cell.escribir(r.w - 2.f * kPadX);
  }
};

// The width comes to 7 + 16 + 7 = 30 for an icon alone, and 7 + 16 + 5 + text + 7, the text plus
// 35, with a label.
vc::ViewCore entry_view(EntryCore e, const ToolbarPalette& palette) {
  const Color c = entry_color(palette, e.active, e.enabled);
  vc::ViewCore b = vc::ViewCore()
                       .size({vc::auto_length, px(30.f)})
                       .padding({.top = px(0.f), .right = px(7.f), .bottom = px(0.f), .left = px(7.f)})
                       .gap({.width = px(5.f), .height = px(0.f)})
                       .align_items(plat::layout::AlignItems::Center)
                       .justify_content(plat::layout::AlignContent::Center)
                       .flex_shrink(0.f)
                       .radius(6.0)
                       .role(vc::SemanticRole::Button)
                       .aria_pressed(e.active)
                       .aria_disabled(!e.enabled);
  // The label is copied here because it is moved into the visible text further down; the order of
  // the two matters.
  if (e.label) b = std::move(b).aria_label(*e.label);
  // Highlighting does not depend on `enabled`, so a disabled entry can still show as active.
  if (e.active) b = std::move(b).fill(palette.active_bg);
  // A disabled entry gets neither a hover colour nor a click handler, but the enter and leave
  // messages below are attached whenever they are present.
  if (e.enabled) b = std::move(b).hover_fill(palette.hover).on_click(std::move(e.on_click));
  if (e.on_enter) b = std::move(b).on_pointer_enter(std::move(e.on_enter));
  if (e.on_leave) b = std::move(b).on_pointer_leave(std::move(e.on_leave));
  // The box is added even without an icon, so the entry keeps the width that item_width assumes.
  vc::ViewCore box = vc::ViewCore().size({px(16.f), px(16.f)}).flex_shrink(0.f);
  if (e.icon) box = std::move(box).child(std::move(*e.icon));
  b = std::move(b).child(std::move(box));
  if (e.label)
    b = std::move(b).child(vc::ViewCore()
                               .size({vc::auto_length, pct(100.f)})
                               .align_items(plat::layout::AlignItems::Center)
                               .text(std::move(*e.label), 11.5f, c));
  return b;
}

}  // namespace

float AnchoBarra::px() const {
  // The float travels as its 32 bits inside an atomic integer. Relaxed order is enough because the
  // number stands alone and announces no other data.
  return std::bit_cast<float>(bits_->load(std::memory_order_relaxed));
}

void AnchoBarra::escribir(float x) const {
  const float v = x > 0.f ? x : 0.f;  // NaN fails the test too
  bits_->store(std::bit_cast<std::uint32_t>(v), std::memory_order_relaxed);
}

float item_width(const std::optional<std::string>& label) {
  return label ? vistral_text::text_width(*label, 11.5f) + 35.f : 30.f;
}

// The reserve counts only when something must be left out. Three widths of 30 with gap 2 need 94:
// at 94 all fit, while at 80 with reserve 20 the room is 60 and the second entry would reach 62,
// so the answer is 1.
std::size_t overflow_count(const std::vector<float>& widths, float available, float reserve,
                           float gap) {
  const std::size_t n = widths.size();
  // Also keeps the unsigned n - 1 below from wrapping.
  if (n == 0) return 0;
  float total = gap * static_cast<float>(n - 1);
  for (const float w : widths) total += w;
  if (available >= total) return n;
  const float room = std::max(available - reserve, 0.f);
  if (widths[0] > room) return 0;
  float used = widths[0];
  for (std::size_t i = 1; i < n; ++i) {
    used += gap + widths[i];
    if (used > room) return i;
  }
  // Reached only when the room exceeds `available`, that is with a negative reserve.
  return n;
}

Color entry_color(const ToolbarPalette& palette, bool active, bool enabled) {
  // Disabled is tested first and so wins over active.
  if (!enabled) return palette.fg_disabled;
  return active ? palette.fg_active : palette.fg;
}

std::size_t visible_count(const std::vector<const std::optional<std::string>*>& labels,
                          const std::optional<AnchoBarra>& width) {
  // A cell not yet painted holds 0, which means unknown and not too narrow, so the first build
  // shows everything.
  if (!width || !(width->px() > 0.f)) return labels.size();
  std::vector<float> widths;
  widths.reserve(labels.size());
  for (const auto* l : labels) widths.push_back(item_width(*l));
  return overflow_count(widths, width->px(), 0.f, 2.f);
}

vc::ViewCore toolbar_core(std::vector<std::vector<EntryCore>> groups, std::size_t visible,
                          const ToolbarPalette& palette, const std::optional<AnchoBarra>& width) {
  std::vector<vc::ViewCore> kids;
  std::size_t number = 0;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    bool shown = false;
    for (EntryCore& e : groups[g]) {
      if (number < visible) {
        kids.push_back(entry_view(std::move(e), palette));
        shown = true;
      }
      // Counts hidden entries too, so the number stays the entry's position over all groups.
      ++number;
    }
    // `number` is now the first entry after this group, so the last test asks whether anything
    // still follows. An empty group shows nothing and adds no second separator: groups of 2, 0 and
    // 3 get one.
    if (g + 1 < groups.size() && shown && number < visible)
      kids.push_back(vc::ViewCore()
                         .size({px(1.f), px(22.f)})
                         .margin({.right = px(5.f), .left = px(5.f)})
                         .flex_shrink(0.f)  // an overfull bar would squeeze it to nothing
                         .fill(palette.separator));
  }
  // The width is that of the parent and not of the entries, so hiding some does not change what
  // the probe measures and the count cannot swing back and forth.
  vc::ViewCore bar = vc::ViewCore()
                         .size({pct(100.f), px(38.f)})
                         .padding({.top = px(0.f), .right = px(kPadX), .bottom = px(0.f),
                                   .left = px(kPadX)})
                         .gap({.width = px(2.f), .height = px(0.f)})
                         .flex_direction(plat::layout::FlexDirection::Row)
                         .align_items(plat::layout::AlignItems::Center)
                         .flex_shrink(0.f)
                         .fill(palette.bg)
                         .role(vc::SemanticRole::Toolbar)
                         .children(std::move(kids));
  // Without a cell there is no painter, and the bar shows all entries on every build.
  if (width) bar = std::move(bar).paint_with(WidthProbe{*width});
  return bar;
}

}  // namespace toolbar
