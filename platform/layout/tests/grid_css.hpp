// The grid properties of a fixture page's inline style, read into the engine's style: track
// lists (repeat, minmax, fit-content, line names), area strings, auto tracks, auto flow and
// placements by line, name, span and area.
#pragma once

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "plat/layout/style.hpp"

namespace plat::layout::grid_css {

// Splits at blanks outside parentheses, brackets and quotes.
inline std::vector<std::string> tokens(const std::string& v) {
  // A comma outside brackets separates as well, and runs of separators give no empty tokens. So
  // "minmax(10px, 1fr) auto" is two tokens, and the inside of the first one splits again into
  // "10px" and "1fr".
  std::vector<std::string> out;
  std::string cur;
  int depth = 0;
  char quote = 0;
  for (char c : v) {
    // Inside quotes blanks and brackets are plain text, and both quote marks stay in the token. A
    // row of area names thus arrives whole, for areas() to strip and split.
    if (quote) {
      cur += c;
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '\'' || c == '"') quote = c;
    if (c == '(' || c == '[') ++depth;
    if (c == ')' || c == ']') --depth;
    if ((c == ' ' || c == ',') && depth == 0) {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
      continue;
    }
    cur += c;
  }
  // The last token has no separator after it to push it out.
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// The token must contain an opening bracket and end with the closing one. In "minmax(10px, 1fr)"
// the bracket is at 6 of 17 characters, so 17 − 6 − 2 = 9 are kept: "10px, 1fr". Searching from
// the front picks the outermost pair when brackets nest.
inline std::string inside(const std::string& t) {
  const auto open = t.find_first_of("([");
  return t.substr(open + 1, t.size() - open - 2);
}

// std::stof reads the leading number and ignores the unit behind it, but throws if there is no
// number. Percentages are stored as fractions, so "25%" becomes 0.25.
inline TrackSizing sizing(const std::string& t) {
  if (t == "auto") return {TrackUnit::Auto, 0.0f, false};
  if (t == "min-content") return {TrackUnit::MinContent, 0.0f, false};
  if (t == "max-content") return {TrackUnit::MaxContent, 0.0f, false};
  if (t.starts_with("fit-content(")) {
    const std::string arg = inside(t);
    // The unit FitContent does not say what its argument is, so the last field marks a percentage:
    // "fit-content(50%)" gives 0.5 and true.
    if (arg.ends_with("%")) return {TrackUnit::FitContent, std::stof(arg) / 100.0f, true};
    return {TrackUnit::FitContent, std::stof(arg), false};
  }
  if (t.ends_with("fr")) return {TrackUnit::Fraction, std::stof(t), false};
  if (t.ends_with("%")) return {TrackUnit::Percent, std::stof(t) / 100.0f, false};
  return {TrackUnit::Length, std::stof(t), false};
}

inline TrackSize track_size(const std::string& t) {
  if (t.starts_with("minmax(")) {
    const auto parts = tokens(inside(t));
    return {sizing(parts.at(0)), sizing(parts.at(1))};
  }
  // A single size serves as both minimum and maximum.
  const TrackSizing s = sizing(t);
  return {s, s};
}

inline std::vector<std::string> names(const std::string& t) {
  return tokens(inside(t));
}

struct Template {
  std::vector<TrackTemplate> entries;
  // There is one list more than there are entries: list i holds the names of the line before entry
  // i, and the last list those of the closing line.
  std::vector<std::vector<std::string>> line_names;
};

// "[a] 100px [b] repeat(2, 1fr) [c]" gives two entries and the name lists {a}, {b}, {c}. For
// "none" there are no entries and a single empty list.
inline Template track_list(const std::string& v) {
  Template out;
  std::vector<std::string> pending;
  for (const std::string& t : tokens(v)) {
    if (t == "none") continue;
    if (t.starts_with("[")) {
      for (const std::string& n : names(t))
        pending.push_back(n);
      continue;
    }
    // The list is pushed even when it is empty, since skipping it would shift the names of the
    // lines that follow.
    out.line_names.push_back(pending);
    pending.clear();
    TrackTemplate e;
    if (!t.starts_with("repeat(")) {
      e.tracks = {track_size(t)};
      out.entries.push_back(e);
      continue;
    }
    // The first token is the count or keyword, the rest are tracks and names. "repeat(2, [a] 1fr
    // [b])" yields one track with the lists {a} and {b}, so the repeated part keeps the same
    // one-extra rule as the whole template. The tracks are stored once and not multiplied out
    // here.
    const auto body = tokens(inside(t));
    e.repeated = true;
    if (body.at(0) == "auto-fill") {
      e.repeat_kind = RepeatKind::AutoFill;
    } else if (body.at(0) == "auto-fit") {
      e.repeat_kind = RepeatKind::AutoFit;
    } else {
      e.count = static_cast<std::uint16_t>(std::stoi(body.at(0)));
    }
    std::vector<std::string> inner_pending;
    for (std::size_t i = 1; i < body.size(); ++i) {
      if (body[i].starts_with("[")) {
        for (const std::string& n : names(body[i]))
          inner_pending.push_back(n);
        continue;
      }
      e.line_names.push_back(inner_pending);
      inner_pending.clear();
      e.tracks.push_back(track_size(body[i]));
    }
    e.line_names.push_back(inner_pending);
    out.entries.push_back(e);
  }
  out.line_names.push_back(pending);
  return out;
}

inline std::vector<TrackSize> auto_tracks(const std::string& v) {
  std::vector<TrackSize> out;
  for (const std::string& t : tokens(v))
    out.push_back(track_size(t));
  return out;
}

// 'a a b' 'c . b': each name's bounding rectangle of cells.
inline std::vector<GridArea> areas(const std::string& v) {
  std::map<std::string, GridArea> found;
  // The map sorts by name, so this list keeps the order in which the names first appear.
  std::vector<std::string> order;
  std::uint16_t row = 1;
  for (const std::string& quoted : tokens(v)) {
    // Drops the quote marks that tokens() left on the row.
    const std::string cells = quoted.substr(1, quoted.size() - 2);
    std::uint16_t col = 1;
    for (const std::string& name : tokens(cells)) {
      if (name != ".") {
        // Lines count from 1 and an end is the line after the last cell. In 'a a b' 'c . b' the
        // name b starts with rows 1 to 2 and columns 3 to 4, and the second row moves its row end
        // to 3. An existing area is not replaced, its ends only move outwards.
        auto [it, fresh] =
            found.try_emplace(name, GridArea{name, row, static_cast<std::uint16_t>(row + 1), col,
                                             static_cast<std::uint16_t>(col + 1)});
        if (fresh) order.push_back(name);
        GridArea& a = it->second;
        a.row_end = std::max<std::uint16_t>(a.row_end, static_cast<std::uint16_t>(row + 1));
        a.column_end = std::max<std::uint16_t>(a.column_end, static_cast<std::uint16_t>(col + 1));
      }
      // A dot makes no area but still takes up a column.
      ++col;
    }
    ++row;
  }
  std::vector<GridArea> out;
  for (const std::string& n : order)
    out.push_back(found.at(n));
  return out;
}

inline bool is_integer(const std::string& t) {
  char* end = nullptr;
  std::strtol(t.c_str(), &end, 10);
  // The whole text must have been read, so "-1" passes and "2a" does not. Empty text would also
  // stop at the terminator, which is why it is ruled out separately.
  return !t.empty() && *end == '\0';
}

// auto, 3, -1, span 2, name, name 2, -1 name, span name, span 2 name.
inline GridPlacement placement(const std::string& v) {
  // The words are gathered first and the kind is chosen afterwards, so "name 2" and "2 name" mean
  // the same. An index of 0 stands for no number given, and "auto" alone leaves the default
  // placement.
  GridPlacement p;
  bool span = false;
  for (const std::string& t : tokens(v)) {
    if (t == "auto") continue;
    if (t == "span") {
      span = true;
    } else if (is_integer(t)) {
      p.index = static_cast<std::int16_t>(std::stoi(t));
    } else {
      p.name = t;
    }
  }
  if (span) {
    p.kind = p.name.empty() ? PlacementKind::Span : PlacementKind::NamedSpan;
    // A span without a number covers one: "span a" becomes a named span with index 1.
    if (p.index == 0) p.index = 1;
  } else if (!p.name.empty()) {
    p.kind = PlacementKind::NamedLine;
  } else if (p.index != 0) {
    p.kind = PlacementKind::Line;
  }
  return p;
}

// A missing end repeats a name given alone, else is auto.
inline GridPlacement omitted(const GridPlacement& given) {
  // For "a" the end is a as well, while "2" and "a 2" get the default placement.
  return given.kind == PlacementKind::NamedLine && given.index == 0 ? given : GridPlacement{};
}

inline std::vector<std::string> slashed(const std::string& v) {
  std::vector<std::string> out;
  std::string::size_type from = 0;
  for (;;) {
    const auto slash = v.find('/', from);
    // Without a slash the whole text is the one part, so callers can read parts[0] even for empty
    // text. Blanks around a slash stay in and are dropped later by tokens().
    out.push_back(v.substr(from, slash == std::string::npos ? std::string::npos : slash - from));
    if (slash == std::string::npos) return out;
    from = slash + 1;
  }
}

inline Line<GridPlacement> line(const std::string& v) {
  const auto parts = slashed(v);
  const GridPlacement start = placement(parts[0]);
  return {start, parts.size() > 1 ? placement(parts[1]) : omitted(start)};
}

// grid-area: row-start / column-start / row-end / column-end.
inline void area(const std::string& v, Style& s) {
  const auto parts = slashed(v);
  // The column start falls back on the row start, and each end on its own start. A lone name
  // therefore reaches all four sides, while "1 / 2" leaves both ends at the default.
  const GridPlacement rs = placement(parts[0]);
  const GridPlacement cs = parts.size() > 1 ? placement(parts[1]) : omitted(rs);
  const GridPlacement re = parts.size() > 2 ? placement(parts[2]) : omitted(rs);
  const GridPlacement ce = parts.size() > 3 ? placement(parts[3]) : omitted(cs);
  s.grid_row = {rs, re};
  s.grid_column = {cs, ce};
}

inline GridAutoFlow auto_flow(const std::string& v) {
  // The row is the fallback, so "dense" alone gives RowDense.
  const bool dense = v.find("dense") != std::string::npos;
  if (v.find("column") != std::string::npos) {
    return dense ? GridAutoFlow::ColumnDense : GridAutoFlow::Column;
  }
  return dense ? GridAutoFlow::RowDense : GridAutoFlow::Row;
}

// Reads one grid property into the style; false for a property that is not one.
inline bool apply(const std::string& k, const std::string& v, Style& s) {
  // Each call overwrites what an earlier one stored, so declarations must be applied in their
  // written order for the last one to win. For an unknown property the style is left as it was.
  if (k == "grid-template-columns") {
    // Tracks and names are replaced together, because the name lists are matched to the entries by
    // position.
    Template t = track_list(v);
    s.grid_template_columns = t.entries;
    s.grid_column_names = t.line_names;
  } else if (k == "grid-template-rows") {
    Template t = track_list(v);
    s.grid_template_rows = t.entries;
    s.grid_row_names = t.line_names;
  } else if (k == "grid-template-areas") {
    s.grid_template_areas = areas(v);
  } else if (k == "grid-auto-columns") {
    s.grid_auto_columns = auto_tracks(v);
  } else if (k == "grid-auto-rows") {
    s.grid_auto_rows = auto_tracks(v);
  } else if (k == "grid-auto-flow") {
    s.grid_auto_flow = auto_flow(v);
  } else if (k == "grid-row") {
    s.grid_row = line(v);
  } else if (k == "grid-column") {
    s.grid_column = line(v);
  } else if (k == "grid-row-start") {
    // The single-side properties change their own side only, so a name given here is not repeated
    // at the end as it is for grid-row.
    s.grid_row.start = placement(v);
  } else if (k == "grid-row-end") {
    s.grid_row.end = placement(v);
  } else if (k == "grid-column-start") {
    s.grid_column.start = placement(v);
  } else if (k == "grid-column-end") {
    s.grid_column.end = placement(v);
  } else if (k == "grid-area") {
    area(v, s);
  } else {
    return false;
  }
  return true;
}

}  // namespace plat::layout::grid_css
