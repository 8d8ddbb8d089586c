// The project sidebar in the window: its teeth and their messages, the drawer's sections, the
// search over tracks and versions, the track rows, the version list with its lane read back from
// the scene, the layout-options popup, and pictures of it for a person to look at.
#include <gtest/gtest.h>
#include <unicode/uloc.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "korin_app_vistral/proyecto.hpp"
#include "korin_app_vistral/update.hpp"
#include "layout_popup.hpp"
#include "loqen_localize/localize.hpp"
#include "plat/vector/png.hpp"
#include "rag_sidebar/drawer.hpp"
#include "support/scene_commands.hpp"
#include "test_colours.hpp"
#include "test_platform.hpp"
#include "window_probe.hpp"

namespace {

namespace fs = std::filesystem;
namespace pv = plat::vector;
namespace proyecto = korin_app_vistral::proyecto;
namespace rs = rag_sidebar::msg;
using korin_app_vistral::appmodel::Model;
using korin_app_vistral::msg::Msg;
using korin_core::Score;
using korin_core::Track;
using korin_editor_core::EditCommand;
using korin_proyecto::Proyecto;
using korin_test::named_tracks;
using korin_test::rgba8;
using korin_test::TestPlatform;
using korin_test::Window;
using vistral_test::Cmd;
using vistral_test::commands;
using vistral_test::of_kind;

// Expected paint colours of the version lane: the line, the marker of a version that is not the
// head, and the accent that marks the head.
const pv::Color kLaneLine = rgba8(110, 112, 130, 160);
const pv::Color kOtherMarker = rgba8(180, 184, 200, 255);
const pv::Color kDarkAccent = rgba8(110, 140, 220, 255);

// A project whose versions carry these messages, sealed in this order; the last is the head.
Proyecto sealed(std::string nombre, const std::vector<std::string>& messages) {
  // An empty list of messages gives a project without versions and without a head.
  Proyecto p = Proyecto::nuevo(std::move(nombre), named_tracks({"pista 1"}));
  for (std::size_t k = 0; k < messages.size(); ++k) {
    Score s = named_tracks({"pista 1"});
    // The tempos run 100, 101, 102 and so on, so successive versions differ in their score and not
    // just in their message.
    s.tempo_bpm = 100.f + static_cast<float>(k);
    p.set_score(std::move(s));
    // One second apart, so the times follow the sealing order.
    EXPECT_TRUE(p.push("korin", messages[k], 1700000000 + k).has_value()) << messages[k];
  }
  return p;
}

// Fixes the locale before each test, because controls are looked up by their Spanish labels. The
// platform is a member so that it outlives the models a test starts from it.
class ProjectSidebar : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(loqen_localize::set_locale("es-PE").has_value()); }

  // The piano-roll screen with these projects, project 0 active and the drawer on it.
  Model roll_with(std::vector<Proyecto> projects, Score score = named_tracks({"melodía", "bajo"})) {
    Model m = p_.start();
    m.proyectos = std::move(projects);
    m.active_proyecto = 0;
    m.sidebar_izq.open_tooth = 0;
    m.sidebar_izq.last_tooth = 0;
    // The track rows are built from the editor's score and the version rows from the project, so
    // the two can be set independently; the projects' own "pista 1" does not show up among the
    // rows.
    m.editor.score = std::move(score);
    m.editor.active_track = 0;
    m.screen = 2;
    return m;
  }

  TestPlatform p_;
};

// The sidebar is the first child of the piano-roll row, beside the canvas.
std::size_t sidebar(Window& w) {
  // An EXPECT and a fallback to node 0, since ASSERT cannot be used in a function that returns a
  // value.
  const auto content = w.content();
  EXPECT_TRUE(content.has_value());
  return w.main().children(content.value_or(0)).at(0);
}

// Matches the whole text exactly, including the two leading spaces of an inactive track row, and
// looks only below the given node, so the same text elsewhere in the window is not picked up.
std::optional<std::size_t> sidebar_text_in(Window& w, std::string_view text, std::size_t within) {
  return w.main().find_if([&](const auto& n) { return n.text && n.text->text == text; }, within);
}

// A missing text is recorded as a failure and node 0 is returned, so the test goes on; later
// failures on that node usually follow from this one.
std::size_t must_find(Window& w, std::string_view text) {
  const auto n = sidebar_text_in(w, text, sidebar(w));
  EXPECT_TRUE(n.has_value()) << "no \"" << text << "\" in the sidebar";
  return n.value_or(0);
}

// Gives back the message the click produced without applying it to the model. Several clicks can
// therefore be tried on one window.
std::optional<Msg> sidebar_click_centre(Window& w, std::size_t node) {
  const auto r = w.main().rect(node);
  return w.click(r.x + r.w / 2.f, r.y + r.h / 2.f);
}

