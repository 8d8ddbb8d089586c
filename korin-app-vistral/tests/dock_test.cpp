// The right dock in the window: its rail and the sidebar's events, the search over the track
// list, the track list's rows and sliders, the four panels, the layout-options popup, and
// pictures of each for a person to look at.
#include "korin_app_vistral/dock.hpp"

#include <gtest/gtest.h>
#include <unicode/uloc.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "korin_app_vistral/update.hpp"
#include "korin_genesis/instrument.hpp"
#include "korin_synth/soundfont_multi.hpp"
#include "layout_popup.hpp"
#include "loqen_localize/localize.hpp"
#include "plat/vector/png.hpp"
#include "rag_sidebar/drawer.hpp"
#include "support/scene_commands.hpp"
#include "test_platform.hpp"
#include "window_probe.hpp"

namespace {

namespace fs = std::filesystem;
namespace chrome = korin_app_vistral::chrome;
namespace rs = rag_sidebar::msg;
using korin_app_vistral::appmodel::Model;
using korin_app_vistral::msg::Msg;
using korin_core::Score;
using korin_core::Track;
using korin_editor_core::EditCommand;
using korin_test::named_tracks;
using korin_test::TestPlatform;
using korin_test::Window;
using vistral_compositor::DragPhase;

// Builds the message a dock control sends for one edit, so the tests can compare it whole with
// what a click returns: the command kind and its track or option index both have to match.
Msg dock_edit(EditCommand::Kind k) {
  return Msg(Msg::Edit{EditCommand{std::move(k)}});
}

// Loads the soundfont on the first call and hands the same const renderer to later callers. A
// caller that wants other programs assigns it into its model and changes that copy. A file that
// fails to load aborts the whole test process, not just the test that asked.
const korin_synth::soundfont_multi::MultiProgramRenderer& dock_soundfont() {
  static const auto renderer = [] {
    auto loaded = korin_synth::soundfont_multi::MultiProgramRenderer::from_path(
        "/usr/share/sounds/sf2/TimGM6mb.sf2");
    if (!loaded) std::abort();  // scripts/deps installs timgm6mb-soundfont
    return *loaded;
  }();
  return renderer;
}

class Dock : public ::testing::Test {
 protected:
  // The helpers and tests look nodes up by their Spanish text, so the catalog has to be set before
  // a window is built. PresetsShowPressedByTheirPatchName ends on en-US, and TearDown puts es-PE
  // back for whatever runs next in the process.
  void SetUp() override { ASSERT_TRUE(loqen_localize::set_locale("es-PE").has_value()); }
  void TearDown() override { (void)loqen_localize::set_locale("es-PE"); }

  // The piano-roll screen with the dock's drawer on `open`.
  Model roll_with(std::optional<std::uint64_t> open,
                  Score score = named_tracks({"melodía", "bajo"})) {
    // `open` is the tooth id: 0 the track list, 1 instrument, 2 effects, 3 key, 4 automation, and
    // nullopt a closed drawer. Active track 0 is set even for a score without tracks, so such a
    // model points past its empty list. Tests that need another track overwrite it afterwards.
    Model m = p_.start();
    m.editor.score = std::move(score);
    m.editor.active_track = 0;
    m.sidebar_der.open_tooth = open;
    m.screen = 2;
    return m;
  }

