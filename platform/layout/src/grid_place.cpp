// Grid, first part: the explicit grid from the templates and areas, the resolution of line
// placements, and the placement of items (auto placement included) into the implicit grid.
#include <algorithm>
#include <cmath>
#include <optional>

#include "grid.hpp"

namespace plat::layout::detail::grid {
namespace {

int clamp_line(long long v) {
  return static_cast<int>(std::clamp<long long>(v, -kMaxLine, kMaxLine));
}

// A track's size where it is definite: a length, or a percentage of a known basis.
OptF definite_size(const TrackSizing& s, OptF basis) {
  if (s.unit == TrackUnit::Length) return s.value;
  if (s.unit == TrackUnit::Percent && basis) return *basis * s.value;
  return std::nullopt;
}

// What a track counts for when auto repetitions are worked out: its maximum where definite,
// else its minimum, else nothing.
float counting_size(const TrackSize& t, OptF basis) {
  return std::max(definite_size(t.max, basis).value_or(definite_size(t.min, basis).value_or(0.0f)),
                  0.0f);
}

// How often the auto repeat of `templ[entry]` repeats: as often as fits `inner`, else as
// often as it takes to reach `inner_min`, else once. Each repeated track counts as at least
// 1 px, so that the count stays bounded.
int auto_repetitions(const std::vector<TrackTemplate>& templ, std::size_t entry, OptF inner,
                     OptF inner_min, float gap) {
  const TrackTemplate& rep = templ[entry];
  if (rep.tracks.empty() || (!inner && !inner_min)) return 1;
  const OptF basis = inner ? inner : inner_min;
  double other = 0.0;
  double other_count = 0.0;
  for (std::size_t i = 0; i < templ.size(); ++i) {
    if (i == entry) continue;
    const TrackTemplate& e = templ[i];
    const double times = e.repeated && e.repeat_kind == RepeatKind::Count ? e.count : 1.0;
    for (const TrackSize& t : e.tracks)
      other += times * static_cast<double>(counting_size(t, basis));
    other_count += times * static_cast<double>(e.tracks.size());
  }
  double each = 0.0;
  for (const TrackSize& t : rep.tracks)
    each += static_cast<double>(std::max(counting_size(t, basis), 1.0f));
  const auto per = static_cast<double>(rep.tracks.size());
  // n repetitions take fixed + n * step.
  const double fixed = other + static_cast<double>(gap) * (other_count - 1.0);
  const double step = each + static_cast<double>(gap) * per;
  const double n = inner ? std::floor((static_cast<double>(*inner) - fixed) / step)
                         : std::ceil((static_cast<double>(*inner_min) - fixed) / step);
  const double most = std::max(1.0, std::floor(kMaxLine / per));
  return n >= 1.0 ? static_cast<int>(std::min(n, most)) : 1;
}

}  // namespace

std::vector<int> ExplicitAxis::lines_named(const std::string& name) const {
  std::vector<int> lines;
  for (const Name& n : names) {
    if (n.name == name && (lines.empty() || lines.back() != n.line)) lines.push_back(n.line);
  }
  return lines;
}

ExplicitAxis build_explicit_axis(const std::vector<TrackTemplate>& templ,
                                 const std::vector<std::vector<std::string>>& outer_names,
                                 const std::vector<GridArea>& areas, Axis axis,
                                 const std::vector<TrackSize>& auto_tracks, OptF inner,
                                 OptF inner_min, float gap) {
  ExplicitAxis out;
  out.auto_tracks = &auto_tracks;
  std::size_t auto_entry = templ.size();
  for (std::size_t i = 0; i < templ.size(); ++i) {
    if (templ[i].repeated && templ[i].repeat_kind != RepeatKind::Count) {
      auto_entry = i;
      break;
    }
  }
  const int repetitions =
      auto_entry < templ.size() ? auto_repetitions(templ, auto_entry, inner, inner_min, gap) : 1;

  auto name_line = [&](const std::vector<std::string>& list) {
    for (const std::string& n : list)
      out.names.push_back({n, out.count()});
  };
  auto full = [&] { return out.count() >= kMaxLine; };
  for (std::size_t i = 0; i < templ.size() && !full(); ++i) {
    if (i < outer_names.size()) name_line(outer_names[i]);
    const TrackTemplate& e = templ[i];
    if (!e.repeated) {
      for (const TrackSize& t : e.tracks) {
        out.tracks.push_back(t);
        out.auto_fit.push_back(false);
      }
      continue;
    }
    const int times = i == auto_entry                      ? repetitions
                      : e.repeat_kind == RepeatKind::Count ? e.count
                                                           : 1;
    const bool fit = i == auto_entry && e.repeat_kind == RepeatKind::AutoFit;
    for (int r = 0; r < times && !full(); ++r) {
      for (std::size_t k = 0; k < e.tracks.size() && !full(); ++k) {
        if (k < e.line_names.size()) name_line(e.line_names[k]);
        out.tracks.push_back(e.tracks[k]);
        out.auto_fit.push_back(fit);
      }
      if (e.tracks.size() < e.line_names.size()) name_line(e.line_names[e.tracks.size()]);
    }
  }
  if (templ.size() < outer_names.size()) name_line(outer_names[templ.size()]);

  // Areas name their edge lines and widen the explicit grid to hold them; the tracks they add
  // are sized like implicit ones.
  const int templated = out.count();
  for (const GridArea& a : areas) {
    const int start = clamp_line((axis == kRows ? a.row_start : a.column_start) - 1);
    const int end = clamp_line((axis == kRows ? a.row_end : a.column_end) - 1);
    if (start < 0 || end <= start) continue;
    out.names.push_back({a.name + "-start", start});
    out.names.push_back({a.name + "-end", end});
    while (out.count() < end) {
      const std::size_t n = auto_tracks.size();
      out.tracks.push_back(
          n == 0 ? TrackSize{}
                 : auto_tracks[static_cast<std::size_t>(out.count() - templated) % n]);
      out.auto_fit.push_back(false);
    }
  }
  std::stable_sort(
      out.names.begin(), out.names.end(),
      [](const ExplicitAxis::Name& a, const ExplicitAxis::Name& b) { return a.line < b.line; });
  return out;
}

namespace {

// A line number or name as a line; none for auto, spans and the invalid line 0.
std::optional<int> line_of(const GridPlacement& p, const ExplicitAxis& ax, bool is_end) {
  const int n = ax.count();
  if (p.kind == PlacementKind::Line) {
    if (p.index > 0) return clamp_line(p.index - 1);
    if (p.index < 0) return clamp_line(n + 1 + p.index);
    return std::nullopt;
  }
  if (p.kind != PlacementKind::NamedLine) return std::nullopt;
  int k = p.index;
  if (k == 0) {
    const std::vector<int> edge = ax.lines_named(p.name + (is_end ? "-end" : "-start"));
    if (!edge.empty()) return edge.front();
    k = 1;
  }
  const std::vector<int> lines = ax.lines_named(p.name);
  const auto c = static_cast<int>(lines.size());
  // Past the named lines, every implicit line counts as one of that name.
  if (k > 0) {
    return k <= c ? lines[static_cast<std::size_t>(k - 1)]
                  : clamp_line(static_cast<long long>(n) + (k - c));
  }
  return -k <= c ? lines[static_cast<std::size_t>(c + k)]
                 : clamp_line(-(static_cast<long long>(-k) - c));
}

int span_count(const GridPlacement& p) {
  return std::clamp<int>(p.index, 1, kMaxLine);
}

// The line a span reaches from `from`: `count` tracks, or the count-th line of its name.
int span_from(const GridPlacement& span, int from, int direction, const ExplicitAxis& ax) {
  const int count = span_count(span);
  if (span.kind != PlacementKind::NamedSpan) return clamp_line(from + direction * count);
  const std::vector<int> lines = ax.lines_named(span.name);
  int found = 0;
  if (direction > 0) {
    for (int l : lines) {
      if (l > from && ++found == count) return l;
    }
    return clamp_line(static_cast<long long>(std::max(from, ax.count())) + (count - found));
  }
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    if (*it < from && ++found == count) return *it;
  }
  return clamp_line(static_cast<long long>(std::min(from, 0)) - (count - found));
}

bool is_span(const GridPlacement& p) {
  return p.kind == PlacementKind::Span || p.kind == PlacementKind::NamedSpan;
}

}  // namespace

