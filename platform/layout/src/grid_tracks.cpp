// Grid, second part: the track sizing algorithm of one axis. Base sizes and growth limits
// start from the fixed sizing functions, grow to hold the items' contributions (single-track
// items, then spanning items by span, then items crossing flexible tracks), and are then
// maximized, given their flexible shares and, for auto tracks, stretched.
#include <algorithm>
#include <cmath>

#include "grid.hpp"

namespace plat::layout::detail::grid {
namespace {

// Works out how large the tracks of one axis become, then where they start. size_tracks drives the
// work: it resets the tracks and the results kept in the items, asks Contributions for item sizes,
// and leaves the outcome in each track's base. For spanning items a step first gathers increases
// in planned, through distribute or the flexible step, and commit then applies and clears them, so
// items of one step don't see each other's growth. The row pass reads each item's area_width, so
// that must be set before it. position_tracks turns final bases into offsets and has to come last.
bool is_intrinsic(TrackUnit u) {
  return u == TrackUnit::Auto || u == TrackUnit::MinContent || u == TrackUnit::MaxContent;
}
// Fit-content is admitted for maximums alone; the tests on a track's minimum use is_intrinsic or
// compare units directly.
bool is_intrinsic_max(TrackUnit u) {
  return is_intrinsic(u) || u == TrackUnit::FitContent;
}
// A min-content maximum is left out, so such a track takes no share in the steps that grow towards
// max-content.
bool is_max_content_max(TrackUnit u) {
  return u == TrackUnit::Auto || u == TrackUnit::MaxContent || u == TrackUnit::FitContent;
}
// Flexibility is read from the maximum alone. The minimum of such a track may still be intrinsic,
// which is why flexible tracks also take part in content steps.
bool is_flexible(const Track& t) {
  return t.max.unit == TrackUnit::Fraction;
}

// The item contributions of one axis's pass.
class Contributions {
 public:
  Contributions(Context& cx, Grid& g, Axis axis, AvailableSpace space)
      : cx_(cx), g_(g), axis_(axis), space_(space) {}

  // Measured on first use and kept in the item. The kept value belongs to one axis and one pass,
  // so size_tracks must clear it before any call here.
  float min_content(Item& it) {
    if (!it.min_content) it.min_content = measure(it, AvailableSpace::min_content());
    return *it.min_content;
  }
  float max_content(Item& it) {
    if (!it.max_content) it.max_content = measure(it, AvailableSpace::max_content());
    return *it.max_content;
  }

  // The outer size the item takes at its minimum: its own minimum size where set, else for an
  // item that is no scroll container and spans an auto-minimum track (and no flexible one when
  // it spans several) its min-content size, at most what fixed tracks around it allow.
  float minimum(Item& it) {
    if (it.minimum) return *it.minimum;
    const Style& s = cx_.style(it.node);
    const float margins = margin_sum(it);
    // No containing size is passed, since the size of the item's area is what this pass is working
    // out.
    const Sides<float> pb =
        resolve_sides(s.padding, std::nullopt) + resolve_sides(s.border, std::nullopt);
    const float pb_sum = axis_ == kColumns ? horizontal(pb) : vertical(pb);
    // The fallback: only padding, border and margins. It stands for scroll containers, for items
    // with no auto-minimum track, and for items that span several tracks with a flexible one among
    // them.
    float size = pb_sum + margins;
    const LengthOrAuto own_min = axis_ == kColumns ? s.min_size.width : s.min_size.height;
    const Range r = it.area[axis_];
    const std::vector<Track>& tracks = g_.tracks[axis_];
    bool auto_min = false;
    bool all_fixed = true;
    // Sums the maximum's value whatever its unit, so the result means something only when
    // all_fixed holds; it is read under that condition alone.
    float fixed_sum = 0.0f;
    for (int t = r.start; t < r.end; ++t) {
      const Track& tr = tracks[index(t)];
      auto_min = auto_min || tr.min.unit == TrackUnit::Auto;
      all_fixed = all_fixed && tr.max.unit == TrackUnit::Length;
      fixed_sum += tr.max.value;
    }
    // With a minimum of 100, padding and border of 20 and margins of 10, a content-box item gives
    // 130 and a border-box item 110. The box never goes below its own padding and border.
    if (own_min.unit == Unit::Length) {
      const float adjust = s.box_sizing == BoxSizing::ContentBox ? pb_sum : 0.0f;
      size = std::max(own_min.value + adjust, pb_sum) + margins;
    } else if (!it.scrolls[axis_] && auto_min && (r.span() == 1 || !it.crosses_flexible)) {
      size = min_content(it);
      // Two tracks with fixed maximums of 50 and a gap of 10 give an area of 110, so a min-content
      // size of 150 becomes 110. Padding, border and margins still win over that cap.
      if (all_fixed) {
        const float area = fixed_sum + g_.gap[axis_] * static_cast<float>(r.span() - 1);
        size = std::max(std::min(size, area), pb_sum + margins);
      }
    }
    it.minimum = size;
    return size;
  }

