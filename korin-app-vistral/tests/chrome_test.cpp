// The toolbar: which groups each screen and active track show, every item's label, icon, message
// and pressed state, its accessibility, its localized labels, its layout in the window and
// pictures of it for a person to look at.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "korin_app_vistral/screens.hpp"
#include "loqen_localize/localize.hpp"
#include "plat/vector/png.hpp"
#include "support/scene_commands.hpp"
#include "test_platform.hpp"
#include "vistral_icons/icon_view.hpp"
#include "window_probe.hpp"

namespace {

using korin_app_vistral::appmodel::EscuchaForm;
using korin_app_vistral::appmodel::EstiloForm;
using korin_app_vistral::appmodel::Model;
using korin_app_vistral::appmodel::Recording;
using korin_app_vistral::appmodel::VozRec;
using korin_app_vistral::msg::Msg;
using korin_editor_core::EditCommand;
using korin_editor_core::LoopRegion;
using korin_editor_core::SnapMode;
using korin_test::TestPlatform;
using korin_test::Window;
using vistral_icons::Icon;
using vistral_test::ViewProbe;
namespace chrome = korin_app_vistral::chrome;
namespace vc = vistral_compositor;

// An item's accessible name; empty for none.
std::string name_of(const ViewProbe& p, std::size_t i) {
  // The node must carry semantics, as this dereferences them unchecked. The callers pass indices
  // from items(), which keeps just such nodes.
  const auto& label = p.node(i).semantics->label;
  return label ? *label : std::string();
}

// What sits on the first track, and whether it is the active one. OneSample alone makes the voice
// group appear. The other three are the near misses: no clip, a clip without samples, and a clip
// with a sample while the active index points past the tracks.
enum class Clip { None, Empty, OneSample, PastTheTracks };

// Changes the model in place and must run before the bar is built. A failed assertion here returns
// from this helper alone; the calling test goes on.
void give_clip(Model& m, Clip clip) {
  auto& tracks = m.editor.score.tracks;
  ASSERT_FALSE(tracks.empty());
  // The clip always goes on track 0, so track 0 has to be the active one for the bar to see it.
  // PastTheTracks moves the index again below.
  m.editor.active_track = 0;
  korin_core::AudioClip audio;
  audio.sample_rate = 48000;
  switch (clip) {
    case Clip::None:
      tracks[0].audio.reset();
      return;
    // Leaves the samples as constructed, so the track ends up with a clip that has a sample rate
    // and nothing to play.
    case Clip::Empty:
      break;
    case Clip::OneSample:
      audio.samples = korin_core::Samples{0.25f};
      break;
    case Clip::PastTheTracks:
      audio.samples = korin_core::Samples{0.25f};
      // The size is the first index out of range. Track 0 still gets its clip, so a bar that fell
      // back to the first track would wrongly show the voice group and fail the shape check.
      m.editor.active_track = tracks.size();
      break;
  }
  tracks[0].audio = audio;
}

// Builds the bar alone, without a window: 38 px is the height the window gives it too, and 3000 px
// leaves the row plenty of room.
ViewProbe bar(const Model& m) {
  return ViewProbe(chrome::toolbar_bar(m, m.theme), 3000.f, 38.f);
}

// The bar's children in order: 'E' an item, 'S' a separator.
std::string shape(const ViewProbe& p) {
  // Semantics are the one thing that tells an item from a separator here. The overview without a
  // clip reads EEEEEE S EEEEE S EEEE S EEE S EEEE, without the spaces.
  std::string s;
  for (const std::size_t i : p.children(0)) s += p.node(i).semantics ? 'E' : 'S';
  return s;
}

// Node indices in bar order, separators skipped, so position k here is row k of the item table
// below.
std::vector<std::size_t> items(const ViewProbe& p) {
  std::vector<std::size_t> out;
  for (const std::size_t i : p.children(0))
    if (p.node(i).semantics) out.push_back(i);
  return out;
}

// Runs four screens against four clip states, sixteen bars in all, each from a fresh model so that
// no state leaks from one combination to the next.
TEST(ToolbarGroups, EachScreenAndActiveTrackShowTheirGroups) {
  // One E per item: groups of 6, 2, 5, 4, 3, 4 and 9. Adding an item to the bar means lengthening
  // its group here, the totals at the end of this test and the item table in the next one.
  const std::string g1 = "EEEEEE", g2 = "EE", g3 = "EEEEE", g4 = "EEEE", g5 = "EEE", g6 = "EEEE",
                    g7 = "EEEEEEEEE";
  const std::string others = g1 + "S" + g3 + "S" + g4 + "S" + g5 + "S" + g6;
  const std::string editor = g1 + "S" + g2 + "S" + g3 + "S" + g4 + "S" + g5 + "S" + g6;
  TestPlatform p;
  for (std::uint8_t screen = 0; screen < 4; ++screen) {
    for (const Clip clip : {Clip::None, Clip::Empty, Clip::OneSample, Clip::PastTheTracks}) {
      SCOPED_TRACE(testing::Message() << "screen " << int(screen) << ", clip " << int(clip));
      Model m = p.start();
      m.screen = screen;
      give_clip(m, clip);
      // The second group, "pistas" and "grab", belongs to the track editor, screen 2. The other
      // screens differ from it by those two items and one separator.
      std::string want = screen == 2 ? editor : others;
      // The voice group depends on the clip and not on the screen: it is expected last on all four
      // screens once the active track holds at least one sample.
      if (clip == Clip::OneSample) want += "S" + g7;
      const ViewProbe probe = bar(m);
      EXPECT_EQ(shape(probe), want);
    }
  }
  // The counts the layout relies on.
  EXPECT_EQ(editor.size() - 5, 24u);
  // 6 + 5 + 4 + 3 + 4 = 22 items once the four separators are taken off; the second group's two
  // bring the track editor to 24.
  EXPECT_EQ(others.size() - 4, 22u);
}

// The stroked paths an icon view draws, independent of where it stands: (elements, box) each.
std::vector<std::pair<std::size_t, plat::vector::Rect>> strokes(const plat::vector::Scene& scene) {
  // Two icons count as equal when they have the same strokes in the same order, each with the same
  // element count and box. Colour is left out, so a tinted icon still matches. A stroke without
  // bounds is recorded with a default rectangle.
  std::vector<std::pair<std::size_t, plat::vector::Rect>> out;
  for (const auto& c : vistral_test::commands(scene))
    if (c.kind == vistral_test::Cmd::Kind::Stroke)
      out.emplace_back(c.path_elements, c.bounds.value_or(plat::vector::Rect{}));
  return out;
}

// The reference drawing for an icon. It is laid out in a 16 px square because the boxes are
// compared too, and the bar's icon boxes are 16 px wide. The white colour has no effect on the
// result.
std::vector<std::pair<std::size_t, plat::vector::Rect>> icon_strokes(Icon icon) {
  ViewProbe alone(vc::View<Msg>()
                      .size({plat::layout::px(16.f), plat::layout::px(16.f)})
                      .child(vistral_icons::icon_view<Msg>(icon, {1.f, 1.f, 1.f, 1.f}, 2.f)),
                  16.f, 16.f);
  return strokes(alone.paint());
}

// Wraps an editor command the way the bar's editing items send it, so that a row or an expectation
// can name the command alone.
Msg edit(EditCommand::Kind k) { return Msg(Msg::Edit{EditCommand{std::move(k)}}); }

TEST(ToolbarItems, EveryItemHasItsLabelIconAndMessage) {
  struct Row {
    const char* label;  // "" for none
    Icon icon;
    Msg message;
  };
  const Row rows[] = {
      {"inicio", Icon::home, Msg(Msg::GoHome{})},
      {"génesis", Icon::sparkle, Msg(Msg::GenesisOpen{})},
      {"escuchar", Icon::equalizer, Msg(Msg::EscuchaOpen{})},
      {"voz", Icon::mic, Msg(Msg::VoiceRecordToggle{})},
      {"estilo", Icon::refresh, Msg(Msg::EstiloOpen{})},
      {"acordes", Icon::table, Msg(Msg::ToggleAcordes{})},
      {"pistas", Icon::chevron_left, Msg(Msg::ShowOverview{})},
      {"grab", Icon::record, Msg(Msg::RecordToggle{})},
      {"play", Icon::play, Msg(Msg::PlayToggle{})},
      {"count-in", Icon::skip_forward, Msg(Msg::PlayCountIn{})},
      {"", Icon::bell, Msg(Msg::ToggleMetronome{})},
      {"", Icon::repeat, Msg(Msg::ToggleLoop{})},
      {"1/8t", Icon::grid, Msg(Msg::CycleSnap{})},
      {"", Icon::rewind, Msg(Msg::Undo{})},
      {"", Icon::fast_forward, Msg(Msg::Redo{})},
      {"", Icon::columns, edit(EditCommand::DuplicateSelected{})},
      {"", Icon::trash, edit(EditCommand::DeleteSelected{})},
      {"pista", Icon::plus, edit(EditCommand::AddTrack{})},
      {"", Icon::volume_mute, edit(EditCommand::ToggleActiveMute{})},
      {"", Icon::volume, edit(EditCommand::ToggleActiveSolo{})},
      {"", Icon::save, Msg(Msg::Save{})},
      {"abrir wav", Icon::folder_open, Msg(Msg::WavImportOpen{})},
      {"mid", Icon::file_text, Msg(Msg::ExportMidi{})},
      {"wav", Icon::music, Msg(Msg::ExportWav{})},
      {"\u22121", Icon::chevron_down, Msg(Msg::VoicePitch{.delta = -1.f})},
      {"+1", Icon::chevron_up, Msg(Msg::VoicePitch{.delta = 1.f})},
      {"\u2212oct", Icon::chevron_down, Msg(Msg::VoicePitch{.delta = -12.f})},
      {"+oct", Icon::chevron_up, Msg(Msg::VoicePitch{.delta = 12.f})},
      {"form\u2212", Icon::user, Msg(Msg::VoiceFormant{.delta = -1.f})},
      {"form+", Icon::user, Msg(Msg::VoiceFormant{.delta = 1.f})},
      {"suave", Icon::sparkle, Msg(Msg::VoiceTune{.hard = false})},
      {"duro", Icon::sparkle, Msg(Msg::VoiceTune{.hard = true})},
      {"orig", Icon::refresh, Msg(Msg::VoiceRestoreOriginal{})},
  };
  // Labels are compared exactly and two of them come from the catalog, so the locale is fixed
  // before the bar is built.
  ASSERT_TRUE(loqen_localize::set_locale("es-PE").has_value());
  TestPlatform p;
  Model m = p.start();
  m.screen = 2;
  // The snap item shows the current mode as its label. Triplet is what makes the "1/8t" row hold;
  // Free would show "free".
  m.editor.snap = SnapMode::Triplet;
  // Without a sample on the active track the last nine rows would have no items to match.
  give_clip(m, Clip::OneSample);
  ViewProbe probe = bar(m);
  const auto found = items(probe);
  // Has to stop the test on a mismatch, because the loop below indexes rows with positions from
  // found.
  ASSERT_EQ(found.size(), std::size(rows));
  for (std::size_t k = 0; k < found.size(); ++k) {
    const Row& r = rows[k];
    const std::size_t i = found[k];
    SCOPED_TRACE(testing::Message() << "item " << k << " " << r.label);
    const auto& sem = *probe.node(i).semantics;
    EXPECT_EQ(sem.role, vc::SemanticRole::Button);
    EXPECT_EQ(name_of(probe, i), r.label);
    // name_of gives an empty string both for a missing label and for an empty one, so an icon-only
    // item needs this second check that the label is really absent.
    if (!*r.label) {
      EXPECT_FALSE(sem.label) << "an icon-only item has no accessible name";
    }
    // Holds for all 33 items, plain actions included: on the track editor neither "inicio" nor
    // "acordes" is lit, and the starting model has nothing toggled on.
    EXPECT_EQ(sem.pressed, false);
    // The click hands back the message without applying it, so the model and the bar stay the same
    // for the items that follow.
    EXPECT_EQ(probe.click<Msg>(i), r.message);
    // The item's first child is its 16 px icon box.
    const std::size_t box = probe.children(i).at(0);
    // The stroke comparison below relies on this size: in a box of another width the same icon
    // would give other bounds.
    EXPECT_EQ(probe.rect(box).w, 16.f);
    EXPECT_EQ(strokes(probe.paint_subtree(box)), icon_strokes(r.icon));
  }
}

TEST(ToolbarItems, PressedStatesFollowTheModel) {
  struct Row {
    const char* what;
    // Changes a fresh model that is already on the track editor. The platform is passed as well
    // because a voice take needs its audio host.
    void (*setup)(Model&, TestPlatform&);
    std::size_t item;  // position among the bar's items on the track editor
    bool pressed;
    const char* label;  // "" when unchanged from the table above or none
  };
  const Row rows[] = {
      {"inicio on home", [](Model& m, TestPlatform&) { m.screen = 0; }, 0, true, ""},
      {"inicio elsewhere", [](Model&, TestPlatform&) {}, 0, false, ""},
      {"acordes on the chord screen", [](Model& m, TestPlatform&) { m.screen = 3; }, 5, true, ""},
      {"escuchar with its form",
       [](Model& m, TestPlatform&) { m.escucha = EscuchaForm{}; }, 2, true, ""},
      {"voz during a take",
       [](Model& m, TestPlatform& p) {
         // A take holds a live recorder, so one is started on the fake host. A failed assertion
         // inside the lambda leaves just the lambda; the row then also fails its pressed check.
         auto rec = korin_playback::recorder::Recorder::start(*p.host);
         ASSERT_TRUE(rec.has_value());
         // The recorder is moved into the take, which owns it from here on.
         m.voz.emplace(VozRec{.recorder = std::move(*rec)});
       },
       3, true, ""},
      {"estilo with its form", [](Model& m, TestPlatform&) { m.estilo = EstiloForm{}; }, 4, true,
       ""},
      {"grab while recording", [](Model& m, TestPlatform&) { m.recording = Recording{}; }, 7, true,
       ""},
      {"play while playing", [](Model& m, TestPlatform&) { m.playing = true; }, 8, true, "stop"},
      {"play stopped", [](Model&, TestPlatform&) {}, 8, false, "play"},
      {"bell with the metronome",
       [](Model& m, TestPlatform&) { m.editor.metronome = 4; }, 10, true, ""},
      {"loop with a region",
       [](Model& m, TestPlatform&) { m.editor.loop_region = LoopRegion{0.f, 16.f}; }, 11, true, ""},
      {"snap free", [](Model& m, TestPlatform&) { m.editor.snap = SnapMode::Free; }, 12, false,
       "free"},
      {"mute on the active track",
       [](Model& m, TestPlatform&) { m.editor.score.tracks[0].mute = true; }, 18, true, ""},
      {"solo on the active track",
       [](Model& m, TestPlatform&) { m.editor.score.tracks[0].solo = true; }, 19, true, ""},
      {"mute with the active index past the tracks",
       [](Model& m, TestPlatform&) {
         // Every track is muted, so whichever track an out-of-range index might fall back to, the
         // item would light and the row would fail.
         for (auto& t : m.editor.score.tracks) t.mute = true;
         m.editor.active_track = m.editor.score.tracks.size();
       },
       18, false, ""},
      {"solo with the active index past the tracks",
       [](Model& m, TestPlatform&) {
         // Same idea as for mute: no track is left unsoloed that could hide a wrong fallback.
         for (auto& t : m.editor.score.tracks) t.solo = true;
         m.editor.active_track = m.editor.score.tracks.size();
       },
       19, false, ""},
  };
  TestPlatform p;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Model m = p.start();
    m.screen = 2;
    m.editor.active_track = 0;
    // Runs after the defaults above so that a row can override them, as the "inicio on home" and
    // "acordes on the chord screen" rows do with the screen.
    r.setup(m, p);
    ViewProbe probe = bar(m);
    auto found = items(probe);
    // Off the track editor its two items are missing; count as if they were there.
    if (m.screen != 2) found.insert(found.begin() + 6, 2, 0);
    // The two entries inserted above are zeros, which is the node of the bar itself. Rows that
    // leave the track editor must therefore not name position 6 or 7; the ones here use 0 and 5,
    // which come before the gap.
    ASSERT_LT(r.item, found.size());
    const std::size_t i = found[r.item];
    EXPECT_EQ(probe.node(i).semantics->pressed, r.pressed);
    // An empty label means the row makes no claim about the text.
    if (*r.label) {
      EXPECT_EQ(name_of(probe, i), r.label);
    }
  }
  // The play item's icon follows the transport.
  Model m = p.start();
  // This model keeps its starting screen, where the two track editor items are absent, so "play"
  // sits at 8 - 2 = 6.
  m.playing = true;
  ViewProbe playing = bar(m);
  EXPECT_EQ(strokes(playing.paint_subtree(playing.children(items(playing)[6]).at(0))),
            icon_strokes(Icon::stop));
  // Mute and solo still send their messages with no active track.
  m.editor.active_track = 99;
  // Index 99 lies past the demo's tracks. The positions below are again two lower than in the
  // table: mute 18 becomes 16 and solo 19 becomes 17.
  ViewProbe none = bar(m);
  EXPECT_EQ(none.click<Msg>(items(none)[16]), edit(EditCommand::ToggleActiveMute{}));
  EXPECT_EQ(none.click<Msg>(items(none)[17]), edit(EditCommand::ToggleActiveSolo{}));
}