Resolved resolve_placement(const Line<GridPlacement>& p, const ExplicitAxis& ax) {
  const std::optional<int> start = line_of(p.start, ax, false);
  const std::optional<int> end = line_of(p.end, ax, true);
  Resolved r;
  int s = 0;
  int e = 0;
  if (start && end) {
    s = *start;
    e = *end;
    if (e < s) std::swap(s, e);
    if (e == s) e = s + 1;
  } else if (start) {
    s = *start;
    e = is_span(p.end) ? span_from(p.end, s, 1, ax) : s + 1;
  } else if (end) {
    e = *end;
    s = is_span(p.start) ? span_from(p.start, e, -1, ax) : e - 1;
  } else {
    // Auto placement takes a span of tracks only; a span to a named line counts as one.
    if (p.start.kind == PlacementKind::Span) {
      r.span = span_count(p.start);
    } else if (p.start.kind == PlacementKind::Auto && p.end.kind == PlacementKind::Span) {
      r.span = span_count(p.end);
    }
    return r;
  }
  s = clamp_line(s);
  e = clamp_line(e);
  if (e <= s) {
    s = std::min(s, kMaxLine - 1);
    e = s + 1;
  }
  r.definite = true;
  r.range = {s, e};
  r.span = e - s;
  return r;
}