  // Min- or max-content contribution limited by the track's fixed maximum, at least the
  // minimum contribution.
  float limited(Item& it, const Track& t, bool max) {
    // The cap comes first and the minimum last, so the minimum wins: content 80 under a fixed
    // maximum of 50 with a minimum of 60 gives 60.
    float c = max ? max_content(it) : min_content(it);
    if (t.max.unit == TrackUnit::Length || t.max.unit == TrackUnit::FitContent) {
      c = std::min(c, t.max.value);
    }
    return std::max(c, minimum(it));
  }

  // The contribution a step of the sizing asks for under this pass's constraint.
  float intrinsic_minimum(Item& it) {
    // In definite space the minimum is enough, as free space is handed out later. Under a min- or
    // max-content constraint the content size itself is asked for, never less than the minimum.
    if (space_.kind == AvailableKind::MinContent) return std::max(min_content(it), minimum(it));
    if (space_.kind == AvailableKind::MaxContent) return std::max(max_content(it), minimum(it));
    return minimum(it);
  }

  // Grid lines may start below zero or above it; first is the line of track 0. A line before first
  // would wrap to a huge index. An item's end line gives the index one past its last track.
  std::size_t index(int line) const { return static_cast<std::size_t>(line - g_.first[axis_]); }
  AvailableSpace space() const { return space_; }

 private:
  float margin_sum(const Item& it) const {
    return axis_ == kColumns ? horizontal(it.margin) : vertical(it.margin);
  }

  float measure(Item& it, AvailableSpace kind) {
    // Columns are sized with neither side known and the height left at max-content. The measured
    // width excludes margins, so they are added here.
    if (axis_ == kColumns) {
      const Size<float> s = cx_.measure_child(
          it.node, {}, {}, {kind, AvailableSpace::max_content()}, SizingMode::InherentSize);
      return s.width + margin_sum(it);
    }
    // Rows: the item's width is settled by its area's.
    const float room = std::max(it.area_width - horizontal(it.margin), 0.0f);
    const ItemStyle& st = cx_.item_style(it.node);
    // A stretched item is measured at its final width, as its height depends on it. With a width
    // of its own or an auto side margin it only gets the room as available space.
    const bool stretch = it.justify == AlignItems::Stretch && st.size_is_auto.width &&
                         !it.margin_auto.left && !it.margin_auto.right;
    const Size<OptF> known{stretch ? OptF(room) : OptF(), OptF()};
    const Size<float> s =
        cx_.measure_child(it.node, known, {it.area_width, std::nullopt},
                          {AvailableSpace::definite(room), kind}, SizingMode::InherentSize);
    // The baseline shim counts in rows only, making the row tall enough for the item's shift.
    return s.height + vertical(it.margin) + it.baseline_shim;
  }

