/*
 * Builds the two badge nodes from a tone and, for the pill, a count. The tone picks a fill from
 * the colour table, and a small stateless painter adds the light effect over the box the
 * compositor hands it. The pill's width is derived from the same shortened text that it shows, so
 * text and width must keep coming from count_badge_text.
 */
#include "badge/badge.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "plat/vector/brush.hpp"
#include "plat/vector/geometry.hpp"
#include "plat/vector/scene.hpp"

namespace badge {

namespace {

namespace vc = vistral_compositor;
namespace pv = plat::vector;
using vc::px;

// Indexed by the tone.
constexpr std::array<float, 5> kRed{60.f / 255.f, 70.f / 255.f, 220.f / 255.f, 220.f / 255.f,
                                    120.f / 255.f};
// The three arrays are read as columns: index 3 gives 220, 80, 80. A new tone needs an entry in
// each of them.
constexpr std::array<float, 5> kGreen{130.f / 255.f, 180.f / 255.f, 160.f / 255.f, 80.f / 255.f,
                                      130.f / 255.f};
constexpr std::array<float, 5> kBlue{220.f / 255.f, 110.f / 255.f, 40.f / 255.f, 80.f / 255.f,
                                     150.f / 255.f};

constexpr float kPillHeight = 16.f;
// Half of kPillHeight, which makes the ends full semicircles; change the two together.
constexpr double kPillRadius = 8.0;

// A white dot in the upper half, as if lit from above.
struct Specular {
  void operator()(pv::Scene& scene, vistral_text::TypesetterProsa&, vc::PaintRect r) const {
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // sizes.
    if (!(r.w > 0.f) || !(r.h > 0.f)) return;
    // An 8 px box gives 1.44. The floor of 1 px takes over below about 5.6 px of width.
    const double radius = std::max(0.18 * double{r.w}, 1.0);
    const pv::Ellipse dot{{double{r.x} + 0.5 * double{r.w}, double{r.y} + 0.33 * double{r.h}},
                          {radius, radius}};
    scene.fill(pv::FillRule::NonZero, pv::Affine{}, Color{1.f, 1.f, 1.f, 90.f / 255.f},
               std::nullopt, dot.to_path());
  }
};

// A light top half fading to clear at the middle.
struct PillGloss {
  void operator()(pv::Scene& scene, vistral_text::TypesetterProsa&, vc::PaintRect r) const {
    if (!(r.w > 0.f) || !(r.h > 0.f)) return;
    const double x = r.x, y = r.y, w = r.w, h = r.h;
    pv::Gradient g{.kind = pv::LinearGradient{{x, y}, {x, y + h / 2.0}},
                   .extend = pv::Extend::Pad,
                   .stops = {{0.f, {1.f, 1.f, 1.f, 35.f / 255.f}}, {1.f, {1.f, 1.f, 1.f, 0.f}}}};
    // The corner radius is limited to half the shorter side, so a box smaller than the usual pill
    // still gets a valid outline.
    const auto pill =
        pv::RoundedRect::make(pv::Rect{x, y, x + w, y + h}, std::min(kPillRadius, std::min(w, h) / 2.0));
    scene.fill(pv::FillRule::NonZero, pv::Affine{}, g, std::nullopt, pill.to_path());
  }
};

}  // namespace

// The tone is used as an index without a range check, so it must be one of the five enumerators.
Color tone_color(BadgeTone tone) {
  const auto i = static_cast<std::size_t>(tone);
  return {kRed[i], kGreen[i], kBlue[i], 1.f};
}

std::string count_badge_text(std::uint32_t count) {
  return count < 100 ? std::to_string(count) : std::string("99+");
}

// One digit gives 16.5, two give 23 and "99+" gives 29.5. The 10 px added here match the 5 px of
// padding on each side in count_badge_core.
float count_badge_width(std::uint32_t count) {
  return std::max(16.f, 6.5f * static_cast<float>(count_badge_text(count).size()) + 10.f);
}

vc::ViewCore dot_badge_core(BadgeTone tone) {
  return vc::ViewCore()
      .size({px(8.f), px(8.f)})
      .flex_shrink(0.f)
      .fill(tone_color(tone))
      .radius(4.0)
      .paint_with(Specular{});
}

// Shrinking is off because the width is computed for the text; a tight row would otherwise squeeze
// the pill below it.
vc::ViewCore count_badge_core(std::uint32_t count, BadgeTone tone) {
  return vc::ViewCore()
      .size({px(count_badge_width(count)), px(kPillHeight)})
      .padding({.top = px(0.f), .right = px(5.f), .bottom = px(0.f), .left = px(5.f)})
      .flex_shrink(0.f)
      .align_items(plat::layout::AlignItems::Center)
      .justify_content(plat::layout::AlignContent::Center)
      .fill(tone_color(tone))
      .radius(kPillRadius)
      .paint_with(PillGloss{})
      .text(count_badge_text(count), 10.f, Color{248.f / 255.f, 248.f / 255.f, 250.f / 255.f, 1.f})
      .role(vc::SemanticRole::Status)
      .aria_label(std::to_string(count));
}

}  // namespace badge