Line<std::optional<int>> resolve_absolute(const Line<GridPlacement>& p, const ExplicitAxis& ax) {
  std::optional<int> start = line_of(p.start, ax, false);
  std::optional<int> end = line_of(p.end, ax, true);
  if (start && end) {
    if (*end < *start) std::swap(*start, *end);
    if (*end == *start) end.reset();
  } else if (start && is_span(p.end)) {
    end = span_from(p.end, *start, 1, ax);
  } else if (end && is_span(p.start)) {
    start = span_from(p.start, *end, -1, ax);
  }
  return {start, end};
}

namespace {

// Which cells are taken: per line of the axis the flow fills (rows in row flow), the ranges
// taken along the other.
class Occupancy {
 public:
  explicit Occupancy(int first) : first_(first) {}

  bool free(Range major, Range minor) const {
    for (int m = major.start; m < major.end; ++m) {
      const auto i = static_cast<std::size_t>(m - first_);
      if (i >= rows_.size()) break;
      for (const Range& r : rows_[i]) {
        if (r.start < minor.end && minor.start < r.end) return false;
      }
    }
    return true;
  }

  void take(Range major, Range minor) {
    const auto last = static_cast<std::size_t>(major.end - first_);
    if (rows_.size() < last) rows_.resize(last);
    for (int m = major.start; m < major.end; ++m) {
      std::vector<Range>& row = rows_[static_cast<std::size_t>(m - first_)];
      // Items placed side by side extend one range.
      if (!row.empty() && row.back().end == minor.start) {
        row.back().end = minor.end;
      } else {
        row.push_back(minor);
      }
    }
  }

 private:
  int first_;
  std::vector<std::vector<Range>> rows_;
};

}  // namespace

void place_items(Context& cx, const Style& container, Grid& g) {
  const GridAutoFlow flow = container.grid_auto_flow;
  const bool column_flow = flow == GridAutoFlow::Column || flow == GridAutoFlow::ColumnDense;
  const bool dense = flow == GridAutoFlow::RowDense || flow == GridAutoFlow::ColumnDense;
  // The flow fills the minor axis (columns in row flow) and adds lines of the major one.
  const Axis minor = column_flow ? kRows : kColumns;
  const Axis major = column_flow ? kColumns : kRows;

  std::vector<Resolved> at_minor;
  std::vector<Resolved> at_major;
  at_minor.reserve(g.items.size());
  at_major.reserve(g.items.size());
  int minor_lo = 0;
  int minor_hi = g.explicit_axis[minor].count();
  int major_lo = 0;
  int major_hi = g.explicit_axis[major].count();
  for (const Item& it : g.items) {
    const Style& s = cx.style(it.node);
    const Line<GridPlacement>& pm = minor == kColumns ? s.grid_column : s.grid_row;
    const Line<GridPlacement>& pM = major == kColumns ? s.grid_column : s.grid_row;
    at_minor.push_back(resolve_placement(pm, g.explicit_axis[minor]));
    at_major.push_back(resolve_placement(pM, g.explicit_axis[major]));
    const Resolved& m = at_minor.back();
    if (m.definite) {
      minor_lo = std::min(minor_lo, m.range.start);
      minor_hi = std::max(minor_hi, m.range.end);
    }
    const Resolved& M = at_major.back();
    if (M.definite) {
      major_lo = std::min(major_lo, M.range.start);
      major_hi = std::max(major_hi, M.range.end);
    }
  }
  // The implicit grid is wide enough for the widest automatically placed item.
  for (const Resolved& m : at_minor) {
    if (!m.definite) minor_hi = std::max(minor_hi, minor_lo + m.span);
  }

  Occupancy occupied(major_lo);
  auto place = [&](Item& it, Range M, Range m) {
    it.area[major] = M;
    it.area[minor] = m;
    occupied.take(M, m);
    major_hi = std::max(major_hi, M.end);
    minor_hi = std::max(minor_hi, m.end);
  };
  std::vector<bool> placed(g.items.size(), false);
  // Items fixed in both axes first, then those locked to a major line.
  for (std::size_t i = 0; i < g.items.size(); ++i) {
    if (at_minor[i].definite && at_major[i].definite) {
      place(g.items[i], at_major[i].range, at_minor[i].range);
      placed[i] = true;
    }
  }
  std::vector<std::pair<int, int>> line_cursors;  // major start line, next minor line
  for (std::size_t i = 0; i < g.items.size(); ++i) {
    if (placed[i] || !at_major[i].definite) continue;
    const Range M = at_major[i].range;
    int from = minor_lo;
    auto cursor = std::find_if(line_cursors.begin(), line_cursors.end(),
                               [&](const auto& c) { return c.first == M.start; });
    if (!dense && cursor != line_cursors.end()) from = cursor->second;
    const int span = at_minor[i].span;
    while (!occupied.free(M, {from, from + span}))
      ++from;
    place(g.items[i], M, {from, from + span});
    if (cursor != line_cursors.end()) {
      cursor->second = from + span;
    } else {
      line_cursors.emplace_back(M.start, from + span);
    }
    placed[i] = true;
  }

  int cursor_major = major_lo;
  int cursor_minor = minor_lo;
  for (std::size_t i = 0; i < g.items.size(); ++i) {
    if (placed[i]) continue;
    const int span_M = at_major[i].span;
    if (dense) {
      cursor_major = major_lo;
      cursor_minor = minor_lo;
    }
    if (at_minor[i].definite) {
      const Range m = at_minor[i].range;
      if (!dense && m.start < cursor_minor) ++cursor_major;
      cursor_minor = m.start;
      while (!occupied.free({cursor_major, cursor_major + span_M}, m))
        ++cursor_major;
      place(g.items[i], {cursor_major, cursor_major + span_M}, m);
      cursor_minor = m.end;
      continue;
    }
    const int span_m = at_minor[i].span;
    for (;;) {
      while (cursor_minor + span_m <= minor_hi &&
             !occupied.free({cursor_major, cursor_major + span_M},
                            {cursor_minor, cursor_minor + span_m})) {
        ++cursor_minor;
      }
      if (cursor_minor + span_m <= minor_hi) break;
      ++cursor_major;
      cursor_minor = minor_lo;
    }
    place(g.items[i], {cursor_major, cursor_major + span_M}, {cursor_minor, cursor_minor + span_m});
    cursor_minor += span_m;
  }
  g.first[minor] = minor_lo;
  g.end[minor] = minor_hi;
  g.first[major] = major_lo;
  g.end[major] = major_hi;
}