  Context& cx_;
  Grid& g_;
  Axis axis_;
  AvailableSpace space_;
};

enum class Target { Base, Limit };

// An infinite limit can't be summed, so the base stands in for it. commit relies on the same rule
// when it turns such a limit into base plus increase.
float affected_size(const Track& t, Target target) {
  if (target == Target::Base || std::isinf(t.limit)) return t.base;
  return t.limit;
}

// Spreads what an item needs beyond its tracks' sizes over the affected ones: equally, each up
// to its limit, then past the limits over the tracks `beyond` admits (all affected where it
// admits none). Each track keeps the largest increase any item of the step asked of it.
template <class Affected, class Beyond>
void distribute(std::vector<Track>& tracks, std::size_t b, std::size_t e, float contribution,
                float gaps, Target target, Affected affected, Beyond beyond,
                std::vector<std::size_t>& chosen) {
  // Every track in the range counts towards what the item already has, even those that may not
  // grow.
  float sizes = gaps;
  for (std::size_t i = b; i < e; ++i)
    sizes += affected_size(tracks[i], target);
  float extra = contribution - sizes;
  // Written as a negation so that a NaN is turned away too, not just zero and negative amounts.
  if (!(extra > 0.0f)) return;
  chosen.clear();
  for (std::size_t i = b; i < e; ++i) {
    if (affected(tracks[i])) chosen.push_back(i);
  }
  if (chosen.empty()) return;
  // How far a track may grow before its limit stops it. When limits are the target, a finite one
  // has no room unless the track is infinitely growable or fit-content; it grows only in the
  // second round below.
  auto room = [&](std::size_t i) {
    const Track& t = tracks[i];
    float limit = t.limit;
    if (target == Target::Limit) {
      limit = t.infinitely_growable ? kInfinity : t.limit;
      if (t.max.unit == TrackUnit::FitContent) limit = std::max(t.max.value, t.base);
    }
    return std::max(limit - affected_size(t, target), 0.0f);
  };
  // Tightest tracks go first, so what they can't take passes on to the rest in one sweep. With 30
  // to share over rooms of 4, 10 and infinity, the gives are 4, then 10 (of a share of 13), then
  // 16.
  std::sort(chosen.begin(), chosen.end(),
            [&](std::size_t x, std::size_t y) { return room(x) < room(y); });
  for (std::size_t i : chosen)
    tracks[i].incurred = 0.0f;
  for (std::size_t k = 0; k < chosen.size(); ++k) {
    const float share = extra / static_cast<float>(chosen.size() - k);
    const float give = std::min(share, room(chosen[k]));
    tracks[chosen[k]].incurred += give;
    extra -= give;
  }
  // What is left once every limit is reached. With 6 left over three tracks, one admitted track
  // takes all 6; if none is admitted, each takes 2.
  if (extra > 0.0f) {
    std::size_t count = 0;
    for (std::size_t i : chosen)
      count += beyond(tracks[i]) ? 1 : 0;
    for (std::size_t i : chosen) {
      if (count == 0 || beyond(tracks[i])) {
        tracks[i].incurred += extra / static_cast<float>(count == 0 ? chosen.size() : count);
      }
    }
  }
  // The largest request is kept, not the sum: items asking 10 and 15 of the same track are both
  // satisfied by 15.
  for (std::size_t i : chosen)
    tracks[i].planned = std::max(tracks[i].planned, tracks[i].incurred);
}

// Applies the planned increases of a step.
void commit(std::vector<Track>& tracks, Target target, bool mark_growable) {
  for (Track& t : tracks) {
    if (target == Target::Base) {
      t.base += t.planned;
      // Keeps the limit at or above the base, which the room computations count on.
      t.limit = std::max(t.limit, t.base);
    } else if (std::isinf(t.limit)) {
      // A base of 20 with an increase of 15 gives a limit of 35. Marked growable, the track can
      // still pass 35 in the next step. Without the mark and without an increase the limit stays
      // infinite.
      if (t.planned > 0.0f || mark_growable) {
        t.limit = t.base + t.planned;
        t.infinitely_growable = mark_growable;
      }
    } else {
      t.limit += t.planned;
    }
    // Planned increases are merged by maximum, so a leftover here would be applied again by the
    // next step.
    t.planned = 0.0f;
  }
}

// The size of one fr over tracks [b, e) filling `space`: flexible tracks whose base size
// exceeds their share count as fixed.
float find_fr(const std::vector<Track>& tracks, std::size_t b, std::size_t e, float space,
              float gaps, std::vector<bool>& inflexible) {
  inflexible.assign(e - b, false);
  for (;;) {
    float leftover = space - gaps;
    float flex_sum = 0.0f;
    for (std::size_t i = b; i < e; ++i) {
      if (is_flexible(tracks[i]) && !inflexible[i - b]) {
        flex_sum += tracks[i].max.value;
      } else {
        leftover -= tracks[i].base;
      }
    }
    // Factors summing to less than 1 don't fill the space: a lone 0.5fr track in 100 gives an fr
    // of 100 and a size of 50. It also avoids dividing by zero once all tracks are frozen.
    const float fr = leftover / std::max(flex_sum, 1.0f);
    bool again = false;
    for (std::size_t i = b; i < e; ++i) {
      const Track& t = tracks[i];
      if (is_flexible(t) && !inflexible[i - b] && fr * t.max.value < t.base) {
        inflexible[i - b] = true;
        again = true;
      }
    }
    if (!again) return fr;
  }
}

// Collapsed tracks bring no gap: three tracks with one collapsed and a gap of 10 count 10. The
// test for more than one also keeps the unsigned subtraction from wrapping at zero.
float gaps_within(const std::vector<Track>& tracks, std::size_t b, std::size_t e, float gap) {
  std::size_t shown = 0;
  for (std::size_t i = b; i < e; ++i)
    shown += tracks[i].collapsed ? 0 : 1;
  return shown > 1 ? gap * static_cast<float>(shown - 1) : 0.0f;
}

}  // namespace

// Sizes all tracks of the axis in place. limit and floor bound the content box and matter only
// where space isn't definite. Item areas must lie within the track list, as they are used as
// indexes unchecked.
void size_tracks(Context& cx, Grid& g, Axis axis, AvailableSpace space, OptF limit, OptF floor,
                 std::optional<AlignContent> content_alignment) {
  std::vector<Track>& tracks = g.tracks[axis];
  const float gap = g.gap[axis];
  // Initial sizes from the fixed sizing functions.
  for (Track& t : tracks) {
    t.base = t.min.unit == TrackUnit::Length ? t.min.value : 0.0f;
    t.limit = t.max.unit == TrackUnit::Length ? t.max.value : kInfinity;
    // A fixed minimum beats a smaller fixed maximum: 100 and 60 give a base and a limit of 100.
    t.limit = std::max(t.limit, t.base);
    t.infinitely_growable = false;
    t.planned = 0.0f;
  }
  Contributions c(cx, g, axis, space);
  std::vector<int> spans;  // of the items spanning several tracks, none flexible
  // Items hold one set of results for both axes, so values of an earlier pass must go. The loop
  // has to finish before anything is measured, since minimum() reads crosses_flexible.
  for (Item& it : g.items) {
    it.min_content = std::nullopt;
    it.max_content = std::nullopt;
    it.minimum = std::nullopt;
    it.crosses_flexible = false;
    for (int t = it.area[axis].start; t < it.area[axis].end; ++t)
      it.crosses_flexible = it.crosses_flexible || is_flexible(tracks[c.index(t)]);
    if (it.area[axis].span() > 1 && !it.crosses_flexible) spans.push_back(it.area[axis].span());
  }
  // Each span is handled once, smallest first, so wider items find tracks already grown by
  // narrower ones and ask only for the rest.
  std::sort(spans.begin(), spans.end());
  spans.erase(std::unique(spans.begin(), spans.end()), spans.end());

  // Items in one track each.
  std::vector<float> limits(tracks.size(), -1.0f);
  for (Item& it : g.items) {
    if (it.area[axis].span() != 1) continue;
    const std::size_t i = c.index(it.area[axis].start);
    Track& t = tracks[i];
    // Bases can grow at once here, without planned, because each item touches one track and a
    // maximum doesn't depend on item order.
    switch (t.min.unit) {
      case TrackUnit::MinContent:
        t.base = std::max(t.base, c.min_content(it));
        break;
      case TrackUnit::MaxContent:
        t.base = std::max(t.base, c.max_content(it));
        break;
      case TrackUnit::Auto:
        // A flexible track takes only the min-content contribution here, as the browser does:
        // its fr grows it to the max-content one, so factors below 1 leave it smaller.
        t.base = std::max(
            t.base,
            c.space().is_definite()
                ? c.minimum(it)
                : c.limited(it, t, c.space().kind == AvailableKind::MaxContent && !is_flexible(t)));
        break;
      default:
        break;
    }
    switch (t.max.unit) {
      case TrackUnit::MinContent:
        limits[i] = std::max(limits[i], c.min_content(it));
        break;
      case TrackUnit::MaxContent:
      case TrackUnit::Auto:
        limits[i] = std::max(limits[i], c.max_content(it));
        break;
      case TrackUnit::FitContent:
        // With a fit-content value of 200, a max-content size of 300 gives 200 and one of 120
        // stays 120.
        limits[i] = std::max(limits[i], std::min(c.max_content(it), t.max.value));
        break;
      default:
        break;
    }
  }
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    if (limits[i] >= 0.0f && std::isinf(tracks[i].limit)) tracks[i].limit = limits[i];
    if (tracks[i].max.unit == TrackUnit::FitContent && !std::isinf(tracks[i].limit)) {
      tracks[i].limit = std::min(tracks[i].limit, std::max(tracks[i].max.value, tracks[i].base));
    }
    // A minimum contribution can exceed the limit found from content: base 80 and limit 60 end
    // with a limit of 80.
    tracks[i].limit = std::max(tracks[i].limit, tracks[i].base);
  }

