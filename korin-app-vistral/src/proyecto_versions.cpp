// The version list of the project sidebar and its history lane. The lane's geometry is worked in
// float, as the layout hands it, and widened to double only where the scene takes it.
#include <utility>
#include <vector>

#include "button/button.hpp"
#include "korin_app_vistral/paint.hpp"
#include "korin_app_vistral/proyecto.hpp"
#include "loqen_localize/korin_ids.hpp"
#include "loqen_localize/localize.hpp"
#include "scene_draw.hpp"

namespace korin_app_vistral::proyecto {

namespace {

namespace lay = plat::layout;
namespace pv = plat::vector;
namespace vc = vistral_compositor;
using msg::Msg;

// Three flags and three accent bytes. Adding a field to Lane stops the build here, as a reminder
// that each row's paint closure carries a copy.
static_assert(sizeof(Lane) == 6, "a row's painter captures six bytes");

constexpr float kRowHeight = 30.f;
constexpr pv::Color kLine{110.f / 255.f, 112.f / 255.f, 130.f / 255.f, 160.f / 255.f};
constexpr pv::Color kMarker{180.f / 255.f, 184.f / 255.f, 200.f / 255.f, 1.f};

using draw::at;

// A row's button and its holder take the width the lane leaves.
MsgView slot(float height) {
  return screens::node()
      .size({lay::pct(0.f), lay::px(height)})
      .flex_grow(1.f)
      .flex_shrink(1.f)
      .flex_basis(lay::auto_length);
}

MsgView empty_text(std::string text, const vistral_theme::Theme& theme) {
  return screens::node()
      .size({lay::pct(100.f), lay::px(20.f)})
      .align_items(lay::AlignItems::Center)
      .child(MsgView()
                 .text_aligned(std::move(text), 10.f, theme.fg_muted, vc::TextAlign::Start)
                 .size({lay::pct(0.f), lay::auto_length})
                 .flex_grow(1.f)
                 .flex_shrink(1.f));
}

}  // namespace

// Draws one row's piece of the history line and then its square marker on top. Rows are stacked
// without a gap, so the pieces join into one line.
void paint_lane(pv::Scene& scene, vc::PaintRect r, const Lane& lane) {
  // The centre of the lane: half of its 22 px width, and below it half of the 30 px row. Changing
  // either size means changing these offsets.
  const float cx = r.x + 11.f;
  const float cy = r.y + 15.f;
  pv::BezPath path;
  // The first row's line starts at its marker and the last row's ends there, so nothing sticks out
  // past the list. A single row is both, which leaves a line of no length under the marker.
  path.move_to(at(cx, lane.first ? cy : r.y));
  path.line_to(at(cx, lane.last ? cy : r.y + r.h));
  scene.stroke(pv::Stroke{.width = 1.4}, pv::Affine::identity(), kLine, std::nullopt, path);

  // Half the marker's side: the current version gets a 10 px square in the accent colour, the
  // others 7 px in grey.
  const double half = lane.current ? 5.0 : 3.5;
  const pv::Color colour = lane.current ? pv::Color{static_cast<float>(lane.accent[0]) / 255.f,
                                                    static_cast<float>(lane.accent[1]) / 255.f,
                                                    static_cast<float>(lane.accent[2]) / 255.f, 1.f}
                                        : kMarker;
  const double x = static_cast<double>(cx);
  const double y = static_cast<double>(cy);
  scene.fill(pv::FillRule::NonZero, pv::Affine::identity(), colour, std::nullopt,
             pv::rect_path({x - half, y - half, x + half, y + half}));
}

// A row is the painted lane plus a button that asks to restore this version, named by
// version.first. The current version differs in its label, text colour and marker, but its button
// sends the same kind of message.
MsgView commit_row(std::string_view message, RowPlace place, const Version& version,
                   const vistral_theme::Theme& theme) {
  // The accent is reduced to bytes here, so the paint closure copies a small value and does not
  // refer to the theme.
  const Lane lane{.first = place.first,
                  .last = place.last,
                  .current = place.current,
                  .accent = paint::color_bytes(theme.accent)};
  MsgView lane_node =
      screens::node()
          .size({lay::px(22.f), lay::px(kRowHeight)})
          .paint_with([lane](pv::Scene& scene, vistral_text::TypesetterProsa&, vc::PaintRect rect) {
            paint_lane(scene, rect, lane);
          });

  std::string label(message);
  if (place.current) label += "  (actual)";
  const button::ButtonPalette palette{.bg = theme.bg_button,
                                      .bg_hover = theme.bg_button_hover,
                                      .fg = place.current ? theme.fg_text : theme.fg_muted,
                                      .radius = 5.0};
  MsgView restore =
      button::button_styled<Msg>(label, button::button_default_style(), vc::TextAlign::Center,
                                 palette, Msg(Msg::RestoreVersion{version.first}));
  return screens::node()
      .size({lay::pct(100.f), lay::px(kRowHeight)})
      .align_items(lay::AlignItems::Center)
      .children(vc::views(std::move(lane_node), slot(kRowHeight).child(std::move(restore))));
}

// Shows the project's history in reverse order, filtered by message. The query must already be
// normalised, as drawer_body does, because passes compares it as it stands.
MsgView version_graph(const korin_proyecto::Proyecto& project, std::string_view query,
                      const vistral_theme::Theme& theme) {
  namespace ids = loqen_localize::korin_ids;
  // kept holds pointers into this vector, so it must stay alive and unchanged until the rows are
  // built.
  const std::vector<Version> history = project.historia();
  std::vector<const Version*> kept;
  for (auto it = history.rbegin(); it != history.rend(); ++it)
    if (passes(it->second.message, query)) kept.push_back(&*it);

  // An empty query means there are no versions at all; with a query, versions may exist but none
  // matches, and the text says so.
  if (kept.empty())
    return empty_text(
        loqen_localize::t(query.empty() ? ids::no_versions : ids::no_matching_versions), theme);

  const std::size_t n = kept.size();
  vc::Views<Msg> rows;
  rows.reserve(n);
  for (std::size_t k = 0; k < n; ++k) {
    const Version& v = *kept[k];
    // First and last refer to the filtered list, so the line ends neatly at its visible rows. If
    // the project has no head, or the head is filtered out, no row is marked as current.
    const RowPlace place{
        .current = project.head && *project.head == v.first, .first = k == 0, .last = k + 1 == n};
    rows.push_back(commit_row(v.second.message, place, v, theme));
  }
  // The height is fixed from the row count: 4 versions take 120 px.
  return screens::node()
      .flex_direction(lay::FlexDirection::Column)
      .size({lay::pct(100.f), lay::px(kRowHeight * static_cast<float>(n))})
      .children(std::move(rows));
}

}  // namespace korin_app_vistral::proyecto