TEST(ToolbarAccessibility, AToolbarOfButtonsWithoutFocusKeys) {
  TestPlatform p;
  Model m = p.start();
  m.screen = 2;
  // Brings in the voice group, so the count of unnamed items covers the longest form of the bar.
  give_clip(m, Clip::OneSample);
  ViewProbe probe = bar(m);
  EXPECT_EQ(probe.node(0).semantics->role, vc::SemanticRole::Toolbar);
  std::size_t unnamed = 0;
  for (const std::size_t i : items(probe)) unnamed += probe.node(i).semantics->label ? 0 : 1;
  // The nine icon-only rows of the item table: metronome, loop, undo, redo, duplicate, delete,
  // mute, solo and save. Giving one of them a label changes this number.
  EXPECT_EQ(unnamed, 9u);
  // A focusable node would make the runtime keep Tab for its focus walk.
  Window w(m);
  // Looks at the whole main window and not just the bar, so a focusable node anywhere in it fails
  // this.
  EXPECT_TRUE(vc::render::hit::focus_order(w.main().mounted().nodes, w.main().layout()).empty());
}

TEST(ToolbarLabels, TheTwoLocalizedLabelsFollowTheCatalog) {
  struct Row {
    const char* locale;
    const char* genesis;
    const char* open_wav;
  };
  TestPlatform p;
  const Model m = p.start();
  for (const Row& r : {Row{"es-PE", "génesis", "abrir wav"}, Row{"en-US", "genesis", "open wav"}}) {
    SCOPED_TRACE(r.locale);
    ASSERT_TRUE(loqen_localize::set_locale(r.locale).has_value());
    // Built inside the loop, after the locale is set: the model is the same both times, and the
    // labels are looked up while the view is built.
    const ViewProbe probe = bar(m);
    EXPECT_TRUE(probe.find_label(r.genesis));
    EXPECT_TRUE(probe.find_label(r.open_wav));
  }
  // The locale outlives the test, so Spanish is put back for whatever runs next in this process.
  ASSERT_TRUE(loqen_localize::set_locale("es-PE").has_value());
}