  // Items spanning several tracks, none flexible, by growing span.
  std::vector<std::size_t> chosen;
  auto intrinsic_min = [](const Track& t) { return is_intrinsic(t.min.unit); };
  auto content_min = [](const Track& t) {
    return t.min.unit == TrackUnit::MinContent || t.min.unit == TrackUnit::MaxContent;
  };
  const bool max_content_space = space.kind == AvailableKind::MaxContent;
  // Under a max-content constraint an auto minimum behaves like a max-content one.
  auto max_content_min = [max_content_space](const Track& t) {
    return t.min.unit == TrackUnit::MaxContent ||
           (t.min.unit == TrackUnit::Auto && max_content_space);
  };
  auto intrinsic_max = [](const Track& t) { return is_intrinsic_max(t.max.unit); };
  auto max_content_max = [](const Track& t) { return is_max_content_max(t.max.unit); };
  auto all = [](const Track&) { return true; };
  // Three steps raise bases, then two raise limits. Each is committed before the next, which
  // therefore asks only for what is still lacking. Bases go first because an infinite limit is
  // counted as its base.
  for (const int span : spans) {
    auto each = [&](auto step) {
      for (Item& it : g.items) {
        if (it.area[axis].span() != span || it.crosses_flexible) continue;
        const std::size_t b = c.index(it.area[axis].start);
        const std::size_t e = c.index(it.area[axis].end);
        step(it, b, e, gaps_within(tracks, b, e, gap));
      }
    };
    each([&](Item& it, std::size_t b, std::size_t e, float gaps) {
      distribute(tracks, b, e, c.intrinsic_minimum(it), gaps, Target::Base, intrinsic_min,
                 intrinsic_max, chosen);
    });
    commit(tracks, Target::Base, false);
    each([&](Item& it, std::size_t b, std::size_t e, float gaps) {
      distribute(tracks, b, e, c.min_content(it), gaps, Target::Base, content_min, intrinsic_max,
                 chosen);
    });
    commit(tracks, Target::Base, false);
    each([&](Item& it, std::size_t b, std::size_t e, float gaps) {
      distribute(tracks, b, e, c.max_content(it), gaps, Target::Base, max_content_min,
                 max_content_max, chosen);
    });
    commit(tracks, Target::Base, false);
    each([&](Item& it, std::size_t b, std::size_t e, float gaps) {
      distribute(tracks, b, e, c.min_content(it), gaps, Target::Limit, intrinsic_max, all, chosen);
    });
    // Infinite limits become finite here but stay growable, so the max-content step below can
    // raise them further before turning to the others.
    commit(tracks, Target::Limit, true);
    each([&](Item& it, std::size_t b, std::size_t e, float gaps) {
      distribute(tracks, b, e, c.max_content(it), gaps, Target::Limit, max_content_max, all,
                 chosen);
    });
    commit(tracks, Target::Limit, false);
  }

