// Damage areas: the rectangles a damaged render draws again, each in a pass of its own. They
// start as the changed tiles, shrink to the changes within them and then grow where a cut would
// change what cairo draws.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include "raster_internal.hpp"

namespace plat::vector::detail {

void slanted_boxes(std::span<const PathEl> path, const Affine& m, double margin, bool points,
                   std::vector<PixelBox>& out) {
  Point start, current;  // local
  const auto add = [&](std::span<const PathEl> part) { out.push_back(device_box(part, m, margin)); };
  const auto straight = [&](Point a, Point b) {
    const Point p = m * a, q = m * b;
    return p.x == q.x || p.y == q.y;
  };
  for (const PathEl& el : path) {
    const PathEl from = PathEl::move_to(current);
    switch (el.kind) {
      case PathEl::Kind::MoveTo:
        start = current = el.p[0];
        break;
      case PathEl::Kind::LineTo:
        if (!straight(current, el.p[0])) add(std::array{from, el});
        current = el.p[0];
        break;
      case PathEl::Kind::QuadTo:
      case PathEl::Kind::CurveTo:
        add(std::array{from, el});
        current = el.p[el.point_count() - 1];
        break;
      case PathEl::Kind::ClosePath:
        if (!straight(current, start))
          add(std::array{from, PathEl::line_to(start)});
        current = start;
        break;
    }
    if (points && el.kind != PathEl::Kind::ClosePath)
      add(std::array{PathEl::move_to(current)});
  }
}

namespace {

// Sorted, with the spans that overlap or touch joined.
void join_spans(std::vector<std::pair<int, int>>& spans) {
  std::sort(spans.begin(), spans.end());
  std::size_t n = 0;
  for (const auto& sp : spans) {
    if (n > 0 && sp.first <= spans[n - 1].second)
      spans[n - 1].second = std::max(spans[n - 1].second, sp.second);
    else
      spans[n++] = sp;
  }
  spans.resize(n);
}

// The rows of `a` (sorted, apart) where one of its sides crosses a slanted edge of `c`, whose box
// it overlaps without holding it sideways; its path is read again from `cursor`.
void crossed_rows(const Encoding& enc, const CutObject& c, PathCursor cursor, const PixelBox& box,
                  const PixelBox& a, std::vector<PathEl>& path, std::vector<PixelBox>& slants,
                  std::vector<std::pair<int, int>>& rows) {
  rows.clear();
  slants.clear();
  if (c.whole || !cursor.read(enc, path))
    slants.push_back(box);
  else
    slanted_boxes(path, cursor.transform, c.margin, c.points, slants);
  for (const PixelBox& s : slants) {
    const int y0 = std::max(s.y0, a.y0), y1 = std::min(s.y1, a.y1);
    if (y0 >= y1) continue;
    const bool left = box.x0 < a.x0 && s.x0 < a.x0 && a.x0 < s.x1;
    const bool right = a.x1 < box.x1 && s.x0 < a.x1 && a.x1 < s.x1;
    if (left || right) rows.push_back({y0, y1});
  }
  join_spans(rows);
}

}  // namespace

void widen_areas(std::vector<PixelBox>& areas, const Encoding& enc, const DamagePlan& plan,
                 const std::vector<SampledObject>& sampled, const std::vector<CutObject>& cut) {
  const std::vector<PixelBox>& boxes = plan.boxes;
  // Bands cost a pass each: past this many areas, a crossed shape widens the whole area.
  constexpr std::size_t kMostAreas = 16;
  // What a pass is worth in pixels drawn. Measured on a drawer's header, a pass over its objects
  // cost as much as some 18,000 pixels more of it; this stays well below, so bands are kept
  // wherever they could pay.
  constexpr std::int64_t kPassInPixels = 2048;
  std::vector<PixelBox> done, work(areas.rbegin(), areas.rend());
  std::vector<PathEl> path;
  std::vector<PixelBox> slants;
  std::vector<std::pair<int, int>> rows;
  while (!work.empty()) {
    PixelBox a = work.back();
    work.pop_back();
    bool grown = false, split = false;
    for (const SampledObject& o : sampled) {
      const PixelBox& b = boxes[o.index];
      if (b.intersect(a).empty() || (b.x0 >= a.x0 && b.x1 <= a.x1 &&
                                     (o.rows_apart || (b.y0 >= a.y0 && b.y1 <= a.y1))))
        continue;
      a.x0 = std::min(a.x0, b.x0);
      a.x1 = std::max(a.x1, b.x1);
      if (!o.rows_apart) {
        a.y0 = std::min(a.y0, b.y0);
        a.y1 = std::max(a.y1, b.y1);
      }
      grown = true;
    }
    for (const CutObject& c : cut) {
      const PixelBox& b = boxes[c.index];
      if (b.intersect(a).empty() || (b.x0 >= a.x0 && b.x1 <= a.x1)) continue;
      crossed_rows(enc, c, plan.cursors[c.index], b, a, path, slants, rows);
      if (rows.empty()) continue;
      const bool all = rows.size() == 1 && rows[0].first == a.y0 && rows[0].second == a.y1;
      // A band would grow back over a sampled object that its edge cuts.
      const auto straddled = [&](int y) {
        return std::any_of(sampled.begin(), sampled.end(), [&](const SampledObject& o) {
          const PixelBox& s = boxes[o.index];
          return !o.rows_apart && s.y0 < y && y < s.y1 && s.x0 < std::max(a.x1, b.x1) &&
                 std::min(a.x0, b.x0) < s.x1;
        });
      };
      const bool straddles = std::any_of(rows.begin(), rows.end(), [&](const auto& r) {
        return straddled(r.first) || straddled(r.second);
      });
      // Each band is a pass: bands that would spare fewer pixels than their passes cost are
      // not worth it, and the area grows over the shape.
      std::int64_t band_rows = 0, bands = 0;
      int below = a.y0;
      for (const auto& [r0, r1] : rows) {
        band_rows += r1 - r0;
        bands += below < r0 ? 2 : 1;
        below = r1;
      }
      if (below < a.y1) ++bands;
      const std::int64_t spared =
          std::int64_t{std::max(a.x1, b.x1) - std::min(a.x0, b.x0) - (a.x1 - a.x0)} *
          (a.y1 - a.y0 - band_rows);
      const bool cheap = spared <= kPassInPixels * (bands - 1);
      if (all || straddles || cheap ||
          done.size() + work.size() + 2 * rows.size() + 1 > kMostAreas) {
        a.x0 = std::min(a.x0, b.x0);
        a.x1 = std::max(a.x1, b.x1);
        grown = true;
        continue;
      }
      int y = a.y0;
      for (const auto& [r0, r1] : rows) {
        if (y < r0) work.push_back({a.x0, y, a.x1, r0});
        work.push_back({std::min(a.x0, b.x0), r0, std::max(a.x1, b.x1), r1});
        y = r1;
      }
      if (y < a.y1) work.push_back({a.x0, y, a.x1, a.y1});
      split = true;
      break;
    }
    if (split) continue;
    if (grown) {
      work.push_back(a);
    } else if (std::none_of(done.begin(), done.end(), [&](const PixelBox& d) {
                 return d.x0 <= a.x0 && d.y0 <= a.y0 && a.x1 <= d.x1 && a.y1 <= d.y1;
               })) {
      done.push_back(a);  // one held by another is drawn with it
    }
  }
  // Bands side by side in rows with the same sides draw in one pass.
  std::sort(done.begin(), done.end(), [](const PixelBox& a, const PixelBox& b) {
    return std::tie(a.x0, a.x1, a.y0) < std::tie(b.x0, b.x1, b.y0);
  });
  areas.clear();
  for (const PixelBox& a : done) {
    if (!areas.empty() && areas.back().x0 == a.x0 && areas.back().x1 == a.x1 &&
        areas.back().y1 == a.y0)
      areas.back().y1 = a.y1;
    else
      areas.push_back(a);
  }
}

void trim_areas(std::vector<PixelBox>& areas, const std::vector<PixelBox>& changed) {
  // More pieces than this draw as their box: each piece is a pass.
  constexpr std::size_t kMostPieces = 8;
  std::vector<PixelBox> out, parts;
  std::vector<int> ys;
  std::vector<std::pair<int, int>> spans;
  std::vector<std::size_t> open, next;
  for (const PixelBox& a : areas) {
    parts.clear();
    PixelBox box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (const PixelBox& c : changed) {
      const PixelBox part = c.intersect(a);
      if (part.empty()) continue;
      parts.push_back(part);
      box = {std::min(box.x0, part.x0), std::min(box.y0, part.y0), std::max(box.x1, part.x1),
             std::max(box.y1, part.y1)};
    }
    if (parts.empty()) continue;
    // Row bands between the parts' tops and bottoms; in each, the columns some part covers.
    ys.clear();
    for (const PixelBox& p : parts) {
      ys.push_back(p.y0);
      ys.push_back(p.y1);
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    const std::size_t first = out.size();
    open.clear();
    for (std::size_t k = 0; k + 1 < ys.size() && out.size() - first <= kMostPieces; ++k) {
      const int y0 = ys[k], y1 = ys[k + 1];
      spans.clear();
      for (const PixelBox& p : parts)
        if (p.y0 <= y0 && y1 <= p.y1) spans.push_back({p.x0, p.x1});
      join_spans(spans);
      next.clear();
      for (const auto& span : spans) {
        const int x0 = span.first, x1 = span.second;
        const auto same = std::find_if(open.begin(), open.end(), [&](std::size_t r) {
          return out[r].x0 == x0 && out[r].x1 == x1 && out[r].y1 == y0;
        });
        if (same != open.end()) {
          out[*same].y1 = y1;
          next.push_back(*same);
        } else {
          out.push_back({x0, y0, x1, y1});
          next.push_back(out.size() - 1);
        }
      }
      open.swap(next);
    }
    if (out.size() - first > kMostPieces) {
      out.resize(first);
      out.push_back(box);
    }
  }
  areas = std::move(out);
}

std::vector<PixelBox> damage_areas(const std::vector<std::uint8_t>& changed, int cols, int rows,
                                   int width, int height) {
  constexpr int t = DamagePlan::kTile;
  // Runs of changed tiles per row, then runs of rows with the same columns.
  std::vector<PixelBox> areas;
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < cols;) {
      if (!changed[static_cast<std::size_t>(y * cols + x)]) {
        ++x;
        continue;
      }
      int end = x;
      while (end < cols && changed[static_cast<std::size_t>(y * cols + end)])
        ++end;
      const PixelBox run{x * t, y * t, end * t, (y + 1) * t};
      auto above = std::find_if(areas.begin(), areas.end(), [&](const PixelBox& a) {
        return a.x0 == run.x0 && a.x1 == run.x1 && a.y1 == run.y0;
      });
      if (above != areas.end())
        above->y1 = run.y1;
      else
        areas.push_back(run);
      x = end;
    }
  }
  // Neighbours merge while the box around both costs little more than the two, and always
  // down to a few areas: each is one pass over the scene.
  constexpr std::size_t kMaxAreas = 6;
  auto area = [](const PixelBox& b) {
    return std::int64_t{b.x1 - b.x0} * (b.y1 - b.y0);
  };
  auto unite = [](const PixelBox& a, const PixelBox& b) {
    return PixelBox{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1),
                    std::max(a.y1, b.y1)};
  };
  while (areas.size() > 1) {
    std::size_t best_i = 0, best_j = 1;
    std::int64_t best = INT64_MAX;
    for (std::size_t i = 0; i < areas.size(); ++i)
      for (std::size_t j = i + 1; j < areas.size(); ++j) {
        const std::int64_t extra =
            area(unite(areas[i], areas[j])) - area(areas[i]) - area(areas[j]);
        if (extra < best) {
          best = extra;
          best_i = i;
          best_j = j;
        }
      }
    if (best > 2 * t * t && areas.size() <= kMaxAreas) break;
    areas[best_i] = unite(areas[best_i], areas[best_j]);
    areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(best_j));
  }
  for (PixelBox& a : areas) {
    a.x1 = std::min(a.x1, width);
    a.y1 = std::min(a.y1, height);
  }
  return areas;
}

void DamagePlan::clip(const Layer& layer) const {
  set_matrix(layer, Affine{});
  cairo_new_path(layer.cr);
  cairo_rectangle(layer.cr, area.x0, area.y0, area.x1 - area.x0, area.y1 - area.y0);
  cairo_clip(layer.cr);
}

}  // namespace plat::vector::detail
