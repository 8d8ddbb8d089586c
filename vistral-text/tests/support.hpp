// Engines that see only the embedded fonts (support/text_engine.hpp), and a reader of the fills
// and glyph runs a scene holds.
#pragma once

#include <bit>
#include <memory>
#include <vector>

#include "plat/vector/scene.hpp"
#include "support/text_engine.hpp"
#include "vistral_text/typesetter.hpp"

namespace vistral_test {

// One draw object of a scene: its tag, its draw data and the points of its path (if any).
struct Drawn {
  std::uint32_t tag = 0;
  std::vector<std::uint32_t> data;
  std::vector<plat::vector::Point> points;

  // A solid colour's channels; a glyph run's brush data comes after its run index and tag.
  plat::vector::Color color() const {
    const std::size_t at = tag == plat::vector::draw_tag::Glyphs ? 2 : 0;
    return {std::bit_cast<float>(data[at]), std::bit_cast<float>(data[at + 1]),
            std::bit_cast<float>(data[at + 2]), std::bit_cast<float>(data[at + 3])};
  }
  // Box of the path's points.
  plat::vector::Rect box() const {
    plat::vector::Rect r{1e9, 1e9, -1e9, -1e9};
    for (const auto& p : points)
      r = {std::min(r.x0, p.x), std::min(r.y0, p.y), std::max(r.x1, p.x), std::max(r.y1, p.y)};
    return r;
  }
};

inline std::vector<Drawn> drawn(const plat::vector::Scene& scene) {
  namespace tag = plat::vector::path_tag;
  const auto& e = scene.encoding();
  std::vector<std::vector<plat::vector::Point>> paths(1);
  std::size_t w = 0;
  auto point = [&] {
    const plat::vector::Point p{std::bit_cast<float>(e.path_data[w]),
                                std::bit_cast<float>(e.path_data[w + 1])};
    w += 2;
    paths.back().push_back(p);
  };
  for (const std::uint8_t t : e.path_tags) {
    const int points = t == tag::MoveTo || t == tag::LineTo ? 1
                       : t == tag::QuadTo                   ? 2
                       : t == tag::CurveTo                  ? 3
                                                            : 0;
    for (int i = 0; i < points; ++i)
      point();
    if (t == tag::PathEnd) paths.emplace_back();
  }
  std::vector<Drawn> out;
  std::size_t next_path = 0;
  std::size_t d = 0;
  for (const std::uint32_t t : e.draw_tags) {
    Drawn item;
    item.tag = t;
    const std::size_t n = plat::vector::draw_data_size(t, e.draw_data.data() + d);
    item.data.assign(e.draw_data.begin() + static_cast<std::ptrdiff_t>(d),
                     e.draw_data.begin() + static_cast<std::ptrdiff_t>(d + n));
    d += n;
    if (plat::vector::draw_has_path(t)) item.points = paths[next_path++];
    out.push_back(std::move(item));
  }
  return out;
}

}  // namespace vistral_test
