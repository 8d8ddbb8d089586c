// The overview's two painters. Geometry is worked in float, as the layout hands it, and widened
// to double only where the scene takes it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "korin_app_vistral/overview_screen.hpp"
#include "plat/num.hpp"
#include "scene_draw.hpp"
#include "vistral_text/draw.hpp"

namespace korin_app_vistral::overview {

namespace {

namespace pv = plat::vector;

using draw::at;
using draw::fill_rect;
using draw::line;
using draw::rgba8;

constexpr pv::Color kBandEven = rgba8(74, 56, 104, 170);
constexpr pv::Color kBandOdd = rgba8(56, 62, 96, 170);
constexpr pv::Color kSectionLine = rgba8(186, 150, 246, 170);
constexpr pv::Color kSectionName = rgba8(224, 214, 248, 245);
constexpr pv::Color kGrid = rgba8(110, 112, 130, 90);
constexpr pv::Color kCentre = rgba8(110, 112, 130, 120);
constexpr pv::Color kPlayhead = rgba8(255, 240, 120, 230);
constexpr std::uint8_t kEnvelopeAlpha = 150;
constexpr std::uint8_t kNoteAlpha = 240;
// Caps the grid at beat 512. With a line every 4 beats that is at most 129 lines for a strip,
// however long the score is.
constexpr std::uint32_t kGridBeatLimit = 512;

// Fills one closed shape: the upper edge from left to right, then the mirrored lower edge back.
// peaks must not be empty, since n - 1 would wrap; paint_strip checks this before calling.
void envelope(pv::Scene& scene, float x, float mid, float w, float h,
              const std::vector<float>& peaks, const pv::Color& colour) {
  const std::uint64_t n = peaks.size();
  const std::uint64_t columns = plat::num::saturating_cast<std::uint64_t>(std::ceil(w));
  // Used as the divisor below, so it may not be 0 even if the width gives no columns.
  const std::uint64_t k = std::max<std::uint64_t>(columns, 1);
  // Leaves 2 px free above and below a full peak, and never goes under 1 px.
  const float amplitude = std::max(h * 0.5f - 2.f, 1.f);
  std::vector<float> lows;
  lows.reserve(columns + 1);
  pv::BezPath path;
  // Exact count: the opening move, two edges of columns + 1 points each, and the close.
  path.reserve(2 * (columns + 1) + 2);
  path.move_to(at(x, mid));
  for (std::uint64_t l = 0; l <= columns; ++l) {
    // Picks one peak per pixel column. With 100 peaks over 50 columns, column 10 reads peak 20,
    // and column 50 would give 100, which the clamp brings back to 99.
    const std::uint64_t idx = std::min(l * n / k, n - 1);
    const float v = peaks[idx] * amplitude;  // not clamped: a peak past 1 reaches past A
    const float px = x + static_cast<float>(l);
    path.line_to(at(px, mid - v));
    lows.push_back(mid + v);
  }
  // The index is unsigned, so it is tested before being decremented; the body sees columns first
  // and 0 last.
  for (std::uint64_t l = columns + 1; l-- > 0;)
    path.line_to(at(x + static_cast<float>(l), lows[l]));
  path.close_path();
  scene.fill(pv::FillRule::NonZero, pv::Affine::identity(), colour, std::nullopt, path);
}

}  // namespace

// Each section's band runs from its start to the start of the next one, and the last runs to the
// right edge.
void paint_section_ribbon(pv::Scene& scene, vistral_text::TypesetterProsa& text,
                          vistral_compositor::PaintRect r, std::span<const Section> sections,
                          float beats) {
  // Written as a negation so that a NaN length is turned away too, before it is used as a divisor.
  if (!(beats > 0.f) || sections.empty()) return;
  for (std::size_t i = 0; i < sections.size(); ++i) {
    // Beats scale linearly to the width: beat 4 of 16 in a 320 px ribbon starts 80 px in. The
    // clamp keeps the band from starting left of the ribbon.
    const float x0 = std::max(r.x + sections[i].start / beats * r.w, r.x);
    const float x1 = i + 1 < sections.size()
                         ? std::min(r.x + sections[i + 1].start / beats * r.w, r.x + r.w)
                         : r.x + r.w;
    // Unsorted sections give a band drawn backwards, which fills the same span.
    fill_rect(scene, x0, r.y, x1, r.y + r.h, i % 2 == 0 ? kBandEven : kBandOdd);
    line(scene, x0, r.y, x0, r.y + r.h, 1.f, kSectionLine);
    // The text starts 5 px into the band and is allowed 8 px less than its width, which leaves 3
    // px at the right. A band narrower than 8 px gives a width of 0, never a negative one.
    vistral_text::draw_block(scene, text,
                             {.max_width = std::max(x1 - x0 - 8.f, 0.f),
                              .text = sections[i].name,
                              .color = kSectionName,
                              .x = static_cast<double>(x0 + 5.f),
                              .y = static_cast<double>(r.y + 3.f),
                              .size = 10.f,
                              .line_height = 1.f});
  }
}

// Paints from back to front: grid, then envelope or notes, then the playhead, which must come last
// to stay visible over them.
void paint_strip(pv::Scene& scene, vistral_compositor::PaintRect r, const Strip& strip) {
  // Negated comparisons also reject a NaN size.
  if (!(r.w > 1.f) || !(r.h > 1.f)) return;
  // Pixels per beat, shared by grid, notes and playhead so that they line up: 32 beats across 640
  // px give 20.
  const float scale = std::max(r.w / std::max(strip.beats, 1.f), 0.01f);

  const std::uint32_t last =
      std::min(plat::num::saturating_cast<std::uint32_t>(std::ceil(strip.beats)), kGridBeatLimit);
  for (std::uint32_t j = 0; j <= last; j += 4) {
    const float gx = r.x + static_cast<float>(j) * scale;
    // gx only grows with j, so the first line past the right edge ends the loop.
    if (gx > r.x + r.w) break;
    line(scene, gx, r.y, gx, r.y + r.h, 0.6f, kGrid);
  }

  if (strip.wave) {
    const float mid = r.y + r.h * 0.5f;
    line(scene, r.x, mid, r.x + r.w, mid, 0.6f, kCentre);
    if (strip.peaks && !strip.peaks->empty())
      envelope(scene, r.x, mid, r.w, r.h, *strip.peaks, paint::rgba(strip.colour, kEnvelopeAlpha));
  } else if (strip.highest >= strip.lowest && !strip.notes.empty()) {
    const int range = strip.highest - strip.lowest;
    // Never fewer than two rows: a range of 0 or 1 gives 2, and a range of 11 gives 12.
    const float rows = static_cast<float>((range >= 2 ? range : 1) + 1);
    const float usable = std::max(r.h - 8.f, 2.f);
    // Keeps a note between 1.5 and 10 px high. A 56 px strip has 48 usable, so 12 rows give 4 px
    // each.
    const float nh = std::min(10.f, std::max(1.5f, usable / rows));
    const pv::Color colour = paint::rgba(strip.colour, kNoteAlpha);
    for (const NoteSpan& n : strip.notes) {
      const float x0 = r.x + n.start * scale;
      // The highest pitch sits at the top. In that 12-row example the lowest note starts 44 px
      // down the usable area and ends at its bottom.
      const float y0 = r.y + 4.f + static_cast<float>(strip.highest - n.pitch) / rows * usable;
      // Very short notes are widened to 1.5 px so that they can still be seen.
      fill_rect(scene, x0, y0, x0 + std::max(n.duration * scale, 1.5f), y0 + nh, colour);
    }
  }

  if (strip.playhead) {
    const float px = r.x + *strip.playhead * scale;
    // A playhead outside the strip is skipped, not pinned to the edge.
    if (r.x <= px && px <= r.x + r.w) line(scene, px, r.y, px, r.y + r.h, 1.6f, kPlayhead);
  }
}

}  // namespace korin_app_vistral::overview