  // Items spanning several tracks, some flexible: only the flexible tracks grow, by their
  // factors.
  auto flexible_step = [&](auto affected, auto contribution) {
    for (Item& it : g.items) {
      if (it.area[axis].span() < 2 || !it.crosses_flexible) continue;
      const std::size_t b = c.index(it.area[axis].start);
      const std::size_t e = c.index(it.area[axis].end);
      float extra = contribution(it) - gaps_within(tracks, b, e, gap);
      float factors = 0.0f;
      std::size_t count = 0;
      for (std::size_t i = b; i < e; ++i) {
        extra -= tracks[i].base;
        if (is_flexible(tracks[i]) && affected(tracks[i])) {
          factors += tracks[i].max.value;
          ++count;
        }
      }
      if (!(extra > 0.0f) || count == 0) continue;
      for (std::size_t i = b; i < e; ++i) {
        Track& t = tracks[i];
        if (!is_flexible(t) || !affected(t)) continue;
        // An extra of 90 over 1fr and 2fr gives 30 and 60. If all factors are zero it is split
        // evenly, 45 each.
        const float share =
            factors > 0.0f ? extra * (t.max.value / factors) : extra / static_cast<float>(count);
        t.planned = std::max(t.planned, share);
      }
    }
    commit(tracks, Target::Base, false);
  };
  flexible_step(intrinsic_min, [&](Item& it) { return c.intrinsic_minimum(it); });
  flexible_step(content_min, [&](Item& it) { return c.min_content(it); });
  flexible_step(max_content_min, [&](Item& it) { return c.max_content(it); });