// The button a label sits in.
const vistral_compositor::MountedNode& button_of(Window& w, std::size_t label) {
  // The label is a text node inside the button, so fills and hover fills are read from the
  // enclosing clickable node.
  return w.main().node(w.main().clickable_around(label).value_or(0));
}

// The four names cover a plain letter, an empty name, which shows its index plus one, and two
// single characters that grow when upper-cased: ß to SS and the fi ligature to FI.
TEST_F(ProjectSidebar, TeethShowTheirProjectsGlyphAndSelectIt) {
  Model m =
      roll_with({sealed("banda", {}), sealed("", {}), sealed("ßeta", {}), sealed("\ufb01n", {})});
  Window w(m);
  const char* glyphs[] = {"B", "2", "SS", "FI"};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(glyphs[i]);
    const std::size_t g = must_find(w, glyphs[i]);
    EXPECT_EQ(sidebar_click_centre(w, g), Msg(Msg::SelectProject{i}));
  }

  const auto add = w.main().find_label("Abrir proyecto nuevo");
  ASSERT_TRUE(add.has_value());
  // The label may sit on the text node itself or on a node around it; either is accepted.
  const auto& chip = w.main().node(*add);
  EXPECT_TRUE((chip.text && chip.text->text == "\uff0b") || sidebar_text_in(w, "\uff0b", *add))
      << "the add entry reads \"\uff0b\"";
  EXPECT_EQ(sidebar_click_centre(w, *add), Msg(Msg::NewProject{}));

  // The resize divider's movement reaches the sidebar state untouched.
  const auto divider =
      w.main().find_if([](const auto& n) { return n.rare && n.rare->draggable; }, sidebar(w));
  ASSERT_TRUE(divider.has_value());
  // A move of 12 has to arrive as ResizeBy 12, neither scaled nor clamped on the way to the
  // message.
  EXPECT_EQ(w.main().drag<Msg>(*divider, vistral_compositor::DragPhase::Move, 12.f, 0.f),
            Msg(Msg::SidebarLeft{rs::ResizeBy{12.f}}));
}

TEST(ToothGlyph, TheFirstCharacterFullyUpperCasedOrTheIndex) {
  struct Case {
    const char* name;
    std::size_t index;
    const char* glyph;
  };
  // Index 41 shows as 42, since the count starts at one for people, and a digit is taken from the
  // name before the index is considered: "7 notas" at index 3 gives 7. The last name is split into
  // two literals because a hex escape would take the letters a, b and c after it as further hex
  // digits.
  const Case cases[] = {
      {"ñandú", 0, "Ñ"},
      {"\u0149x", 0, "\u02bcN"},      // ŉ widens to two characters
      {"\u1f80", 0, "\u1f08\u0399"},  // a Greek letter with ypogegrammeni
      {"", 41, "42"},
      {"7 notas", 3, "7"},
      {"\xff"
       "abc",
       0, "\ufffd"},  // an ill-formed start reads as one replacement character
  };
  for (const Case& c : cases)
    EXPECT_EQ(proyecto::tooth_glyph(c.name, c.index), c.glyph) << c.name;
}

