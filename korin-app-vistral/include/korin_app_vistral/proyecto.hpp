// The project sidebar beside the piano roll: a rail with one tooth per open project and a "＋"
// that opens a new one; its drawer lists the active project's versions (newest first, on a
// painted history lane) under "＋ guardar versión", then the score's tracks with their "ver" and
// "mute" checks. Both lists follow the sidebar's search text. Rebuilt from the model on every
// redraw; every control only sends a message. `left_sidebar` and `left_multiselect_overlay` are
// declared with the other screens (screens.hpp).
//
//   MsgView left = proyecto::left_sidebar(model, theme);
//   std::optional<MsgView> popup = proyecto::left_multiselect_overlay(model, theme, 100.f);
//   MsgView list = proyecto::version_graph(project, proyecto::normalise_query("  Bajo "), theme);
//   proyecto::paint_lane(scene, rect, lane);  // what each version row's lane node paints
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "korin_app_vistral/screens.hpp"
#include "korin_proyecto/proyecto.hpp"

namespace korin_app_vistral::proyecto {

// A track row's enter animation: key base + track index, so a track the filter lets through
// again (or a new one) slides in.
inline constexpr std::uint64_t kTrackRowEnterKey = 0xc300000;
inline constexpr std::chrono::milliseconds kTrackRowEnter{160};
inline constexpr float kRailWidth = 46.f;

// A tooth's glyph: the name's first character upper-cased by full case mapping (one to three
// characters: "ß" gives "SS"), or the decimal index + 1 for an empty name.
std::string tooth_glyph(std::string_view name, std::size_t index);

// The search text as the lists compare it: trimmed of white space, then lower-cased by full
// case mapping (root locale, whatever the process's).
std::string normalise_query(std::string_view query);

// Whether `text`, lower-cased, holds the normalised query (always, for an empty one).
bool passes(std::string_view text, std::string_view query);

// A collapsible section's header: "▾ " or "▸ " and the title; a click sends `on_click`.
MsgView section_header(std::string_view title, bool open, msg::Msg on_click,
                       const vistral_theme::Theme& theme);
// A full-width button in a 28 px row.
MsgView full_button(std::string_view text, const vistral_theme::Theme& theme, msg::Msg on_click);
// A 46 × 24 toggle: "✓" and the label on the accent while on, the label alone otherwise.
MsgView check(std::string_view label, bool on, const vistral_theme::Theme& theme,
              msg::Msg on_click);

// The six bytes a version row's lane painter captures when the row is built.
struct Lane {
  bool first = false;                    // the row is the first listed
  bool last = false;                     // the row is the last listed
  bool current = false;                  // the row's version is the project's head
  std::array<std::uint8_t, 3> accent{};  // `Theme::accent` as bytes

  bool operator==(const Lane&) const = default;
};

// Where a row sits in the list and whether it is the head.
struct RowPlace {
  bool current = false;
  bool first = false;
  bool last = false;
};

using Version = std::pair<korin_proyecto::Key, korin_proyecto::Commit>;

// The versions of `historia` whose message holds the query, newest first, as a column of 30 px
// rows; or, when none is listed, the one-line text that says why.
MsgView version_graph(const korin_proyecto::Proyecto& project, std::string_view query,
                      const vistral_theme::Theme& theme);
// One version: its lane node and a button that restores it ("  (actual)" after the head's
// message).
MsgView commit_row(std::string_view message, RowPlace place, const Version& version,
                   const vistral_theme::Theme& theme);

// The lane of one row, centred 11 px in and 15 px down: a 1.4 px line through the row (from the
// marker on the first row, to it on the last) and the marker over it, 10 × 10 in the accent for
// the head, 7 × 7 in a light grey otherwise.
void paint_lane(plat::vector::Scene& scene, vistral_compositor::PaintRect rect, const Lane& lane);

}  // namespace korin_app_vistral::proyecto