  // No limit may stay infinite, as the maximizing below can copy limits into bases. Flexible
  // tracks end with limit equal to base, so they gain nothing there and grow by their fr instead.
  for (Track& t : tracks) {
    if (std::isinf(t.limit)) t.limit = t.base;
  }

  // Maximize: free space goes to the base sizes, up to the growth limits.
  float free = 0.0f;
  // Under a min-content constraint free stays 0 and the tracks keep their bases. Under max-content
  // it is infinite unless the box has a limit.
  if (space.is_definite()) {
    free = space.value - track_total(tracks, gap);
  } else if (space.kind == AvailableKind::MaxContent) {
    free = limit ? *limit - track_total(tracks, gap) : kInfinity;
  }
  if (std::isinf(free)) {
    for (Track& t : tracks)
      t.base = t.limit;
  } else if (free > 0.0f) {
    chosen.clear();
    for (std::size_t i = 0; i < tracks.size(); ++i)
      chosen.push_back(i);
    auto room = [&](std::size_t i) { return tracks[i].limit - tracks[i].base; };
    // Same sweep as in distribute: 30 free over rooms of 5 and 40 gives 5 and 25.
    std::sort(chosen.begin(), chosen.end(),
              [&](std::size_t x, std::size_t y) { return room(x) < room(y); });
    for (std::size_t k = 0; k < chosen.size(); ++k) {
      const float share = free / static_cast<float>(chosen.size() - k);
      const float give = std::min(share, room(chosen[k]));
      tracks[chosen[k]].base += give;
      free -= give;
    }
  }