TEST_F(ProjectSidebar, TheDrawerFollowsTheActiveProjectAndItsSections) {
  struct Case {
    const char* name;
    std::size_t active;
    bool versions_open, tracks_open;
    std::vector<std::string> shown;  // in this order down the drawer
    std::vector<std::string> absent;
  };
  const std::string save = "\uff0b guardar versión";
  const std::string hint = "ver · mute · nombre = abrir";
  const Case cases[] = {
      {"both open",
       0,
       true,
       true,
       {"\u25be Versiones", save, "uno  (actual)", "\u25be Pistas", hint, "\u25b6 melodía",
        "  bajo", "+ pista nueva"},
       {}},
      {"versions closed: the tracks' header right below",
       0,
       false,
       true,
       {"\u25b8 Versiones", "\u25be Pistas", hint},
       {save, "uno  (actual)"}},
      {"tracks closed",
       0,
       true,
       false,
       {"\u25be Versiones", save, "uno  (actual)", "\u25b8 Pistas"},
       {hint, "  bajo", "+ pista nueva"}},
      {"an active index past the projects: an empty body",
       5,
       true,
       true,
       {},
       {"\u25be Versiones", "\u25be Pistas", save, hint}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model m = roll_with({sealed("banda", {"uno"})});
    // Index 5 is past the only project: the teeth are still drawn, but there is no project to fill
    // the body from.
    m.active_proyecto = c.active;
    m.versions_open = c.versions_open;
    m.tracks_open = c.tracks_open;
    Window w(m);
    EXPECT_TRUE(sidebar_text_in(w, "B", sidebar(w)).has_value()) << "the tooth stays";
    // Each expected text must lie strictly below the one before it. Starting at -1 lets the first
    // one sit at y = 0.
    float y = -1.f;
    for (const std::string& t : c.shown) {
      const auto n = sidebar_text_in(w, t, sidebar(w));
      ASSERT_TRUE(n.has_value()) << t;
      EXPECT_GT(w.main().rect(*n).y, y) << t << " out of order";
      y = w.main().rect(*n).y;
    }
    for (const std::string& t : c.absent)
      EXPECT_FALSE(sidebar_text_in(w, t, sidebar(w)).has_value()) << t;
  }

  // With the versions closed, the two headers' boxes are neighbours in the drawer's column.
  Model m = roll_with({sealed("banda", {"uno"})});
  m.versions_open = false;
  Window w(m);
  // From the label up to its clickable node and on to that node's parent, the box that stands in
  // the drawer's column. The label has to exist, because the optionals are read without a check.
  const auto box_of = [&](std::string_view label) {
    return *w.main().parent(*w.main().clickable_around(must_find(w, label)));
  };
  const std::size_t versions = box_of("\u25b8 Versiones");
  // Reading the column's first two children shows that nothing, not even an empty spacer, stands
  // between the two headers.
  const auto column = w.main().children(*w.main().parent(versions));
  ASSERT_GE(column.size(), 2u);
  EXPECT_EQ(column[0], versions);
  EXPECT_EQ(column[1], box_of("\u25be Pistas"));
}

TEST_F(ProjectSidebar, EveryDrawerControlSendsItsMessage) {
  Model m = roll_with({sealed("banda", {"uno"})});
  Window w(m);
  const struct {
    const char* text;
    Msg expected;
  } rows[] = {
      {"\u25be Versiones", Msg(Msg::ToggleVersionsSection{})},
      {"\uff0b guardar versión", Msg(Msg::SealVersion{})},
      {"\u25be Pistas", Msg(Msg::ToggleTracksSection{})},
      {"+ pista nueva", Msg(Msg::Edit{EditCommand{EditCommand::AddTrack{}}})},
  };
  // The messages are only returned, so the drawer keeps its state and one window serves all the
  // rows.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(sidebar_click_centre(w, must_find(w, r.text)), r.expected);
  }
}

// The options icon of the drawer's header in the palette's accent: the widget's highlight.
bool options_highlighted(Window& w, const vistral_theme::Theme& theme) {
  // Found by its label and judged by its paint: the icon counts as highlighted when any of its
  // drawing commands uses the accent.
  const auto options = w.main().find_label("Opciones de disposición");
  EXPECT_TRUE(options.has_value());
  const pv::Color accent = rag_sidebar::RagSidebarPalette::from_theme(theme).accent;
  for (const Cmd& c : commands(w.main().paint_subtree(options.value_or(0))))
    if (c.color == accent) return true;
  return false;
}

// The query is trimmed and compared without regard to case, anywhere in the name: "  Bajo " finds
// both "BAJO eléctrico" and "contrabajo", and "ÍA" finds "batería", so letters with accents are
// folded too. The highlight looks at the query as typed: three spaces filter nothing but still
// light the options icon.
TEST_F(ProjectSidebar, TheSearchFiltersTracksAndVersions) {
  struct Case {
    const char* query;
    std::set<std::string> tracks;    // names shown
    std::set<std::string> versions;  // row labels shown
    // Just whether it is set matters here; the text looked for is no_match in each case.
    std::optional<std::string> empty_text;
    bool highlight;
  };
  const std::string no_match = "sin versiones que coincidan";
  const Case cases[] = {
      {"",
       {"BAJO eléctrico", "contrabajo", "batería"},
       {"tres  (actual)", "dos", "uno"},
       {},
       false},
      {"  Bajo ", {"BAJO eléctrico", "contrabajo"}, {}, no_match, true},
      {"   ",
       {"BAJO eléctrico", "contrabajo", "batería"},
       {"tres  (actual)", "dos", "uno"},
       {},
       true},
      {"DO", {}, {"dos"}, {}, true},
      {"ÍA", {"batería"}, {}, no_match, true},
  };
  const std::vector<std::string> all_tracks = {"BAJO eléctrico", "contrabajo", "batería"};
  const std::vector<std::string> all_versions = {"tres  (actual)", "dos", "uno"};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("query \"") + c.query + "\"");
    Model m = roll_with({sealed("banda", {"uno", "dos", "tres"})}, named_tracks(all_tracks));
    m.editor.active_track = 5;  // no arrow: the names read as they are
    m.sidebar_izq.query = c.query;
    Window w(m);
    for (const std::string& t : all_tracks)
      EXPECT_EQ(sidebar_text_in(w, "  " + t, sidebar(w)).has_value(), c.tracks.contains(t)) << t;
    for (const std::string& v : all_versions)
      EXPECT_EQ(sidebar_text_in(w, v, sidebar(w)).has_value(), c.versions.contains(v)) << v;
    EXPECT_EQ(sidebar_text_in(w, no_match, sidebar(w)).has_value(), c.empty_text.has_value());
    EXPECT_EQ(options_highlighted(w, m.theme), c.highlight);
  }
}