// The bar as the window lays it out: the second row of the root column.
std::size_t bar_in(Window& w) { return w.rows().at(1); }

TEST(ToolbarLayout, ItemsKeepTheirNaturalWidthInANarrowWindow) {
  TestPlatform p;
  Model m = p.start();
  m.screen = 2;
  give_clip(m, Clip::OneSample);
  // Both windows show the same model and differ in width alone, so child k of one bar is the
  // counterpart of child k of the other.
  Window narrow(m, 1200.f, 640.f);
  Window wide(m, 3000.f, 640.f);
  const std::size_t b = bar_in(narrow);
  EXPECT_EQ(narrow.main().rect(b).h, 38.f);
  const auto a = narrow.main().children(b);
  const auto z = wide.main().children(bar_in(wide));
  // The loop walks both lists with one index and needs them equally long.
  ASSERT_EQ(a.size(), z.size());
  for (std::size_t k = 0; k < a.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(narrow.main().rect(a[k]).w, wide.main().rect(z[k]).w) << "nothing shrinks";
    // Separators take part in the width check but have no height expectation; items are 30 px high
    // within the bar's 38.
    if (narrow.main().node(a[k]).semantics) {
      EXPECT_EQ(narrow.main().rect(a[k]).h, 30.f);
    }
  }
}