  // Flexible tracks take their share of an fr.
  bool any_flexible = false;
  for (const Track& t : tracks)
    any_flexible = any_flexible || is_flexible(t);
  if (any_flexible && space.kind != AvailableKind::MinContent) {
    std::vector<bool> inflexible;
    const float all_gaps = gap_total(tracks, gap);
    float fr = 0.0f;
    if (space.is_definite()) {
      fr = find_fr(tracks, 0, tracks.size(), space.value, all_gaps, inflexible);
    } else {
      // Without a definite space the fr must be large enough for every flexible track's base and
      // every crossing item's max-content size. A base of 50 asks for 25 at 2fr, and for 50, not
      // 100, at 0.5fr.
      for (const Track& t : tracks) {
        if (is_flexible(t)) fr = std::max(fr, t.base / std::max(t.max.value, 1.0f));
      }
      for (Item& it : g.items) {
        if (!it.crosses_flexible) continue;
        const std::size_t b = c.index(it.area[axis].start);
        const std::size_t e = c.index(it.area[axis].end);
        fr = std::max(fr, find_fr(tracks, b, e, c.max_content(it), gaps_within(tracks, b, e, gap),
                                  inflexible));
      }
      // Within the content box's limits.
      float total = all_gaps;
      for (const Track& t : tracks)
        total += is_flexible(t) ? std::max(t.base, fr * t.max.value) : t.base;
      // Two 1fr tracks with an fr of 100 and no gaps total 200. A floor of 300 raises the fr to
      // 150; a limit of 160 lowers it to 80, though bases above their share still hold.
      if (floor && total < *floor) {
        fr = find_fr(tracks, 0, tracks.size(), *floor, all_gaps, inflexible);
      } else if (limit && total > *limit) {
        fr = find_fr(tracks, 0, tracks.size(), *limit, all_gaps, inflexible);
      }
    }
    for (Track& t : tracks) {
      if (is_flexible(t)) t.base = std::max(t.base, fr * t.max.value);
    }
  }

  // Auto tracks stretch over what is left, unless content alignment says otherwise.
  if (!content_alignment || *content_alignment == AlignContent::Stretch) {
    // In indefinite space only the floor gives a size to fill; without one nothing stretches. With
    // 200 of room, a total of 140 and two auto tracks, each gains 30 whatever its size.
    const OptF room = space.is_definite() ? OptF(space.value) : floor;
    if (room) {
      const float left = *room - track_total(tracks, gap);
      std::size_t count = 0;
      for (const Track& t : tracks)
        count += t.max.unit == TrackUnit::Auto && !t.collapsed ? 1 : 0;
      if (left > 0.0f && count > 0) {
        for (Track& t : tracks) {
          if (t.max.unit == TrackUnit::Auto && !t.collapsed) {
            t.base += left / static_cast<float>(count);
          }
        }
      }
    }
  }
}

// between must already include the gap, since none is added here. With leading 5, between 10 and
// sizes 20 and 30, the tracks start at 5 and 35. A collapsed track gets a position but adds no
// spacing, even when it comes first.
void position_tracks(std::vector<Track>& tracks, float leading, float between) {
  float at = leading;
  bool first = true;
  for (Track& t : tracks) {
    if (!t.collapsed) {
      if (!first) at += between;
      first = false;
    }
    t.position = at;
    at += t.base;
  }
}

}  // namespace plat::layout::detail::grid