// Case mapping keeps the root locale whatever ICU's default is: a Turkish one would lower "I"
// to the dotless "ı" and raise "i" to "İ".
TEST_F(ProjectSidebar, CaseMappingIgnoresTheDefaultLocale) {
  UErrorCode err = U_ZERO_ERROR;
  // Copied into a string because it has to outlast the change of default below.
  const std::string before = uloc_getDefault();
  uloc_setDefault("tr_TR", &err);
  ASSERT_TRUE(U_SUCCESS(err));
  // Makes sure that the Turkish default really took effect; without it the checks below would pass
  // while proving nothing.
  EXPECT_EQ(std::string(uloc_getDefault()), "tr_TR");

  Model m = roll_with({sealed("istmo", {})}, named_tracks({"Iglesia", "piano"}));
  m.sidebar_izq.query = "ig";
  // The window is built while the Turkish default is active, so both the glyph of "istmo" and the
  // search for "ig" are worked out under it.
  Window w(m);
  EXPECT_TRUE(sidebar_text_in(w, "I", sidebar(w)).has_value());
  EXPECT_FALSE(sidebar_text_in(w, "\u0130", sidebar(w)).has_value());
  EXPECT_TRUE(sidebar_text_in(w, "\u25b6 Iglesia", sidebar(w)).has_value());
  EXPECT_FALSE(sidebar_text_in(w, "  piano", sidebar(w)).has_value());

  // The default belongs to the whole process, so it is put back for the tests that run after this
  // one.
  uloc_setDefault(before.c_str(), &err);
}

TEST_F(ProjectSidebar, TrackRowsChecksColoursMessagesAndEnterKeys) {
  Score score = named_tracks({"melodía", "bajo"});
  // Track 1 is hidden and muted while track 0 is neither, so each of the two toggles is seen both
  // on and off.
  score.tracks[1].visible = false;
  score.tracks[1].mute = true;
  Model m = roll_with({sealed("banda", {})}, std::move(score));
  const vistral_theme::Theme& th = m.theme;
  Window w(m);
  struct Control {
    std::size_t track;
    std::string text;
    pv::Color fill, hover, fg;
    Msg expected;
  };
  const auto toggle = [](EditCommand::Kind k) { return Msg(Msg::Edit{EditCommand{std::move(k)}}); };
  // A toggle that is on has the accent as both its fill and its hover fill, so hovering does not
  // change it. The active track's name has the selected fill and the arrow; the other name has two
  // spaces in the arrow's place.
  const Control controls[] = {
      {0, "\u2713ver", th.accent, th.accent, th.bg_app, toggle(EditCommand::ToggleTrackVisible{0})},
      {0, "mute", th.bg_button, th.bg_button_hover, th.fg_muted,
       toggle(EditCommand::ToggleTrackMute{0})},
      {0, "\u25b6 melodía", th.bg_selected, th.bg_button_hover, th.fg_text,
       Msg(Msg::SelectTrack{0})},
      {1, "ver", th.bg_button, th.bg_button_hover, th.fg_muted,
       toggle(EditCommand::ToggleTrackVisible{1})},
      {1, "\u2713mute", th.accent, th.accent, th.bg_app, toggle(EditCommand::ToggleTrackMute{1})},
      {1, "  bajo", th.bg_button, th.bg_button_hover, th.fg_text, Msg(Msg::SelectTrack{1})},
  };
  for (const Control& c : controls) {
    SCOPED_TRACE(c.text);
    // Each row's enter animation has the base key plus the track index, which makes it a way to
    // find the row. Searching within the row tells the "ver" and "mute" of one track from those of
    // another.
    const auto row = w.main().find_animation(proyecto::kTrackRowEnterKey + c.track);
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(w.main().node(*row).rare->animation->duration,
              std::chrono::nanoseconds(std::chrono::milliseconds(160)));
    const auto label = sidebar_text_in(w, c.text, *row);
    ASSERT_TRUE(label.has_value());
    const auto& button = button_of(w, *label);
    EXPECT_EQ(button.fill, c.fill);
    EXPECT_EQ(button.hover_fill, c.hover);
    EXPECT_EQ(w.main().node(*label).text->color, c.fg);
    EXPECT_EQ(sidebar_click_centre(w, *label), c.expected);
  }
}