// How wide the bar's content is: the right edge of its last child plus the bar's padding.
float natural_width(Window& w) {
  // Meaningful only in a window wide enough for the whole row, and with the bar starting at x = 0.
  // A last child at x = 1500 that is 50 px wide gives 1500 + 50 + 6 = 1556.
  const auto kids = w.main().children(bar_in(w));
  const auto last = w.main().rect(kids.back());
  return last.x + last.w + 6.f;
}

TEST(ToolbarLayout, NaturalWidthsOfTheBarAreReported) {
  TestPlatform p;
  struct Row {
    const char* what;
    std::uint8_t screen;
    Clip clip;
  };
  for (const Row& r : {Row{"overview", 1, Clip::None}, Row{"track editor", 2, Clip::None},
                       Row{"overview with the voice group", 1, Clip::OneSample},
                       Row{"track editor with the voice group", 2, Clip::OneSample}}) {
    Model m = p.start();
    m.screen = r.screen;
    give_clip(m, r.clip);
    Window w(m, 3000.f, 640.f);
    const float width = natural_width(w);
    // The figure goes into the test report as a property, and the next line prints it for someone
    // reading the console.
    RecordProperty(r.what, std::to_string(width));
    std::printf("toolbar natural width, %s: %.1f px\n", r.what, static_cast<double>(width));
    // A loose floor that catches a collapsed or half-empty bar. The exact width is reported, not
    // pinned.
    EXPECT_GT(width, 1000.f);
  }
}