namespace {

TrackSize track_at(const ExplicitAxis& ax, int line) {
  if (line >= 0 && line < ax.count()) return ax.tracks[static_cast<std::size_t>(line)];
  const std::vector<TrackSize>& pattern = *ax.auto_tracks;
  if (pattern.empty()) return {};
  const auto n = static_cast<long long>(pattern.size());
  // After the explicit grid the pattern runs forwards from its first size; before it,
  // backwards from its last.
  const long long i = line >= ax.count() ? (line - ax.count()) % n : (n - (-line) % n) % n;
  return pattern[static_cast<std::size_t>(i)];
}

// Turns what the sizing needs no basis for into plain terms: percentages into lengths (or auto
// without a basis), flexible and fit-content minimums into auto.
TrackSizing resolve_sizing(TrackSizing s, OptF basis, bool is_min) {
  if (s.unit == TrackUnit::Percent) {
    return basis ? TrackSizing{TrackUnit::Length, *basis * s.value, false} : TrackSizing{};
  }
  if (s.unit == TrackUnit::FitContent) {
    if (is_min) return {};
    if (s.fit_percent) {
      return basis ? TrackSizing{TrackUnit::FitContent, *basis * s.value, false}
                   : TrackSizing{TrackUnit::MaxContent, 0.0f, false};
    }
    return s;
  }
  if (s.unit == TrackUnit::Fraction && is_min) return {};
  return s;
}

}  // namespace

void build_tracks(Grid& g, Size<OptF> inner) {
  for (const Axis axis : {kColumns, kRows}) {
    const ExplicitAxis& ax = g.explicit_axis[axis];
    const OptF basis = axis == kColumns ? inner.width : inner.height;
    std::vector<Track>& tracks = g.tracks[axis];
    tracks.clear();
    tracks.resize(static_cast<std::size_t>(g.end[axis] - g.first[axis]));
    std::vector<bool> filled(tracks.size(), false);
    for (const Item& it : g.items) {
      for (int t = it.area[axis].start; t < it.area[axis].end; ++t)
        filled[static_cast<std::size_t>(t - g.first[axis])] = true;
    }
    for (std::size_t i = 0; i < tracks.size(); ++i) {
      const int line = g.first[axis] + static_cast<int>(i);
      Track& t = tracks[i];
      const bool fit =
          line >= 0 && line < ax.count() && ax.auto_fit[static_cast<std::size_t>(line)];
      if (fit && !filled[i]) {
        t.collapsed = true;
        t.min = t.max = {TrackUnit::Length, 0.0f, false};
        continue;
      }
      const TrackSize size = track_at(ax, line);
      t.min = resolve_sizing(size.min, basis, true);
      t.max = resolve_sizing(size.max, basis, false);
    }
  }
}

}  // namespace plat::layout::detail::grid