// The version rows inside the drawer, top to bottom.
struct Listed {
  // labels and lanes run in parallel: entry k of both belongs to the same row. column is the
  // parent of the last row looked up and stays 0 when no labels are given.
  std::vector<std::size_t> labels;
  std::vector<std::size_t> lanes;
  std::size_t column = 0;
};

Listed listed(Window& w, const std::vector<std::string>& labels) {
  Listed out;
  for (const std::string& l : labels) {
    const std::size_t label = must_find(w, l);
    out.labels.push_back(label);
    // label → button → slot → row, whose first child is the lane.
    const std::size_t row = *w.main().parent(*w.main().parent(*w.main().clickable_around(label)));
    out.lanes.push_back(w.main().children(row).at(0));
    out.column = *w.main().parent(row);
  }
  return out;
}

struct LaneSeen {
  // The line is measured from the lane's top and not from the window's, so the same numbers hold
  // for a row wherever it is listed.
  double line_from, line_to;  // y, relative to the lane's top
  double marker_side;
  pv::Color marker;
};

LaneSeen lane_seen(Window& w, std::size_t lane) {
  // The marker's centre is 11 from the lane's left and 15 from its top, half of the 30 high row.
  const auto r = w.main().rect(lane);
  // The painter's centre, worked in float as it works it.
  const double cx = static_cast<double>(r.x + 11.f);
  const double cy = static_cast<double>(r.y + 15.f);
  const double top = static_cast<double>(r.y);
  const std::vector<Cmd> cmds = commands(w.main().paint_subtree(lane));
  // One stroke followed by one fill: the line is painted first and the marker covers it.
  EXPECT_EQ(vistral_test::shape_of(cmds), "SF");
  LaneSeen seen{};
  for (const Cmd& c : cmds) {
    if (c.kind == Cmd::Kind::Stroke) {
      EXPECT_EQ(c.color, kLaneLine);
      EXPECT_FLOAT_EQ(c.line_width, 1.4f);
      // Both x bounds equal the centre, so the line is vertical and its bounds leave out the 1.4
      // line width.
      EXPECT_DOUBLE_EQ(c.bounds->x0, cx);
      EXPECT_DOUBLE_EQ(c.bounds->x1, cx);
      seen.line_from = c.bounds->y0 - top;
      seen.line_to = c.bounds->y1 - top;
    } else {
      EXPECT_DOUBLE_EQ((c.bounds->x0 + c.bounds->x1) / 2.0, cx);
      EXPECT_DOUBLE_EQ((c.bounds->y0 + c.bounds->y1) / 2.0, cy);
      // Equal width and height, as a round marker needs; the side then stands for its diameter.
      EXPECT_DOUBLE_EQ(c.bounds->x1 - c.bounds->x0, c.bounds->y1 - c.bounds->y0);
      seen.marker_side = c.bounds->x1 - c.bounds->x0;
      seen.marker = c.color;
    }
  }
  return seen;
}

TEST_F(ProjectSidebar, VersionsNewestFirstOnTheirLane) {
  Model m = roll_with({sealed("banda", {"uno", "dos", "tres"})});
  const auto history = m.proyectos[0].historia();
  ASSERT_EQ(history.size(), 3u);
  Window w(m);
  const Listed rows = listed(w, {"tres  (actual)", "dos", "uno"});
  // Three rows of 30 each, with no gap between them, so that the lane's pieces join.
  EXPECT_EQ(w.main().rect(rows.column).h, 90.f);

  struct Row {
    pv::Color fg;
    std::size_t version;  // in `historia`, oldest first
    LaneSeen lane;
  };
  // The pieces form one line down the list: the top row draws from its marker at 15 to its bottom
  // at 30, the middle row from 0 to 30, and the last from 0 to its marker at 15. The head's marker
  // is 10 across in the accent and the others are 7.
  const Row expected[] = {{m.theme.fg_text, 2, {15.0, 30.0, 10.0, kDarkAccent}},
                          {m.theme.fg_muted, 1, {0.0, 30.0, 7.0, kOtherMarker}},
                          {m.theme.fg_muted, 0, {0.0, 15.0, 7.0, kOtherMarker}}};
  for (std::size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(w.main().node(rows.labels[k]).text->color, expected[k].fg);
    // The history runs oldest first and the list newest first, so row 0 must restore entry 2 and
    // row 2 entry 0.
    EXPECT_EQ(sidebar_click_centre(w, rows.labels[k]),
              Msg(Msg::RestoreVersion{history[expected[k].version].first}));
    const LaneSeen seen = lane_seen(w, rows.lanes[k]);
    EXPECT_DOUBLE_EQ(seen.line_from, expected[k].lane.line_from);
    EXPECT_DOUBLE_EQ(seen.line_to, expected[k].lane.line_to);
    EXPECT_DOUBLE_EQ(seen.marker_side, expected[k].lane.marker_side);
    EXPECT_EQ(seen.marker, expected[k].lane.marker);
    if (k > 0) {
      EXPECT_EQ(w.main().rect(rows.lanes[k]).y, w.main().rect(rows.lanes[k - 1]).y + 30.f);
    }
  }
}