TEST(ToolbarPictures, TheWindowWithItsToolbar) {
  TestPlatform p;
  struct Row {
    const char* name;
    std::uint8_t screen;
    Clip clip;
    float width;
  };
  // The script test at the end of this file puts its frames in the same folder, with names that
  // start with "toolbar_guion_".
  const auto dir = std::filesystem::path(KORIN_TEST_OUTPUT_DIR) / "pantallas";
  std::filesystem::create_directories(dir);
  for (const Row& r : {Row{"toolbar_overview_1200", 1, Clip::None, 1200.f},
                       Row{"toolbar_overview_2000", 1, Clip::None, 2000.f},
                       Row{"toolbar_voz_1200", 2, Clip::OneSample, 1200.f},
                       Row{"toolbar_voz_2000", 2, Clip::OneSample, 2000.f}}) {
    SCOPED_TRACE(r.name);
    Model m = p.start();
    m.screen = r.screen;
    give_clip(m, r.clip);
    Window w(m, r.width, 640.f);
    const plat::vector::Pixmap pix = w.picture(m.theme.bg_app);
    // One pixel per layout unit: a window 1200 wide must give a picture 1200 wide.
    ASSERT_EQ(pix.width, static_cast<std::uint32_t>(r.width));
    EXPECT_TRUE(plat::vector::write_png(dir / (std::string(r.name) + ".png"), pix).has_value());
  }
}

}  // namespace

