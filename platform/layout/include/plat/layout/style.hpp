// The layout style of one node: the CSS box model, flexbox, block and grid properties the
// engine reads. Percentages are stored as fractions (50% is 0.5). Two styles are equal when
// every field is equal, floats compared by their bit patterns, so a cached layout survives
// only an exactly identical style.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "plat/layout/geometry.hpp"

namespace plat::layout {

enum class Unit : std::uint8_t { Length, Percent, Auto };

// A length in pixels or a percentage of the containing block; never auto (padding, border, gap).
struct Length {
  Unit unit = Unit::Length;  // never Auto
  float value = 0.0f;        // pixels, or the percentage as a fraction

  static constexpr Length length(float px) { return {Unit::Length, px}; }
  static constexpr Length percent(float fraction) { return {Unit::Percent, fraction}; }
  friend bool operator==(const Length& a, const Length& b);
};

// A length, a percentage or auto (sizes, margins, insets, flex basis). A default one is auto;
// every Length is one.
struct LengthOrAuto {
  Unit unit = Unit::Auto;
  float value = 0.0f;  // pixels, or the percentage as a fraction

  constexpr LengthOrAuto() = default;
  constexpr LengthOrAuto(Length l) : unit(l.unit), value(l.value) {}  // NOLINT: a length is one
  static constexpr LengthOrAuto length(float px) { return Length::length(px); }
  static constexpr LengthOrAuto percent(float fraction) { return Length::percent(fraction); }
  static constexpr LengthOrAuto auto_() { return {}; }
  constexpr bool is_auto() const { return unit == Unit::Auto; }
  friend bool operator==(const LengthOrAuto& a, const LengthOrAuto& b);
};

// The short forms: px(10), pct(50) (half the containing block), auto_length.
constexpr Length px(float pixels) {
  return Length::length(pixels);
}
constexpr Length pct(float percent) {
  return Length::percent(percent / 100.0f);
}
inline constexpr LengthOrAuto auto_length{};

// A margin's side left out of an initialiser is 0, as CSS's initial margin; auto only where
// asked for. (Insets and sizes left out stay auto.)
struct ZeroLength {
  static constexpr LengthOrAuto value() { return px(0.0f); }
};
using Margins = Sides<LengthOrAuto, ZeroLength>;

enum class Display : std::uint8_t { Flex, Block, Grid, None };
enum class Position : std::uint8_t { Relative, Absolute };
enum class BoxSizing : std::uint8_t { BorderBox, ContentBox };
// Hidden and Scroll make a box a scroll container (a flex item's automatic minimum size is then
// zero); Scroll also reserves `scrollbar_width` for a scroll bar.
enum class Overflow : std::uint8_t { Visible, Clip, Hidden, Scroll };
enum class FlexDirection : std::uint8_t { Row, Column, RowReverse, ColumnReverse };
enum class FlexWrap : std::uint8_t { NoWrap, Wrap, WrapReverse };
// align-items, align-self, justify-items, justify-self.
enum class AlignItems : std::uint8_t { Start, End, FlexStart, FlexEnd, Center, Baseline, Stretch };
// align-content, justify-content.
enum class AlignContent : std::uint8_t {
  Start,
  End,
  FlexStart,
  FlexEnd,
  Center,
  Stretch,
  SpaceBetween,
  SpaceEvenly,
  SpaceAround,
};

// Grid properties. Percentages of tracks and gaps resolve against the grid's content box; where
// it has no definite size, percentage tracks size as auto and percentage gaps as zero.
enum class TrackUnit : std::uint8_t {
  Auto,
  MinContent,
  MaxContent,
  Length,
  Percent,
  Fraction,    // max sizing only
  FitContent,  // max sizing only; value is a length, or a fraction with fit_percent
};

struct TrackSizing {
  TrackUnit unit = TrackUnit::Auto;
  float value = 0.0f;
  bool fit_percent = false;
  friend bool operator==(const TrackSizing& a, const TrackSizing& b);
};

// minmax(min, max); a plain track size has min == max (fr and fit-content resolve their
// minimum as auto).
struct TrackSize {
  TrackSizing min;
  TrackSizing max;
  friend bool operator==(const TrackSize&, const TrackSize&) = default;
};

enum class RepeatKind : std::uint8_t { Count, AutoFill, AutoFit };

// One entry of a grid template: a single track (repeat_kind Count, count 1, one track, no
// names) or a repeat() of tracks with the line names between them. Auto-fill and auto-fit
// repeat as often as fits the definite size (else the maximum size, else once), each track
// counting as at least 1 px; auto-fit then drops the repeated tracks that no item occupies.
// Only the first auto repeat of a template repeats automatically; a later one counts once.
struct TrackTemplate {
  RepeatKind repeat_kind = RepeatKind::Count;
  std::uint16_t count = 1;
  std::vector<TrackSize> tracks;
  std::vector<std::vector<std::string>> line_names;  // tracks.size() + 1 lists inside a repeat
  bool repeated = false;                             // false: a single track
  friend bool operator==(const TrackTemplate&, const TrackTemplate&) = default;
};

enum class GridAutoFlow : std::uint8_t { Row, Column, RowDense, ColumnDense };

enum class PlacementKind : std::uint8_t { Auto, Line, NamedLine, Span, NamedSpan };

// A grid line placement: auto, a line number (negative from the end), a named line (the n-th
// of that name, negative from the end), or a span of tracks (optionally up to a named line).
// A named line with index 0 is the name alone: the first line named "<name>-start" (for a start)
// or "<name>-end" (for an end), as an area gives, else the first line of that name. Lines too
// few for a number or an occurrence are implicit ones past the explicit grid. Lines are clamped
// to -10000..10000 and spans to 1..10000.
struct GridPlacement {
  PlacementKind kind = PlacementKind::Auto;
  std::int16_t index = 0;  // line number, occurrence of a name, or span count
  std::string name;
  friend bool operator==(const GridPlacement&, const GridPlacement&) = default;
};

// A named area of grid-template-areas, by its 1-based line numbers (end lines exclusive). Its
// lines are also named "<name>-start" and "<name>-end", and the explicit grid reaches at least
// as far as its areas.
struct GridArea {
  std::string name;
  std::uint16_t row_start = 0;
  std::uint16_t row_end = 0;
  std::uint16_t column_start = 0;
  std::uint16_t column_end = 0;
  friend bool operator==(const GridArea&, const GridArea&) = default;
};

struct Style {
  Display display = Display::Flex;
  BoxSizing box_sizing = BoxSizing::BorderBox;
  Point<Overflow> overflow{Overflow::Visible, Overflow::Visible};
  float scrollbar_width = 0.0f;
  Position position = Position::Relative;
  Sides<LengthOrAuto> inset{};
  Size<LengthOrAuto> size{};
  Size<LengthOrAuto> min_size{};
  Size<LengthOrAuto> max_size{};
  std::optional<float> aspect_ratio;  // width / height
  Margins margin{};
  Sides<Length> padding{};
  Sides<Length> border{};
  Size<Length> gap{};  // width: between columns, height: between rows
  // Absent alignment values act as CSS's `normal`: stretch for items, flex-start packing for
  // content.
  std::optional<AlignItems> align_items;
  std::optional<AlignItems> align_self;
  std::optional<AlignItems> justify_items;
  std::optional<AlignItems> justify_self;
  std::optional<AlignContent> align_content;
  std::optional<AlignContent> justify_content;
  FlexDirection flex_direction = FlexDirection::Row;
  FlexWrap flex_wrap = FlexWrap::NoWrap;
  LengthOrAuto flex_basis = auto_length;
  float flex_grow = 0.0f;
  float flex_shrink = 1.0f;
  std::vector<TrackTemplate> grid_template_rows;
  std::vector<TrackTemplate> grid_template_columns;
  // Line names outside repeats: list i names the line before template entry i (a repeat is one
  // entry), the last list the line after the last entry; names inside a repeat are its own.
  std::vector<std::vector<std::string>> grid_row_names;
  std::vector<std::vector<std::string>> grid_column_names;
  std::vector<GridArea> grid_template_areas;
  std::vector<TrackSize> grid_auto_rows;
  std::vector<TrackSize> grid_auto_columns;
  GridAutoFlow grid_auto_flow = GridAutoFlow::Row;
  Line<GridPlacement> grid_row{};
  Line<GridPlacement> grid_column{};

  // Every field equal, floats by bit pattern.
  friend bool operator==(const Style& a, const Style& b);
};

}  // namespace plat::layout