// The line follows the rows that are listed and not the whole history: "dos" has a version on
// either side, but once the search hides them its line has no neighbour to reach.
TEST_F(ProjectSidebar, AVersionListedAloneHasNoLineBeyondItsMarker) {
  struct Case {
    const char* name;
    std::vector<std::string> messages;
    std::string query;
    std::string label;
    double side;
    pv::Color marker;
  };
  const Case cases[] = {
      {"the search leaves the middle one, the head filtered out",
       {"uno", "dos", "tres"},
       "do",
       "dos",
       7.0,
       kOtherMarker},
      {"one version, the head", {"uno"}, "", "uno  (actual)", 10.0, kDarkAccent},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model m = roll_with({sealed("banda", c.messages)});
    m.sidebar_izq.query = c.query;
    Window w(m);
    const Listed rows = listed(w, {c.label});
    EXPECT_EQ(w.main().rect(rows.column).h, 30.f);
    EXPECT_EQ(w.main().children(rows.column).size(), 1u);
    const LaneSeen seen = lane_seen(w, rows.lanes[0]);
    // The line runs from 15 to 15. It is still painted, with no length, which is why lane_seen
    // finds its stroke here as well.
    EXPECT_DOUBLE_EQ(seen.line_from, 15.0);
    EXPECT_DOUBLE_EQ(seen.line_to, 15.0);
    EXPECT_DOUBLE_EQ(seen.marker_side, c.side);
    EXPECT_EQ(seen.marker, c.marker);
    // Looks through the whole window: when the head is filtered out, no other row may take over
    // its "(actual)" mark.
    EXPECT_FALSE(w.main().find_if([](const auto& n) {
      return n.text && n.text->text.ends_with("(actual)") && n.text->text != "uno  (actual)";
    }));
  }
}

TEST_F(ProjectSidebar, NothingListedSaysWhy) {
  struct Case {
    const char* name;
    std::vector<std::string> messages;
    std::string query;
    std::string text;
  };
  const std::string none = "sin versiones — «guardar versión» sella la primera";
  const std::string no_match = "sin versiones que coincidan";
  // Any query at all selects the "no match" text, even in a project without versions; the hint
  // about sealing the first one is kept for an empty search.
  const Case cases[] = {
      {"no versions, no search", {}, "", none},
      {"no versions, a search", {}, "x", no_match},
      {"versions, none matching", {"uno"}, "x", no_match},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model m = roll_with({sealed("banda", c.messages)});
    m.sidebar_izq.query = c.query;
    Window w(m);
    const std::size_t text = must_find(w, c.text);
    EXPECT_EQ(w.main().node(text).text->color, m.theme.fg_muted);
    EXPECT_EQ(w.main().rect(*w.main().parent(text)).h, 20.f);
  }
}