#include "guion_run.hpp"

#ifdef KORIN_GUION
#include <fstream>
#include <iterator>
#include <sstream>

#include "korin_core/score_json.hpp"

namespace {

TEST(ToolbarGuion, ScreensTransportAndSaveThroughTheBar) {
  // Plays the script "barra" and then judges the run by what it left behind: exit code, output,
  // kept frames and the files in its own directory.
  const korin_test::GuionRun run = korin_test::run_guion({.script = "barra"});
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_FALSE(run.out.contains(" end\n")) << "Escape quit before the script's own end";

  // The chord screen's frame: the pressed "acordes" item's middle in the selected background.
  const auto boxes = korin_test::reported_boxes(run.out);
  // The script reports a single box, and the colour check reads it from the first kept frame, so
  // both must exist before either is indexed.
  ASSERT_EQ(boxes.size(), 1u) << run.out;
  ASSERT_GE(run.frames.size(), 1u);
  const auto [x, y, w, h] = boxes[0];
  // The box is used directly as frame pixels, cut to whole numbers: x = 100 and w = 61 would read
  // column 130.
  const auto px = run.frames[0].at(static_cast<int>(x + w / 2.f), static_cast<int>(y + h / 2.f));
  // Red, green and blue as 58, 78 and 128. With the tolerance of 2, red may lie between 56 and 60.
  const int selected[3] = {0x3A, 0x4E, 0x80};
  for (int c = 0; c < 3; ++c)
    EXPECT_NEAR(px[static_cast<std::size_t>(c)], selected[c], 2) << "channel " << c;

  // The key s wrote the demo score with its added track to korin's one default file.
  std::vector<std::filesystem::path> saved;
  // Searches the whole run directory, so the test does not depend on which subfolder the save goes
  // to.
  for (const auto& e : std::filesystem::recursive_directory_iterator(run.dir->path())) {
    const std::string name = e.path().filename().string();
    if (name.starts_with("korin_") && name.ends_with(".korin.json")) saved.push_back(e.path());
  }
  // Exactly one file: none means the save never happened, and a second would mean it went to more
  // than one name.
  ASSERT_EQ(saved.size(), 1u);
  std::ifstream in(saved[0], std::ios::binary);
  const auto score =
      korin_core::read_score_json(std::string{std::istreambuf_iterator<char>(in), {}});
  ASSERT_TRUE(score.has_value());
  // The demo's two tracks plus the one the script added.
  EXPECT_EQ(score->tracks.size(), 3u);

  // The kept frames of the chord screen, the overview and home stay for a person to look at.
  const auto dir = std::filesystem::path(KORIN_TEST_OUTPUT_DIR) / "pantallas";
  std::filesystem::create_directories(dir);
  // Counts copies as they succeed: copy_file throws on an error, so the increment after the comma
  // is reached only when the frame has been written. Existing pictures are overwritten, which lets
  // the test run again.
  std::size_t kept = 0;
  for (const auto& e : std::filesystem::directory_iterator(run.work()))
    if (e.path().extension() == ".bmp")
      std::filesystem::copy_file(e.path(), dir / ("toolbar_guion_" + e.path().filename().string()),
                                 std::filesystem::copy_options::overwrite_existing),
          ++kept;
  EXPECT_EQ(kept, 3u);
}

}  // namespace
#endif