  TestPlatform p_;
};

// The dock lies inline, last in the piano-roll row.
std::size_t dock_of(Window& w) {
  // If the window has no content node the expectation records a failure, and the root's last child
  // stands in for the dock, so later failures in the same test may only echo this one.
  const auto content = w.content();
  EXPECT_TRUE(content.has_value());
  return w.main().children(content.value_or(0)).back();
}

// The search starts at the dock and not at the root, so a track name shown elsewhere in the window
// can't satisfy it. The whole text has to be equal: a track row is found as "  bajo" with its
// two-space prefix, while "bajo" finds the instrument preset.
std::optional<std::size_t> dock_text(Window& w, std::string_view text) {
  return w.main().find_if([&](const auto& n) { return n.text && n.text->text == text; },
                          dock_of(w));
}

// A missing text doesn't stop the test. It records a failure and returns node 0, the root, so a
// click or a walk up the parents still has a valid node to work on.
std::size_t dock_must(Window& w, std::string_view text) {
  const auto n = dock_text(w, text);
  EXPECT_TRUE(n.has_value()) << "no \"" << text << "\" in the dock";
  return n.value_or(0);
}

// Every node of the dock's subtree that passes, in tree order.
template <class F>
std::vector<std::size_t> dock_all(Window& w, F&& pred) {
  // A node's descendants follow it directly in index order up to `subtree_end`, which is
  // exclusive, so a plain index loop visits the subtree. The dock node itself is tested too.
  std::vector<std::size_t> out;
  const std::size_t dock = dock_of(w);
  for (std::size_t i = dock; i < w.main().node(dock).subtree_end; ++i)
    if (pred(w.main().node(i))) out.push_back(i);
  return out;
}

// Clicks the window at the centre of the node's rectangle, as a pointer would. That is why a
// label's node is enough to press the button around it, and why something lying on top would show
// up as a wrong message.
std::optional<Msg> dock_click(Window& w, std::size_t node) {
  const auto r = w.main().rect(node);
  return w.click(r.x + r.w / 2.f, r.y + r.h / 2.f);
}

// The button a label sits in.
const vistral_compositor::MountedNode& dock_button(Window& w, std::size_t label) {
  // A label with no clickable around it falls back to the root, whose fill and rectangle are then
  // compared. The mistake shows as a failed comparison, not as a crash.
  return w.main().node(w.main().clickable_around(label).value_or(0));
}

// Judges by the accent fill of the button, which is how toggles and presets show their state.
// Segments are read by `dock_selected_in` through their semantics instead.
bool dock_pressed(Window& w, std::string_view label, const vistral_theme::Theme& theme) {
  return dock_button(w, dock_must(w, label)).fill == theme.accent;
}

// The texts of the panel column that holds `anchor` `depth` levels up, top to bottom.
std::vector<std::string> dock_texts(Window& w, std::string_view anchor, int depth) {
  // `depth` counts parents and depends on the panel's nesting. "Delay master" needs 3 (its box,
  // the switch's row, the column), while "Snap de edición" needs 2 (the heading's row, the
  // column). Wrapping a label in one more box means raising the depth in the tests that anchor on
  // it, or they read just a part of the column.
  std::size_t column = dock_must(w, anchor);
  for (int k = 0; k < depth; ++k)
    column = w.main().parent(column).value_or(0);
  std::vector<std::string> out;
  for (std::size_t i = column; i < w.main().node(column).subtree_end; ++i)
    if (w.main().node(i).text) out.push_back(w.main().node(i).text->text);
  return out;
}

// The labels of the pressed segments inside a node, in tree order.
std::vector<std::string> dock_selected_in(Window& w, std::size_t within) {
  // A node without a pressed state counts as not pressed, and a pressed node without a label is
  // left out. The effects panel's two switches carry no label, so a switch that is on can't slip
  // in among the selected segments.
  std::vector<std::string> out;
  for (std::size_t i = within; i < w.main().node(within).subtree_end; ++i) {
    const auto& n = w.main().node(i);
    if (n.semantics && n.semantics->pressed.value_or(false) && n.semantics->label)
      out.push_back(*n.semantics->label);
  }
  return out;
}

bool dock_has(const std::vector<std::string>& texts, std::string_view t) {
  return std::find(texts.begin(), texts.end(), t) != texts.end();
}

// With the drawer closed, the clickable nodes of the dock are those of the rail. Each one is
// really clicked, and the ids are gathered from the messages, not from the labels.
TEST_F(Dock, TheRailHoldsFourTeethInOrderAndEveryEventIsSidebarRight) {
  Model m = roll_with(std::nullopt);
  Window w(m);
  // The rail's teeth: whatever sends `SelectTooth`, top to bottom.
  std::vector<std::pair<float, std::uint64_t>> teeth;
  for (std::size_t i :
       dock_all(w, [](const auto& n) { return n.on_click || (n.rare && n.rare->on_click_at); })) {
    const auto sent = dock_click(w, i);
    ASSERT_TRUE(sent.has_value());
    const auto* right = sent->get_if<Msg::SidebarRight>();
    ASSERT_NE(right, nullptr) << "every event of the dock is SidebarRight";
    if (const auto* tooth = std::get_if<rs::SelectTooth>(&right->event))
      teeth.emplace_back(w.main().rect(i).y, tooth->id);
  }
  // The pairs sort by y first, so the ids come out in the order a person sees, whatever order the
  // tree holds them in.
  std::sort(teeth.begin(), teeth.end());
  std::vector<std::uint64_t> ids;
  for (const auto& t : teeth)
    ids.push_back(t.second);
  // The ids start at 1 because the track list, drawer 0, has no tooth here. The check for "Pistas"
  // below says the same by label.
  EXPECT_EQ(ids, (std::vector<std::uint64_t>{1, 2, 3, 4}));
  // Starting below zero lets a first tooth at y 0 pass the strict comparison.
  float y = -1.f;
  for (const char* label : {"Instrumento", "Efectos", "Tonalidad", "Automación"}) {
    const auto n = w.main().find_label(label);
    ASSERT_TRUE(n.has_value()) << label;
    EXPECT_GT(w.main().rect(*n).y, y) << label << " out of order";
    y = w.main().rect(*n).y;
  }
  EXPECT_FALSE(w.main().find_label("Pistas").has_value());

  // The open drawer's resize divider reaches the sidebar state untouched.
  Model open = roll_with(2);
  // A second window is needed because the divider exists with an open drawer. The drawer lies at
  // the right edge, so moving its left border 12 px to the right gives a resize of -12.
  Window wo(open);
  const auto divider =
      wo.main().find_if([](const auto& n) { return n.rare && n.rare->draggable; }, dock_of(wo));
  ASSERT_TRUE(divider.has_value());
  EXPECT_EQ(wo.main().drag<Msg>(*divider, DragPhase::Move, 12.f, 0.f),
            Msg(Msg::SidebarRight{rs::ResizeBy{-12.f}}))
      << "a drag to the right narrows the right drawer";
}

// Ids 5 and 99 match no panel and must behave like a closed drawer. The body is probed alone in a
// 244 by 500 space: it has no children but still takes the full width, so the layout around it
// doesn't collapse.
TEST_F(Dock, AClosedDrawerOrAnUnknownIdGivesAnEmptyPanel) {
  const std::optional<std::uint64_t> opens[] = {std::nullopt, 5, 99};
  for (const std::optional<std::uint64_t>& open : opens) {
    SCOPED_TRACE(open.value_or(0));
    Model m = roll_with(open);
    korin_test::ViewProbe probe(chrome::right_body(m, m.theme, ""), 244.f, 500.f);
    EXPECT_TRUE(probe.children(0).empty());
    EXPECT_EQ(probe.rect(0).w, 244.f);
  }
}

// The name matches when its lower-cased form contains the lower-cased search, spaces included: "la
// a" contains " a" and "bajo" does not. Lower-casing is not case folding: "Straße" becomes
// "straße", which doesn't contain "strasse", and the reverse fails as well. An empty search lists
// every track, even one without a name.
TEST(DockSearch, TrackMatchesByFullLowerCase) {
  struct Case {
    const char* name;
    const char* search;
    bool listed;
  };
  const Case cases[] = {
      {"bajo", "", true},       {"", "", true},          {"Bajo", "BA", true},
      {"la a", " a", true},     {"bajo", " a", false},   {"árbol", "ÁRBOL", true},
      {"ÁRBOL", "árbol", true}, {"melodía", "x", false}, {"Straße", "STRASSE", false},
      {"STRASSE", "ß", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(chrome::track_matches(c.name, c.search), c.listed)
        << "\"" << c.name << "\" for \"" << c.search << "\"";

  // The root locale's mapping whatever ICU's default: Turkish would lower "I" to "ı".
  UErrorCode err = U_ZERO_ERROR;
  // The name is copied into a string because ICU owns the returned pointer and the default is
  // about to change. The default locale belongs to the whole process, so it has to be put back at
  // the end of the test.
  const std::string before = uloc_getDefault();
  uloc_setDefault("tr_TR", &err);
  ASSERT_TRUE(U_SUCCESS(err));
  EXPECT_TRUE(chrome::track_matches("iglesia", "I"));
  EXPECT_TRUE(chrome::track_matches("Iglesia", "ig"));
  uloc_setDefault(before.c_str(), &err);
}

// Three conditions have to hold together: the track list is the open drawer, something is left of
// the query after trimming, and a track matches it. "  a" trims to "a", which both "bajo" and
// "piano" contain. Untrimmed, its two spaces would match neither.
TEST_F(Dock, TheOptionsHighlightFollowsTheTrimmedSearchOnTheTrackList) {
  struct Case {
    const char* what;
    std::optional<std::uint64_t> open;
    const char* query;
    bool highlight;
  };
  const Case cases[] = {
      {"a match on the track list", 0, "  a", true},
      {"the same on another drawer", 1, "  a", false},
      {"a closed drawer", std::nullopt, "a", false},
      {"no track matching", 0, "zz", false},
      {"only spaces", 0, "   ", false},
      {"empty", 0, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Model m = roll_with(c.open, named_tracks({"bajo", "piano"}));
    m.sidebar_der.query = c.query;
    EXPECT_EQ(chrome::options_highlight(m), c.highlight);
  }
}

// The drawer header's options icon painted in the palette's accent: the widget's highlight.
bool dock_options_lit(Window& w, const vistral_theme::Theme& theme) {
  // The lookup uses the Spanish label, so it depends on the locale that SetUp chose.
  const auto options = w.main().find_if(
      [](const auto& n) {
        return n.semantics && n.semantics->label &&
               *n.semantics->label == "Opciones de disposición";
      },
      dock_of(w));
  EXPECT_TRUE(options.has_value());
  const auto accent = rag_sidebar::RagSidebarPalette::from_theme(theme).accent;
  // The icon's colour isn't a property of its node, so the button's subtree is painted and the
  // commands searched for the accent. It is the sidebar palette's accent that is compared, derived
  // from the theme.
  for (const vistral_test::Cmd& c :
       vistral_test::commands(w.main().paint_subtree(options.value_or(0))))
    if (c.color == accent) return true;
  return false;
}

// The list keeps the leading space of the query while the options highlight trims it. With " a"
// the list shows "la a" and drops "bajo", though "bajo" would match the trimmed "a". Being active
// doesn't exempt a row: "coro" is track 2, the active one, and is hidden. The new-track button
// stays whatever the search.
TEST_F(Dock, TheTrackListFollowsTheUntrimmedSearch) {
  Model m = roll_with(0, named_tracks({"la a", "bajo", "coro"}));
  m.editor.active_track = 2;
  m.sidebar_der.search_open = true;
  m.sidebar_der.query = " a";
  Window w(m);
  EXPECT_TRUE(dock_text(w, "  la a").has_value());
  EXPECT_FALSE(dock_text(w, "  bajo").has_value());
  EXPECT_FALSE(dock_text(w, "\u25b6 coro").has_value());
  EXPECT_TRUE(dock_text(w, "+ pista nueva").has_value());
  EXPECT_TRUE(dock_options_lit(w, m.theme));

  // The window above was built from the earlier query, so the changed model needs a window of its
  // own.
  m.sidebar_der.query = "zz";
  Window none(m);
  EXPECT_FALSE(dock_options_lit(none, m.theme));
}

// Track 0 is soloed and track 1 is muted and active, so each state appears on one track and is
// absent on the other. A row that read its neighbour's state, or swapped mute with solo, would
// fail.
TEST_F(Dock, TrackRowsLabelsColoursAndMessages) {
  Score score = named_tracks({"melodía", "bajo"});
  score.tracks[1].mute = true;
  score.tracks[0].solo = true;
  Model m = roll_with(0, std::move(score));
  m.editor.active_track = 1;
  const vistral_theme::Theme& th = m.theme;
  Window w(m);
  struct Control {
    std::string text;  // the first one shown with it
    std::optional<vistral_compositor::Color> fill;
    Msg expected;
  };
  const Control controls[] = {
      {"  melodía", th.bg_button, dock_edit(EditCommand::SelectTrack{0})},
      {"\u25b6 bajo", th.bg_selected, dock_edit(EditCommand::SelectTrack{1})},
      {"+ pista nueva", th.bg_button, dock_edit(EditCommand::AddTrack{})},
  };
  for (const Control& c : controls) {
    SCOPED_TRACE(c.text);
    const std::size_t label = dock_must(w, c.text);
    EXPECT_EQ(dock_button(w, label).fill, c.fill);
    EXPECT_EQ(dock_button(w, label).hover_fill, th.bg_button_hover);
    EXPECT_EQ(w.main().node(label).text->color, th.fg_text);
    EXPECT_EQ(dock_click(w, label), c.expected);
  }
  // Only the active row starts with the arrow.
  for (const std::string& t : dock_texts(w, "+ pista nueva", 3)) {
    // The comparison works both ways: the active row must have the arrow and the other must not.
    // Texts that end in neither track name, such as the new-track label, are skipped.
    if (t.ends_with("melodía") || t.ends_with("bajo")) {
      EXPECT_EQ(t.starts_with("\u25b6 "), t == "\u25b6 bajo") << t;
    }
  }

  // M and S of each track, in tree order: track 0's, then track 1's.
  const auto labelled = [&](std::string_view l) {
    return dock_all(w, [l](const auto& n) { return n.text && n.text->text == l; });
  };
  const auto ms = labelled("M");
  const auto ss = labelled("S");
  ASSERT_EQ(ms.size(), 2u);
  ASSERT_EQ(ss.size(), 2u);
  // A pressed toggle swaps both colours: accent fill with the app's background as text colour,
  // against the plain button fill with normal text. Clicking sends the same toggle command in
  // either state, and the update decides the new value.
  const struct {
    std::size_t node;
    bool pressed;
    Msg expected;
  } toggles[] = {
      {ms[0], false, dock_edit(EditCommand::ToggleTrackMute{0})},
      {ms[1], true, dock_edit(EditCommand::ToggleTrackMute{1})},
      {ss[0], true, dock_edit(EditCommand::ToggleTrackSolo{0})},
      {ss[1], false, dock_edit(EditCommand::ToggleTrackSolo{1})},
  };
  for (const auto& t : toggles) {
    const auto& button = dock_button(w, t.node);
    EXPECT_EQ(button.fill, t.pressed ? th.accent : th.bg_button);
    EXPECT_EQ(w.main().node(t.node).text->color, t.pressed ? th.bg_app : th.fg_text);
    EXPECT_EQ(w.main().rect(*w.main().clickable_around(t.node)).w, 30.f);
    EXPECT_EQ(dock_click(w, t.node), t.expected);
  }

  // No tracks: only the new-track button.
  Model empty = roll_with(0, Score{});
  // Active track 0 has no track behind it here, so this also covers building the list with an
  // index past the end.
  Window we(empty);
  EXPECT_EQ(dock_texts(we, "+ pista nueva", 3), (std::vector<std::string>{"+ pista nueva"}));
}

// The bar sends increments and not positions. A 10 px move on the 120 px bar gives 0.125 of
// volume, or 1.5 over the full width. The window isn't rebuilt between the moves, so each of the
// three has to send the same 0.125. A slider that sent the distance since the start of the drag
// would overshoot.
TEST_F(Dock, SlidersSendTheMovementSinceTheLastEvent) {
  korin_app_vistral::appmodel::Handle handle = korin_app_vistral::appmodel::Handle::Detached();
  Model m = roll_with(0, named_tracks({"melodía", "bajo"}));
  Window w(m);
  // Track 1's bars: the second "vol" and "pan" sliders.
  const auto bar_of = [&](std::string_view label, std::size_t k) {
    // The labelled slider is found first and its draggable bar inside it, because "vol" and "pan"
    // repeat for each track. Index 1 is therefore track 1's. `at` throws if the row is missing,
    // after the expectation has reported it.
    const auto rows = dock_all(w, [label](const auto& n) {
      return n.semantics && n.semantics->label && *n.semantics->label == label;
    });
    EXPECT_GT(rows.size(), k);
    const auto bar =
        w.main().find_if([](const auto& n) { return n.rare && n.rare->draggable; }, rows.at(k));
    EXPECT_TRUE(bar.has_value());
    return bar.value_or(0);
  };
  const std::size_t vol = bar_of("vol", 1);
  EXPECT_EQ(w.main().rect(vol).w, 120.f);
  for (int k = 0; k < 3; ++k) {
    const auto sent = w.main().drag<Msg>(vol, DragPhase::Move, 10.f, 0.f);
    ASSERT_TRUE(sent.has_value());
    const auto* e = sent->get_if<Msg::Edit>();
    ASSERT_NE(e, nullptr);
    const auto* adjust = std::get_if<EditCommand::AdjustTrackVolume>(&e->command.kind);
    ASSERT_NE(adjust, nullptr);
    EXPECT_EQ(adjust->track, 1u);
    EXPECT_FLOAT_EQ(adjust->delta, 0.125f);
    // Each message goes through the real update with a detached handle, so the volumes checked
    // below are the result of applying the increments: 1.0 + 3 × 0.125 = 1.375. Track 0 must stay
    // at 1.0.
    m = korin_app_vistral::update::actualizar(std::move(m), *sent, handle);
  }
  EXPECT_FLOAT_EQ(m.editor.score.tracks[1].volume, 1.375f);
  EXPECT_FLOAT_EQ(m.editor.score.tracks[0].volume, 1.0f);
  // Releasing the bar sends nothing, since the moves have already delivered the whole change.
  EXPECT_FALSE(w.main().drag<Msg>(vol, DragPhase::End, 0.f, 0.f).has_value());

  // Pan covers a range of 2 over the same 120 px, so 10 px give 10 × 2 / 120, about 0.1667.
  const auto pan = w.main().drag<Msg>(bar_of("pan", 1), DragPhase::Move, 10.f, 0.f);
  ASSERT_TRUE(pan.has_value());
  const auto* adjust =
      std::get_if<EditCommand::AdjustTrackPan>(&pan->get_if<Msg::Edit>()->command.kind);
  ASSERT_NE(adjust, nullptr);
  EXPECT_EQ(adjust->track, 1u);
  EXPECT_NEAR(adjust->delta, 0.1667f, 1e-4f);
}

TEST_F(Dock, EffectsPanelPicksTheNearestOption) {
  struct Case {
    const char* what;
    std::optional<float> delay;
    std::optional<float> room;
    std::vector<std::string> selected;  // pressed segments
  };
  const Case cases[] = {
      {"delay 0.6, nearer 0.5", 0.6f, std::nullopt, {"1/8"}},
      {"delay 1.25, a tie keeps the earlier", 1.25f, std::nullopt, {"1/4"}},
      {"delay 0.3", 0.3f, std::nullopt, {"1/16"}},
      {"room 0.7", std::nullopt, 0.7f, {"catedral"}},
      {"room 0.375, a tie keeps the earlier", std::nullopt, 0.375f, {"cuarto"}},
      {"both off", std::nullopt, std::nullopt, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Model m = roll_with(2);
    if (c.delay) m.editor.score.master_delay = korin_core::DelayParams{.time_beats = *c.delay};
    if (c.room) m.editor.score.master_reverb = korin_core::ReverbParams{.room_size = *c.room};
    Window w(m);
    // text → its box → the switch's row → the panel's column.
    const std::size_t column =
        *w.main().parent(*w.main().parent(*w.main().parent(dock_must(w, "Delay master"))));
    EXPECT_EQ(dock_selected_in(w, column), c.selected);
    const std::vector<std::string> texts = dock_texts(w, "Delay master", 3);
    EXPECT_EQ(dock_has(texts, "1/4\u00b7"), c.delay.has_value()) << "the delay options";
    EXPECT_EQ(dock_has(texts, "sala"), c.room.has_value()) << "the reverb options";
    EXPECT_TRUE(dock_has(texts, "Delay master"));
    EXPECT_TRUE(dock_has(texts, "Reverb master"));
  }

  Model m = roll_with(2);
  m.editor.score.master_delay = korin_core::DelayParams{.time_beats = 0.5f};
  m.editor.score.master_reverb = korin_core::ReverbParams{.room_size = 0.5f};
  Window w(m);
  // The messages carry the option's index in its list, not its value: "1/16" is 4 and "catedral"
  // is 2. Reordering either list changes what these buttons mean to the update.
  EXPECT_EQ(dock_click(w, dock_must(w, "1/16")), dock_edit(EditCommand::SetDelayTime{4}));
  EXPECT_EQ(dock_click(w, dock_must(w, "catedral")), dock_edit(EditCommand::SetReverbRoom{2}));
  const std::size_t column =
      *w.main().parent(*w.main().parent(*w.main().parent(dock_must(w, "Delay master"))));
  std::vector<std::size_t> switches;
  for (std::size_t i = column; i < w.main().node(column).subtree_end; ++i) {
    const auto& n = w.main().node(i);
    // The switches have no label to look up, so they are recognised as clickable nodes with
    // unlabelled semantics. Tree order puts the delay's before the reverb's. Giving them a label
    // would make this filter miss them.
    if (n.on_click && n.semantics && !n.semantics->label) switches.push_back(i);
  }
  ASSERT_EQ(switches.size(), 2u);
  EXPECT_EQ(w.main().click<Msg>(switches[0]), dock_edit(EditCommand::ToggleDelay{}));
  EXPECT_EQ(w.main().click<Msg>(switches[1]), dock_edit(EditCommand::ToggleReverb{}));
}

// Families are blocks of eight programs: 9 / 8 = 1 is the second family and 127 / 8 = 15 the last.
// A byte can hold more than the 128 programs, so 128 and above give "?". `nearest_option` returns
// an index, and 0 for NaN as well as for an empty list, where it is not a usable position.
TEST(DockOptions, GeneralMidiFamiliesAndNearestOptions) {
  EXPECT_EQ(chrome::gm_family(0), "Piano");
  EXPECT_EQ(chrome::gm_family(9), "Chromatic Perc.");
  EXPECT_EQ(chrome::gm_family(127), "Sound Effects");
  EXPECT_EQ(chrome::gm_family(128), "?");
  EXPECT_EQ(chrome::gm_family(130), "?");
  const std::vector<float> delay = {0.5f, 1.f, 1.5f, 0.75f, 0.25f};
  EXPECT_EQ(chrome::nearest_option(delay, 0.625f), 0u) << "0.5 and 0.75 tie: the earlier";
  EXPECT_EQ(chrome::nearest_option(delay, 0.7f), 3u);
  EXPECT_EQ(chrome::nearest_option(delay, 100.f), 2u);
  EXPECT_EQ(chrome::nearest_option(delay, -1.f), 4u);
  EXPECT_EQ(chrome::nearest_option(delay, std::numeric_limits<float>::quiet_NaN()), 0u);
  EXPECT_EQ(chrome::nearest_option({}, 1.f), 0u);
}

// The row shows the program stored at the active track's index, or the default program when that
// index is past the list. Three tracks with two programs is such a case: track 2 gets 9. The last
// case has neither a program nor a track at index 7, and the panel must still be drawn.
TEST_F(Dock, InstrumentPanelProgramsAndHints) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> programs;
    std::size_t active;
    std::string row;
  };
  const Case cases[] = {
      {"program 0", {0, 127, 130}, 0, "0 \u00b7 Piano"},
      {"program 127", {0, 127, 130}, 1, "127 \u00b7 Sound Effects"},
      {"program 130", {0, 127, 130}, 2, "130 \u00b7 ?"},
      {"an index equal to the list's length: the default", {0, 127}, 2, "9 \u00b7 Chromatic Perc."},
      {"an index past the tracks too", {}, 7, "9 \u00b7 Chromatic Perc."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Model m = roll_with(1, named_tracks({"a", "b", "c"}));
    m.sf2 = dock_soundfont();
    m.sf2->track_programs = c.programs;
    m.sf2->default_program = 9;
    m.editor.active_track = c.active;
    Window w(m);
    const auto texts = dock_texts(w, "Instrumento IA (osciladores)", 2);
    EXPECT_TRUE(dock_has(texts, c.row));
    EXPECT_TRUE(dock_has(texts, "Programa General MIDI"));
    EXPECT_FALSE(dock_has(texts, "sin SF2 cargado — síntesis por osciladores"));
    // The label is U+2212, the minus sign, not the ASCII hyphen. The step is relative, so neither
    // button needs to know the program shown.
    EXPECT_EQ(dock_click(w, dock_must(w, "\u2212")), Msg(Msg::TrackProgramStep{-1}));
    EXPECT_EQ(dock_click(w, dock_must(w, "+")), Msg(Msg::TrackProgramStep{1}));
    EXPECT_EQ(w.main().rect(*w.main().clickable_around(dock_must(w, "+"))).w, 40.f);
  }

  Model m = roll_with(1);
  Window w(m);
  // Comparing the whole column fixes the order of the texts as well as their presence. Without a
  // soundfont two hints stand where the program row and its step buttons would be.
  EXPECT_EQ(dock_texts(w, "Instrumento IA (osciladores)", 2),
            (std::vector<std::string>{
                "pista activa: melodía", "sin SF2 cargado — síntesis por osciladores",
                "(KORIN_SF2=<soundfont> para timbres GM)", "Instrumento IA (osciladores)",
                "actual: default (seno)", "lead", "pad", "bajo", "pluck", "teclas", "limpiar",
                "\u2728 describir sonido\u2026"}));
  const struct {
    const char* label;
    Msg expected;
  } buttons[] = {
      {"lead", Msg(Msg::InstrumentPreset{0})},
      {"pad", Msg(Msg::InstrumentPreset{1})},
      {"bajo", Msg(Msg::InstrumentPreset{2})},
      {"pluck", Msg(Msg::InstrumentPreset{3})},
      {"teclas", Msg(Msg::InstrumentPreset{4})},
      {"limpiar", Msg(Msg::InstrumentPreset{5})},
      {"\u2728 describir sonido\u2026", Msg(Msg::InstrOpen{})},
  };
  for (const auto& b : buttons)
    EXPECT_EQ(dock_click(w, dock_must(w, b.label)), b.expected) << b.label;
}

// The pressed preset is found by comparing the track's patch name with each preset's patch name,
// exactly and with case: "Lead" presses the button labelled "lead", and a patch named "lead"
// presses nothing. The name is stored in the score, so it must match under any catalog. With
// en-US, "Warm pad" is merely a translation and presses nothing.
TEST_F(Dock, PresetsShowPressedByTheirPatchName) {
  struct Case {
    const char* what;
    const char* locale;
    std::optional<std::string> patch;
    std::optional<std::string> pressed;
  };
  const std::string pad = korin_genesis::pad().name;
  const Case cases[] = {
      {"no patch", "es-PE", std::nullopt, std::nullopt},
      {"lower-case \"lead\"", "es-PE", "lead", std::nullopt},
      {"Lead", "es-PE", "Lead", "lead"},
      {"Bajo", "es-PE", "Bajo", "bajo"},
      {"Teclas", "es-PE", "Teclas", "teclas"},
      {"the pad preset's patch", "es-PE", pad, "pad"},
      {"the pad preset's patch, English catalog", "en-US", pad, "pad"},
      {"the English catalog's text is not the preset's", "en-US", "Warm pad", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(loqen_localize::set_locale(c.locale).has_value());
    Model m = roll_with(1);
    if (c.patch) m.editor.score.tracks[0].instrument = korin_core::Patch{.name = *c.patch};
    Window w(m);
    EXPECT_TRUE(dock_text(w, "actual: " + c.patch.value_or("default (seno)")).has_value());
    // "limpiar" is in the list although no case expects it pressed: it sends preset 5 but has no
    // patch to be compared with.
    for (const char* preset : {"lead", "pad", "bajo", "pluck", "teclas", "limpiar"})
      EXPECT_EQ(dock_pressed(w, preset, m.theme), c.pressed && *c.pressed == preset) << preset;
  }
}

// The voice rows depend on the active track having an audio clip. The first window, without one,
// must not show them. The key is reset so the panel has to draw a score with no key, which it
// names "none".
TEST_F(Dock, KeyPanelWithAndWithoutVoiceRows) {
  Model m = roll_with(3);
  m.editor.score.key.reset();
  m.editor.snap = korin_editor_core::SnapMode::Eighth;
  {
    Window w(m);
    const auto texts = dock_texts(w, "Snap de edición", 2);
    EXPECT_TRUE(dock_has(texts, "actual: none"));
    EXPECT_FALSE(dock_has(texts, "Voz"));
    EXPECT_FALSE(dock_has(texts, "tono +0.00 semitonos"));
    EXPECT_TRUE(dock_pressed(w, "Raíz", m.theme) == false);
    const struct {
      const char* label;
      Msg expected;
    } buttons[] = {
        {"Raíz", dock_edit(EditCommand::CycleKeyRoot{})},
        {"Modo", dock_edit(EditCommand::CycleKeyMode{})},
        {"free", dock_edit(EditCommand::SetSnap{korin_editor_core::SnapMode::Free})},
        {"1/8t", dock_edit(EditCommand::SetSnap{korin_editor_core::SnapMode::Triplet})},
    };
    for (const auto& b : buttons)
      EXPECT_EQ(dock_click(w, dock_must(w, b.label)), b.expected) << b.label;
    // text → the heading's row → the panel's column.
    const std::size_t column = *w.main().parent(*w.main().parent(dock_must(w, "Snap de edición")));
    // Exactly one snap segment is pressed, and neither the root nor the mode button counts as a
    // selected segment.
    EXPECT_EQ(dock_selected_in(w, column), (std::vector<std::string>{"1/8"}));
  }

  // A clip of no samples still gets the voice rows.
  m.editor.score.tracks[0].audio = korin_core::AudioClip{.sample_rate = 16000};
  Window w(m);
  const auto texts = dock_texts(w, "Snap de edición", 2);
  for (const char* t : {"Voz", "tono +0.00 semitonos", "formante +0.00 semitonos", "afinar suave",
                        "afinar duro", "al original"})
    EXPECT_TRUE(dock_has(texts, t)) << t;
  const struct {
    const char* label;
    Msg expected;
  } buttons[] = {
      {"afinar suave", Msg(Msg::VoiceTune{.hard = false})},
      {"afinar duro", Msg(Msg::VoiceTune{.hard = true})},
      {"al original", Msg(Msg::VoiceRestoreOriginal{})},
  };
  for (const auto& b : buttons)
    EXPECT_EQ(dock_click(w, dock_must(w, b.label)), b.expected) << b.label;
  const auto bar = w.main().find_if([](const auto& n) { return n.rare && n.rare->draggable; },
                                    *w.main().find_label("formante"));
  ASSERT_TRUE(bar.has_value());
  // The formant bar covers 24 semitones in 120 px, so 10 px send 2 semitones. As with the track
  // sliders this is a change, not the new value.
  EXPECT_EQ(w.main().drag<Msg>(*bar, DragPhase::Move, 10.f, 0.f),
            Msg(Msg::VoiceFormant{10.f * 24.f / 120.f}));
}

// Track 3 doesn't exist in this two-track score, so the panel has to print the index it was given
// and count zero points without reading a track. The number shown is the zero-based index.
TEST_F(Dock, AutomationPanelCountsTheActiveTracksPoints) {
  Model m = roll_with(4);
  m.editor.active_track = 3;
  {
    Window w(m);
    const auto texts = dock_texts(w, "Limpiar", 2);
    EXPECT_TRUE(dock_has(texts, "pista activa #3"));
    EXPECT_TRUE(dock_has(texts, "vol: 0 pt \u00b7 pan: 0 pt"));
  }
  m.editor.active_track = 1;
  m.editor.score.tracks[1].volume_automation =
      korin_core::AutomationLane{.points = {{0.f, 1.f}, {4.f, 0.5f}}};
  // A lane that exists but holds no points counts 0, the same as the absent lanes above.
  m.editor.score.tracks[1].pan_automation = korin_core::AutomationLane{};
  Window w(m);
  EXPECT_EQ(dock_texts(w, "Limpiar", 2),
            (std::vector<std::string>{"pista activa #1", "vol: 2 pt \u00b7 pan: 0 pt",
                                      "Anclar punto (al playhead/selección)", "Anclar volumen",
                                      "Anclar pan", "Limpiar", "Borrar automación",
                                      "(arrastra los dots en el grid para editar)"}));
  const struct {
    const char* label;
    Msg expected;
  } buttons[] = {
      {"Anclar volumen", Msg(Msg::AnchorVolume{})},
      {"Anclar pan", Msg(Msg::AnchorPan{})},
      {"Borrar automación", dock_edit(EditCommand::ClearAutomation{})},
  };
  for (const auto& b : buttons)
    EXPECT_EQ(dock_click(w, dock_must(w, b.label)), b.expected) << b.label;
}

// The drawer's column has 10 px of padding on each side, hence the 20 subtracted from its width
// and the 10 added to its x. The clickable button must fill its box, or part of the visible row
// wouldn't respond.
TEST_F(Dock, ColumnButtonsTakeTheColumnsWidthAndRowButtonsShareTheRow) {
  Model m = roll_with(4);
  ASSERT_EQ(m.sidebar_der.width, 244.f);
  Window w(m);
  const std::size_t anchor = *w.main().clickable_around(dock_must(w, "Anclar volumen"));
  const std::size_t box = *w.main().parent(anchor);
  const std::size_t column = *w.main().parent(box);
  const auto c = w.main().rect(column);
  EXPECT_EQ(w.main().rect(box).w, c.w - 20.f);
  EXPECT_EQ(w.main().rect(box).h, 30.f);
  EXPECT_EQ(w.main().rect(anchor).w, c.w - 20.f);
  EXPECT_EQ(w.main().rect(box).x, c.x + 10.f);

  Model key = roll_with(3);
  key.editor.score.tracks[0].audio = korin_core::AudioClip{.sample_rate = 16000};
  Window wk(key);
  // Two buttons in a row get equal widths with a 6 px gap between them, though their texts differ
  // in length. The lower bound of 50 px shows that they grow to share the row and aren't merely
  // equal because both collapsed.
  const auto soft = wk.main().rect(
      *wk.main().parent(*wk.main().clickable_around(*wk.main().find_text("afinar suave"))));
  const auto hard = wk.main().rect(
      *wk.main().parent(*wk.main().clickable_around(*wk.main().find_text("afinar duro"))));
  EXPECT_EQ(soft.w, hard.w);
  EXPECT_GT(soft.w, 50.f);
  EXPECT_EQ(hard.x, soft.x + soft.w + 6.f);
  EXPECT_EQ(soft.h, 30.f);
}

// The popup sits to the left of the drawer: 1200 - 260 = 940, and its left edge is 42 px before
// that, at 898. With a 1200 px drawer the same sum gives -42, so the edge is held at 4. A NaN
// width must end at 4 too and not reach the layout.
TEST_F(Dock, ThePopupBesideTheDock) {
  struct Case {
    float width;
    float left;
  };
  const Case cases[] = {
      {260.f, 898.f}, {1200.f, 4.f}, {std::numeric_limits<float>::quiet_NaN(), 4.f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    Model m = roll_with(1);
    m.sidebar_der.width = c.width;
    m.sidebar_der.options_open = true;
    auto popup = chrome::right_multiselect_overlay(m, m.theme, 1200.f, 100.f);
    ASSERT_TRUE(popup.has_value());
    korin_test::ViewProbe probe(std::move(*popup), 1200.f, 640.f);
    // The backdrop comes first and the popup second. Later children are painted over earlier ones,
    // so the order matters as well as the count.
    const auto layers = probe.children(0);
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(probe.rect(layers[0]).w, 1200.f) << "the backdrop covers the window";
    EXPECT_EQ(probe.rect(layers[0]).h, 640.f);
    EXPECT_EQ(probe.rect(layers[1]).x, c.left);
    EXPECT_EQ(probe.rect(layers[1]).y, 100.f);
  }

  Model closed = roll_with(1);
  // With the options closed there is no overlay at all, not an empty one, so no backdrop is left
  // to catch the clicks meant for the window.
  EXPECT_FALSE(chrome::right_multiselect_overlay(closed, closed.theme, 1200.f, 100.f));
  EXPECT_EQ(Window(closed).overlay(), nullptr);

  Model m = roll_with(1);
  m.sidebar_der.width = 260.f;
  m.sidebar_der.options_open = true;
  Window w(m);
  // The shared check is given this dock's own messages: choosing "Autoesconde" sends hide mode 1,
  // and closing sends the toggle. The `away` point at x 300 lies well left of the popup's edge at
  // 898, and the `rail` point lies near the window's right edge.
  korin_test::expect_layout_popup(w, {.choice = "Autoesconde",
                                      .chosen = Msg(Msg::SidebarRight{rs::SetHideMode{1}}),
                                      .away = {300.f, 500.f},
                                      .rail = {1180.f, 300.f},
                                      .close = Msg(Msg::SidebarRight{rs::ToggleOptions{}})});
}

}  // namespace

namespace {

// A person's view of the dock: each panel beside the piano roll, the track list with a search,
// and the layout-options popup.
TEST_F(Dock, Pictures) {
  // The pictures go to the test output directory and are not compared with anything. The test
  // checks that each one could be written and that the overlay is there in the popup's shot alone.
  const fs::path dir = fs::path(KORIN_TEST_OUTPUT_DIR) / "pantallas";
  fs::create_directories(dir);
  // The demo score with a delay, the pad on track 0 and a volume lane of two points.
  const auto base = [&] {
    Model m = p_.start();
    m.screen = 2;
    m.editor.active_track = 0;
    m.editor.score.master_delay =
        korin_core::DelayParams{.time_beats = 0.5f, .feedback = 0.3f, .mix = 0.2f};
    m.editor.score.tracks[0].instrument = korin_genesis::pad();
    m.editor.score.tracks[0].volume_automation =
        korin_core::AutomationLane{.points = {{0.f, 1.f}, {8.f, 0.5f}}};
    return m;
  };

  struct Shot {
    const char* file;
    std::uint64_t open;
    const char* query;
    bool voice;
    bool popup;
  };
  const Shot shots[] = {
      {"dock_instrumento.png", 1, "", false, false}, {"dock_efectos.png", 2, "", false, false},
      {"dock_tonalidad.png", 3, "", true, false},    {"dock_automacion.png", 4, "", false, false},
      {"dock_pistas.png", 0, "a", false, false},     {"dock_popup.png", 2, "", false, true},
  };
  for (const Shot& s : shots) {
    SCOPED_TRACE(s.file);
    Model m = base();
    m.sidebar_der.open_tooth = s.open;
    m.sidebar_der.last_tooth = s.open;
    // The search box is opened when the shot has a query, so the picture of the track list shows
    // the text that filters it.
    m.sidebar_der.search_open = *s.query != '\0';
    m.sidebar_der.query = s.query;
    m.sidebar_der.options_open = s.popup;
    if (s.voice) {
      m.editor.score.tracks[0].audio = korin_core::AudioClip{
          .sample_rate = 16000, .pitch_semitones = 3.f, .formant_semitones = -1.5f};
    }
    Window w(m);
    EXPECT_EQ(w.overlay() != nullptr, s.popup);
    EXPECT_TRUE(plat::vector::write_png(dir / s.file, w.picture(m.theme.bg_app)).has_value());
  }
}

}  // namespace

#include "guion_run.hpp"

#ifdef KORIN_GUION
#include <fstream>
#include <iterator>

#include "korin_core/score_json.hpp"

namespace {

// Runs the scripted program on a project directory holding one score and then judges it by the
// file it saved, so the panel's messages, the update and the writing of the score are covered
// together. It is compiled when KORIN_GUION is defined.
TEST(DockGuion, DelayPadAndPitchSavedThenThePopupOpenedAndClosed) {
  const std::string json =
      korin_test::read_file(fs::path(KORIN_FIXTURES_DIR) / "korin_app_vistral" / "dos_pistas.json");
  const korin_test::GuionRun run = korin_test::run_guion(
      {.script = "dock", .projects = "proyectos", .score_json = {{"pieza.json", json}}});
  // A run that failed may have saved nothing, so the exit code is asserted before the file is
  // read, with the program's output in the failure message.
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_EQ(run.frames.size(), 3u);

  // The score is read back from the run's own directory, not from the fixture, so the values below
  // are the ones the program wrote.
  const auto saved =
      korin_core::read_score_json(korin_test::read_file(run.dir->path() / "pieza.json"));
  ASSERT_TRUE(saved.has_value());
  ASSERT_TRUE(saved->master_delay.has_value());
  EXPECT_FLOAT_EQ(saved->master_delay->time_beats, 1.0f);
  ASSERT_EQ(saved->tracks.size(), 3u);
  ASSERT_TRUE(saved->tracks[0].instrument.has_value());
  // The saved name is the preset's patch name, the same one the instrument panel compares to show
  // "pad" as pressed when the score is opened again.
  EXPECT_EQ(saved->tracks[0].instrument->name, "Pad cálido");
  ASSERT_TRUE(saved->tracks[2].audio.has_value());
  EXPECT_FLOAT_EQ(saved->tracks[2].audio->pitch_semitones, 12.0f);
}

}  // namespace
#endif