TEST_F(ProjectSidebar, ThePopupLinesUpWithTheDrawer) {
  struct Case {
    float width;
    float left;
  };
  // 260 puts the card at 68, while 150 and NaN both give 50: a narrow drawer and a width that is
  // not a number end at the same left edge.
  const Case cases[] = {
      {260.f, 68.f}, {150.f, 50.f}, {std::numeric_limits<float>::quiet_NaN(), 50.f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    Model m = roll_with({sealed("banda", {})});
    m.sidebar_izq.width = c.width;
    m.sidebar_izq.options_open = true;
    // The last argument is the height at which the card must appear; the check on its y below
    // expects the same 100.
    auto popup = proyecto::left_multiselect_overlay(m, m.theme, 100.f);
    ASSERT_TRUE(popup.has_value());
    vistral_test::ViewProbe probe(std::move(*popup), 1200.f, 640.f);
    // The first layer is the backdrop over the whole window, and the second holds the card as its
    // first child.
    const auto layers = probe.children(0);
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(probe.rect(layers[0]).w, 1200.f) << "the backdrop covers the window";
    const std::size_t card = probe.children(layers[1]).at(0);
    EXPECT_EQ(probe.rect(card).x, c.left);
    EXPECT_EQ(probe.rect(card).y, 100.f);
  }

  Model closed = roll_with({sealed("banda", {})});
  EXPECT_FALSE(proyecto::left_multiselect_overlay(closed, closed.theme, 100.f).has_value());
  // The window must not mount an empty layer either, as that could cover the screen without being
  // seen.
  EXPECT_EQ(Window(closed).overlay(), nullptr);
}

TEST_F(ProjectSidebar, ThePopupsGroupsAndBackdrop) {
  Model m = roll_with({sealed("banda", {})});
  // A set width keeps the popup in a known place relative to the fixed window points passed below.
  m.sidebar_izq.width = 260.f;
  m.sidebar_izq.options_open = true;
  Window w(m);
  korin_test::expect_layout_popup(w, {.choice = "Adentro",
                                      .chosen = Msg(Msg::SidebarLeft{rs::SetRailMode{0}}),
                                      .away = {900.f, 500.f},
                                      .rail = {20.f, 600.f},
                                      .close = Msg(Msg::SidebarLeft{rs::ToggleOptions{}})});
}

}  // namespace

namespace {

// A person's view of the sidebar: three projects, five versions of the active one and a search
// that keeps two of them (and one track); then its layout-options popup.
TEST_F(ProjectSidebar, Pictures) {
  korin_app_vistral::appmodel::Handle handle = korin_app_vistral::appmodel::Handle::Detached();
  const fs::path dir = fs::path(KORIN_TEST_OUTPUT_DIR) / "pantallas";
  fs::create_directories(dir);

  Model m = roll_with({sealed("banda", {"intro", "verso", "coro", "puente", "coro final"}),
                       sealed("Ñandú", {"uno"}), sealed("", {})},
                      named_tracks({"melodía", "bajo", "coros"}));
  m.editor.score.tracks[1].mute = true;
  // Sends a message through the real update and stores the model it returns, so the pictures show
  // states that messages can reach.
  const auto apply = [&](Msg message) {
    m = korin_app_vistral::update::actualizar(std::move(m), std::move(message), handle);
  };
  apply(Msg::SidebarLeft{rs::SetSearchOpen{true}});
  // "co" keeps the versions "coro" and "coro final" and the track "coros"; "intro", "verso" and
  // "puente" do not contain it.
  apply(Msg::SidebarLeft{rs::SetQuery{"co"}});
  ASSERT_EQ(m.sidebar_izq.query, "co");
  {
    // Lives in its own block, so this window is gone before the next message moves the model away.
    Window w(m);
    EXPECT_TRUE(sidebar_text_in(w, "coro final  (actual)", sidebar(w)).has_value());
    EXPECT_FALSE(sidebar_text_in(w, "verso", sidebar(w)).has_value());
    EXPECT_TRUE(
        plat::vector::write_png(dir / "sidebar_search.png", w.picture(m.theme.bg_app)).has_value());
  }
  // The search is emptied and closed before the options open, so the second picture shows the
  // popup over the full, unfiltered drawer.
  apply(Msg::SidebarLeft{rs::SetQuery{""}});
  apply(Msg::SidebarLeft{rs::SetSearchOpen{false}});
  apply(Msg::SidebarLeft{rs::ToggleOptions{}});
  ASSERT_TRUE(m.sidebar_izq.options_open);
  Window w(m);
  ASSERT_NE(w.overlay(), nullptr);
  EXPECT_TRUE(
      plat::vector::write_png(dir / "sidebar_popup.png", w.picture(m.theme.bg_app)).has_value());
}

}  // namespace

#include "guion_run.hpp"

#ifdef KORIN_GUION
#include <fstream>
#include <iterator>
#include <sstream>

#include "korin_core/score_json.hpp"
#include "plat/binform.hpp"

namespace {

// What a project file says of its versions: its stored commits and its head.
struct FileVersions {
  std::string nombre;
  std::vector<std::pair<korin_proyecto::Key, korin_proyecto::Commit>> commits;
  std::optional<korin_proyecto::Key> head;
};

// The reads must follow the order in the file: the name, a count, that many pairs of a 32-byte key
// and an object, then an optional head key. A failed read ends the loop early through r.ok(), so a
// wrong count cannot keep it going.
FileVersions read_project(const fs::path& path) {
  const std::string text = korin_test::read_file(path);
  const std::vector<std::uint8_t> bytes(text.begin(), text.end());
  plat::binform::Reader r(bytes);
  FileVersions f;
  f.nombre = r.text();
  for (std::size_t n = r.count(); n > 0 && r.ok(); --n) {
    const auto key = r.fixed<32>();
    // Read for every entry, including those that are not kept, because it is what moves the reader
    // on to the next key.
    const std::vector<std::uint8_t> object = r.bytes();
    // The store holds encoded scores and commits; only commits carry korin as their author.
    if (auto c = korin_proyecto::decode_commit(object); c && c->author == "korin")
      f.commits.emplace_back(key, *c);
  }
  f.head =
      r.optional<korin_proyecto::Key>([](plat::binform::Reader& rr) { return rr.fixed<32>(); });
  // Checked once at the end, which covers the reads above it: a short or damaged file is reported
  // here together with its path.
  EXPECT_TRUE(r.ok()) << path;
  return f;
}

TEST(SidebarGuion, TwoVersionsTheOlderRestoredAndASecondProject) {
  const std::string json =
      korin_test::read_file(fs::path(KORIN_FIXTURES_DIR) / "korin_app_vistral" / "dos_pistas.json");
  // Runs a whole korin session from a script, starting from the fixture score. Everything below is
  // judged from what that run left: its output, its frames and its files.
  const korin_test::GuionRun run = korin_test::run_guion(
      {.script = "barra-proyectos", .projects = "proyectos", .score_json = {{"pieza.json", json}}});
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;

  // The head's marker, at the top lane's centre, in the accent.
  const auto boxes = korin_test::reported_boxes(run.out);
  // Exactly one box is expected, that of the lane whose marker is sampled next, with the same 11
  // and 15 offsets as in lane_seen.
  ASSERT_EQ(boxes.size(), 1u) << run.out;
  ASSERT_GE(run.frames.size(), 1u);
  const auto px =
      run.frames[0].at(static_cast<int>(boxes[0][0] + 11.f), static_cast<int>(boxes[0][1] + 15.f));
  // The accent's red, green and blue, compared with a tolerance of 1 for rounding in the render.
  const int accent[3] = {110, 140, 220};
  for (int c = 0; c < 3; ++c)
    EXPECT_NEAR(px[static_cast<std::size_t>(c)], accent[c], 1) << "channel " << c;

  // The saved score is the restored one: the fixture's 24 notes, without the added one. The
  // restored version's editor starts without a save path, so it goes to korin's default file.
  const std::string said = "korin · saved → ";
  // The file's name is not known beforehand, so it is taken from the log line: everything between
  // the arrow and the end of that line. Without a newline the length is far too large and substr
  // stops at the end of the text.
  const std::size_t at = run.err.find(said);
  ASSERT_NE(at, std::string::npos) << run.err;
  const std::string path =
      run.err.substr(at + said.size(), run.err.find('\n', at) - at - said.size());
  const auto saved = korin_core::read_score_json(korin_test::read_file(path));
  ASSERT_TRUE(saved.has_value());
  std::size_t notes = 0;
  for (const auto& t : saved->tracks)
    notes += t.notes.size();
  // 25 or more would mean that the note added between the two versions survived the restore.
  EXPECT_EQ(notes, 24u);

  // Both projects' files; the first keeps both versions, its head the first one.
  const fs::path projects = run.dir->path() / "proyectos";
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(projects))
    if (e.path().extension() == ".korinproj") files.push_back(e.path());
  ASSERT_EQ(files.size(), 2u) << korin_test::tree(projects).size();
  // The order in which a folder is listed is unspecified, so the second project is picked out by
  // its file name.
  const auto second = std::find_if(files.begin(), files.end(), [](const fs::path& f) {
    return f.filename() == "proyecto_2.korinproj";
  });
  ASSERT_NE(second, files.end());
  // With exactly two files, the first project is whichever one is not the second: index 1 if the
  // second was listed first, otherwise index 0.
  const FileVersions first = read_project(files[second == files.begin() ? 1 : 0]);
  EXPECT_TRUE(first.nombre.starts_with("JSON ")) << first.nombre;
  // Restoring the older version moves the head and does not delete the newer commit.
  ASSERT_EQ(first.commits.size(), 2u);
  ASSERT_TRUE(first.head.has_value());
  // The commits come in the order of the store, which says nothing about their age, so the head is
  // looked up by its key.
  const auto head = std::find_if(first.commits.begin(), first.commits.end(),
                                 [&](const auto& c) { return c.first == *first.head; });
  ASSERT_NE(head, first.commits.end());
  EXPECT_EQ(head->second.message, "versión 1");
  // No parents marks it as the first version of its history, a check that does not depend on the
  // message.
  EXPECT_TRUE(head->second.parents.empty());

  // The kept frames stay for a person to look at.
  korin_test::keep_frames(run, "sidebar_guion_");
}

}  // namespace
#endif
