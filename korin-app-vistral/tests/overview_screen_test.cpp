// The arrangement overview in the window: what each control sends, which rows show for which
// score, the lanes' highlight, colours, enter keys and playhead, the layout at 1200 × 640, and
// pictures of it for a person to look at.
#include "korin_app_vistral/overview_screen.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "korin_app_vistral/overview.hpp"
#include "korin_app_vistral/update.hpp"
#include "korin_core/score_json.hpp"
#include "plat/vector/png.hpp"
#include "support/scene_commands.hpp"
#include "test_platform.hpp"
#include "window_probe.hpp"

namespace {

namespace fs = std::filesystem;
namespace overview = korin_app_vistral::overview;
using korin_app_vistral::appmodel::Model;
using korin_app_vistral::msg::Msg;
using korin_core::Score;
using korin_editor_core::EditCommand;
using korin_test::TestPlatform;
using korin_test::Window;
using vistral_test::Cmd;
using vistral_test::ViewProbe;

// 32 beats at 120 BPM, "intro" at 0 and "verso" at 16, "melodía" and "bajo".
Score fixture_score() {
  std::ifstream in(fs::path(KORIN_FIXTURES_DIR) / "korin_app_vistral" / "dos_pistas.json",
                   std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  // A file that cannot be opened gives an empty text, so it too ends up as a failed read here.
  auto score = korin_core::read_score_json(text);
  EXPECT_TRUE(score.has_value());
  // A fatal assertion cannot be used in a function that returns a value. The failure is recorded
  // above and an empty score is handed back, so the calling test goes on without reading a missing
  // value.
  return score ? *score : Score{};
}

// The recorded voice the listening fixtures keep: mono 32-bit float at 16 kHz.
korin_core::AudioClip voice_clip() {
  std::ifstream in(fs::path(KORIN_FIXTURES_DIR) / "korin-escucha" / "voz.f32", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  // The count is the number of whole four-byte floats; leftover bytes at the end are dropped. The
  // bytes are then copied as they are, so the file must be in the machine's own byte order.
  std::vector<float> samples(bytes.size() / sizeof(float));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  return {
      .sample_rate = 16000, .start_beat = 0.f, .samples = korin_core::Samples(std::move(samples))};
}

// Builds the model for these tests: the platform's start model with its score replaced and the
// overview screen chosen. The active track is taken as given, without a check against the score,
// and one test uses that to pass an index past the end.
Model overview_of(const TestPlatform& p, Score score, std::size_t active = 0) {
  Model m = p.start();
  m.editor.score = std::move(score);
  m.editor.active_track = active;
  // Peaks left from the start model would belong to other tracks. A test that wants a waveform has
  // to put its peaks in after this call.
  m.onda_peaks.clear();
  m.screen = 1;
  return m;
}

// Lanes have no text of their own to search by, as names can repeat, so a lane is found by the key
// of its enter animation: a base plus the track's index. If it is missing the failure is recorded
// and node 0 is returned, which keeps the caller's lookups valid.
std::size_t lane(Window& w, std::size_t i) {
  const auto n = w.main().find_animation(overview::kLaneEnterKey + i);
  EXPECT_TRUE(n.has_value()) << "lane " << i;
  return n.value_or(0);
}

std::size_t strip_of(Window& w, std::size_t i) {
  // A lane's first child is its header with the name and buttons; the strip is the second.
  return w.main().children(lane(w, i)).at(1);
}

// The first node inside `within` whose text is `text`.
std::optional<std::size_t> text_in(Window& w, std::string_view text, std::size_t within) {
  // The whole text has to match, so "M" does not find "melodía". The search is kept to one subtree
  // because labels such as "M" and "S" occur in every lane.
  return w.main().find_if([&](const auto& n) { return n.text && n.text->text == text; }, within);
}

// Clicks by position in the window and not on the node itself, so the message is the one a pointer
// at that place would send.
std::optional<Msg> click_centre(Window& w, std::size_t node) {
  const auto r = w.main().rect(node);
  return w.click(r.x + r.w / 2.f, r.y + r.h / 2.f);
}

// The ribbon carries no text node to look for, so it is reached through its label: up to the row
// they share, then to the row's second child.
std::size_t ribbon(Window& w) {
  const auto label = w.main().find_text("secciones");
  EXPECT_TRUE(label.has_value());
  const std::size_t row = *w.main().parent(label.value_or(0));
  return w.main().children(row).at(1);
}

TEST(OverviewScreen, EveryControlSendsItsMessage) {
  TestPlatform p;
  Score score = fixture_score();
  // One lane of each kind, so that both the "midi" and the "onda" button are there to press.
  score.tracks[1].view = korin_core::TrackView::Onda;
  Model m = overview_of(p, std::move(score));
  Window w(m);
  struct Row {
    const char* control;
    std::size_t lane;
    std::string text;
    Msg expected;
  };
  // The mark of the active lane is part of the name's text: a triangle and a space, against two
  // spaces for the others. The flag sent by the view button is the state wanted, not the present
  // one, so a notes lane sends true and a waveform lane false.
  const Row rows[] = {
      {"name of the active lane", 0, "\u25b6 melodía", Msg(Msg::SelectTrack{0})},
      {"name of another lane", 1, "  bajo", Msg(Msg::SelectTrack{1})},
      {"mute", 1, "M", Msg(Msg::Edit{EditCommand{EditCommand::ToggleTrackMute{1}}})},
      {"solo", 0, "S", Msg(Msg::Edit{EditCommand{EditCommand::ToggleTrackSolo{0}}})},
      {"notes lane to waveform", 0, "midi", Msg(Msg::TrackLaneWave{0, true})},
      {"waveform lane to notes", 1, "onda", Msg(Msg::TrackLaneWave{1, false})},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.control);
    const auto n = text_in(w, r.text, lane(w, r.lane));
    ASSERT_TRUE(n.has_value());
    EXPECT_EQ(click_centre(w, *n), r.expected);
  }

  // Anywhere on a strip selects its track.
  for (std::size_t i : {0u, 1u}) {
    const auto s = w.main().rect(strip_of(w, i));
    for (const auto& [fx, fy] :
         {std::pair(0.02f, 0.1f), std::pair(0.5f, 0.5f), std::pair(0.98f, 0.9f)})
      EXPECT_EQ(w.click(s.x + fx * s.w, s.y + fy * s.h), Msg(Msg::SelectTrack{i}));
  }

  const auto add = w.main().find_text("+ pista nueva");
  ASSERT_TRUE(add.has_value());
  EXPECT_EQ(click_centre(w, *add), Msg(Msg::Edit{EditCommand{EditCommand::AddTrack{}}}));
}

TEST(OverviewScreen, TheRibbonSendsPressesWithItsWidthAndEveryDragStep) {
  TestPlatform p;
  Model m = overview_of(p, fixture_score());
  Window w(m);
  const std::size_t rib = ribbon(w);
  const auto r = w.main().rect(rib);
  // The position is counted from the ribbon's own left edge, not from the window's, and the width
  // travels with it.
  EXPECT_EQ(w.click(r.x + 100.f, r.y + 9.f), Msg(Msg::SectionRibbonPress{100.f, r.w}));
  // Each step is a movement since the last one, not a position. The second step also moves 2 px
  // down, which must leave no trace in its message, and letting go sends an End with no movement
  // of its own.
  const std::vector<Msg> got =
      w.main().press_drag_release<Msg>(rib, 100.f, 9.f, {{10.f, 0.f}, {10.f, 2.f}, {-5.f, 0.f}});
  using vistral_compositor::DragPhase;
  const std::vector<Msg> want = {Msg(Msg::SectionRibbonPress{100.f, r.w}),
                                 Msg(Msg::SectionRibbonDrag{10.f, DragPhase::Move}),
                                 Msg(Msg::SectionRibbonDrag{10.f, DragPhase::Move}),
                                 Msg(Msg::SectionRibbonDrag{-5.f, DragPhase::Move}),
                                 Msg(Msg::SectionRibbonDrag{0.f, DragPhase::End})};
  EXPECT_EQ(got, want);
}

TEST(OverviewScreen, RowsShownForSectionsAndTracks) {
  TestPlatform p;
  struct Case {
    const char* name;
    bool sections;
    bool tracks;
    bool ribbon;
    bool empty_state;
  };
  // The empty state needs both lists to be empty. A score with sections and no tracks still shows
  // its ribbon, and so does not count as empty.
  const Case cases[] = {{"both", true, true, true, false},
                        {"tracks only", false, true, false, false},
                        {"sections only", true, false, true, false},
                        {"neither", false, false, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Score score = fixture_score();
    if (!c.sections) score.sections.clear();
    if (!c.tracks) score.tracks.clear();
    Model m = overview_of(p, std::move(score));
    Window w(m);
    EXPECT_EQ(w.main().find_text("secciones").has_value(), c.ribbon);
    EXPECT_EQ(w.main().find_text("Proyecto sin pistas").has_value(), c.empty_state);
    EXPECT_TRUE(w.main().find_text("+ pista nueva").has_value());
    // With no ribbon above it, the first lane moves up to the 8 px padding; no gap is kept for the
    // missing row.
    if (c.tracks && !c.sections) {  // the first lane follows the top padding
      EXPECT_EQ(w.main().rect(lane(w, 0)).y, w.content_rect().y + 8.f);
    }
  }
}

TEST(OverviewScreen, EmptyStateInTheMutedColour) {
  TestPlatform p;
  Model m = overview_of(p, Score{});
  Window w(m);
  const auto muted = m.theme.fg_muted;
  const auto title = w.main().find_text("Proyecto sin pistas");
  const auto subtitle = w.main().find_text("Agrega la primera con «+ pista nueva» abajo.");
  ASSERT_TRUE(title && subtitle);
  EXPECT_EQ(w.main().node(*title).text->color, muted);
  // The same colour as the title, with only the alpha lowered to 140.
  EXPECT_EQ(w.main().node(*subtitle).text->color,
            (vistral_compositor::Color{muted.r, muted.g, muted.b, 140.f / 255.f}));
  // The icon is the only stroked thing in the box.
  const std::size_t box = *w.main().parent(*w.main().parent(*title));
  const auto strokes =
      vistral_test::of_kind(vistral_test::commands(w.main().paint_subtree(box)), Cmd::Kind::Stroke);
  // If nothing were stroked the loop below would pass without checking a single line.
  ASSERT_FALSE(strokes.empty());
  for (const Cmd& s : strokes)
    EXPECT_EQ(s.color, (plat::vector::Color{muted.r, muted.g, muted.b, 96.f / 255.f}));
}

TEST(OverviewScreen, ActiveLaneColoursAndEnterKeys) {
  TestPlatform p;
  Score score = fixture_score();
  // The name is made before the track is added, so each number equals the index the track will
  // get: "pista 2" up to "pista 6". Seven tracks are one more than there are colours, which brings
  // the repeat into view.
  while (score.tracks.size() < 7)
    score.add_track(korin_core::Track{.name = "pista " + std::to_string(score.tracks.size())});
  struct Case {
    std::size_t active;
    std::optional<std::size_t> highlighted;
  };
  // The last valid index is 6, so an active track of 7 matches no lane and none may be
  // highlighted.
  for (const Case& c : {Case{1, 1}, Case{7, std::nullopt}}) {
    SCOPED_TRACE(c.active);
    Model m = overview_of(p, score, c.active);
    Window w(m);
    for (std::size_t i = 0; i < 7; ++i) {
      const std::size_t l = lane(w, i);
      const auto& anim = w.main().node(l).raro().animation;
      EXPECT_EQ(anim->duration, std::chrono::milliseconds(160));
      EXPECT_TRUE(anim->enter);
      // An empty optional never equals an index, so this is false for every lane in the second
      // case.
      const bool on = c.highlighted == i;
      EXPECT_EQ(*w.main().node(l).fill, on ? m.theme.bg_selected : m.theme.bg_panel) << i;
      const std::string name = (on ? "\u25b6 " : "  ") + score.tracks[i].name;
      const auto label = text_in(w, name, l);
      ASSERT_TRUE(label.has_value()) << name;
      // The name's colour comes from the track's index alone; being active changes the background
      // and the mark, not this.
      const auto colour =
          korin_app_vistral::paint::rgba(korin_app_vistral::paint::track_colour(i), 255);
      EXPECT_EQ(w.main().node(*label).text->color, colour) << i;
    }
    // Track 6 wears track 0's colour.
    EXPECT_EQ(w.main().node(*text_in(w, "  pista 6", lane(w, 6))).text->color,
              korin_app_vistral::paint::rgba({96, 174, 240}, 255));
  }
}

TEST(OverviewScreen, ThePlayheadOnlyWhileAPlayerPlays) {
  TestPlatform p;
  korin_app_vistral::appmodel::Handle handle = korin_app_vistral::appmodel::Handle::Detached();
  const plat::vector::Color playhead{1.f, 240.f / 255.f, 120.f / 255.f, 230.f / 255.f};
  // Counts the playhead lines in the first lane's strip. A new window is built on each call, so
  // the count belongs to the model as it is at that moment.
  const auto heads = [&](Model& m) {
    Window w(m);
    std::size_t n = 0;
    for (const Cmd& c : vistral_test::commands(w.main().paint_subtree(strip_of(w, 0))))
      n += c.kind == Cmd::Kind::Stroke && c.color == playhead;
    return n;
  };
  Model m = overview_of(p, fixture_score());
  // A player has to be there already, or the zero that follows could be due to its absence and not
  // to playback being stopped.
  ASSERT_TRUE(m.player.has_value());
  EXPECT_EQ(heads(m), 0u) << "stopped";
  m = korin_app_vistral::update::actualizar(std::move(m), Msg::PlayToggle{}, handle);
  ASSERT_TRUE(m.playing);
  EXPECT_EQ(heads(m), 1u) << "playing";
  Model no_player = overview_of(p, fixture_score());
  no_player.player.reset();
  // The flag is set by hand on a model that has lost its player, which shows that the flag alone
  // does not bring out the playhead.
  no_player.playing = true;
  EXPECT_EQ(heads(no_player), 0u) << "no player";
}

TEST(OverviewScreen, LayoutAtTheWindowSize) {
  TestPlatform p;
  struct Case {
    std::size_t tracks;
    std::optional<float> lane_height;  // none: shared equally, at least 56
  };
  // Three lanes have room to spare and share it. Twelve lanes at 56 px need 672 px, more than the
  // whole 640 px window, so each one is held at the minimum.
  for (const Case& c : {Case{3, std::nullopt}, Case{12, 56.f}}) {
    SCOPED_TRACE(c.tracks);
    Score score = fixture_score();
    while (score.tracks.size() < c.tracks)
      score.add_track(korin_core::Track{.name = "pista"});
    Model m = overview_of(p, std::move(score));
    Window w(m);
    const auto body = w.content_rect();
    const auto rib = w.main().rect(ribbon(w));
    EXPECT_EQ(rib.h, 18.f);
    // The ribbon begins after 8 px of padding and the 196 px header column. In a body 1200 px wide
    // that leaves 1200 − 204 − 8 = 988 px.
    EXPECT_EQ(rib.x, body.x + 8.f + 196.f);
    EXPECT_EQ(rib.x + rib.w, body.x + body.w - 8.f);
    const auto first = w.main().rect(lane(w, 0));
    for (std::size_t i = 0; i < c.tracks; ++i) {
      const auto r = w.main().rect(lane(w, i));
      if (c.lane_height)
        EXPECT_EQ(r.h, *c.lane_height) << i;
      else
        EXPECT_NEAR(r.h, first.h, 1.f) << i;  // rounded to whole pixels
      EXPECT_GE(r.h, 56.f);
      const auto s = w.main().rect(strip_of(w, i));
      // Strips lie 6 px further in than the ribbon at the right, and 12 px at the left, because
      // the lane has its own 6 px padding and a 6 px gap after the header. A given beat is
      // therefore not at the same x in the two.
      EXPECT_EQ(s.x, body.x + 8.f + 6.f + 196.f + 6.f);
      EXPECT_EQ(s.x + s.w, body.x + body.w - 8.f - 6.f);
      // The name's holder: the header's width and 26 px, whatever the lane's height.
      const auto name =
          text_in(w, i == 0 ? "\u25b6 melodía" : "  " + m.editor.score.tracks[i].name, lane(w, i));
      ASSERT_TRUE(name.has_value());
      const auto button = w.main().clickable_around(*name);
      // From the text to the button around it, and from there to the box that gives the button its
      // size.
      const auto holder = w.main().rect(*w.main().parent(*button));
      EXPECT_EQ(holder.w, 196.f);
      EXPECT_EQ(holder.h, 26.f);
    }
    if (!c.lane_height) {  // three lanes share what the ribbon and the footer leave
      // Taken from the body's height: 8 px of padding at top and bottom, the 18 px ribbon, the 38
      // px footer and the four 6 px gaps between five rows.
      const float left = body.h - 16.f - 18.f - 38.f - 6.f * 4.f;
      EXPECT_NEAR(first.h, left / 3.f, 1.f);
    }
    const auto add = w.main().find_text("+ pista nueva");
    // Upwards from the button: its holder first, then the footer row.
    const auto footer =
        w.main().rect(*w.main().parent(*w.main().parent(*w.main().clickable_around(*add))));
    EXPECT_EQ(footer.h, 38.f);
  }
}

TEST(OverviewPictures, TheFixtureScoreAndTheEmptyState) {
  TestPlatform p;
  korin_app_vistral::appmodel::Handle handle = korin_app_vistral::appmodel::Handle::Detached();
  const fs::path dir = fs::path(KORIN_TEST_OUTPUT_DIR) / "pantallas";
  fs::create_directories(dir);

  Score score = fixture_score();
  // The fixture has two tracks, so this one gets index 2, the index used below both for the active
  // lane and for the peaks.
  score.add_track(
      korin_core::Track{.name = "voz", .view = korin_core::TrackView::Onda, .audio = voice_clip()});
  Model m = overview_of(p, std::move(score), 2);
  // This must come after the model is built, since building it clears the peaks.
  m.onda_peaks[2] = overview::compute_onda_peaks(m.editor.score, 2);
  m = korin_app_vistral::update::actualizar(std::move(m), Msg::PlayToggle{}, handle);
  ASSERT_TRUE(m.playing);
  // Six seconds played: beat 12.
  plat::audio_io::FakeStream device = *p.host->output_stream();
  // 60 blocks of 4800 stereo frames are 288000 frames, six seconds at 48 kHz, and 120 BPM makes
  // that 12 beats. Pulling the blocks moves playback on, so the playhead's place does not depend
  // on how fast the test runs.
  for (int block = 0; block < 60; ++block)
    ASSERT_TRUE(device.pull<float>(2 * 4800).has_value());
  {
    Window w(m);
    const auto pix = w.picture(m.theme.bg_app);
    // Only the writing is checked. What the picture shows is left to the person who opens it.
    EXPECT_TRUE(plat::vector::write_png(dir / "overview_fixture.png", pix).has_value());
  }
  Model empty = overview_of(p, Score{});
  Window w(empty);
  EXPECT_TRUE(plat::vector::write_png(dir / "overview_empty.png", w.picture(empty.theme.bg_app))
                  .has_value());
}

}  // namespace

#include "guion_run.hpp"

#ifdef KORIN_GUION
#include <sstream>

namespace {

TEST(OverviewGuion, LanesRibbonAndFooterByHand) {
  std::ifstream in(fs::path(KORIN_FIXTURES_DIR) / "korin_app_vistral" / "dos_pistas.json",
                   std::ios::binary);
  const std::string json{std::istreambuf_iterator<char>(in), {}};
  // The fixture goes in as text under a name of its own, so the save at the end lands in the run's
  // copy and the fixture stays as it was.
  const korin_test::GuionRun run =
      korin_test::run_guion({.script = "vista-general", .score_json = {{"pieza.json", json}}});
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;

  const auto boxes = korin_test::reported_boxes(run.out);
  ASSERT_EQ(boxes.size(), 2u) << run.out;
  // Each box is x, y, width and height. The first is the strip of lane 1, the second the ribbon.
  const auto [sx, sy, sw, sh] = boxes[0];
  // The expected section start below is worked out with this same width, so another width would
  // spoil that check too.
  EXPECT_EQ(boxes[1][2], 988.f) << "the script's drag assumes the ribbon's width";

  // Two pixels above the centre line of lane 1's strip, at beat 2 where the bass sounds: the
  // envelope's orange at alpha 150 over the strip's background.
  ASSERT_GE(run.frames.size(), 1u);
  const auto bg = vistral_theme::Theme::default_().bg_panel_alt;
  const float a = 150.f / 255.f;
  // Ordinary alpha blending, channel by channel on a scale of 0 to 255. For red the envelope gives
  // 240 × 150 / 255 ≈ 141, and the background adds about 0.41 of its own value.
  const float want[3] = {240.f * a + bg.r * 255.f * (1.f - a), 170.f * a + bg.g * 255.f * (1.f - a),
                         90.f * a + bg.b * 255.f * (1.f - a)};
  // The strip spans 32 beats, so beat 2 lies a sixteenth of the way along. The casts cut off the
  // fraction, which can move the sample by less than one pixel.
  const auto px = run.frames[0].at(static_cast<int>(sx + 2.f * sw / 32.f),
                                   static_cast<int>(sy + sh / 2.f - 2.f));
  for (int c = 0; c < 3; ++c)
    EXPECT_NEAR(px[static_cast<std::size_t>(c)], want[c], 3.f) << "channel " << c;

  // The key s wrote the edits to the score file the run started from.
  const fs::path score_file = run.dir->path() / "pieza.json";
  ASSERT_TRUE(run.err.contains("korin · saved → " + score_file.string())) << run.err;
  std::ifstream saved_in(score_file, std::ios::binary);
  const auto saved =
      korin_core::read_score_json(std::string{std::istreambuf_iterator<char>(saved_in), {}});
  ASSERT_TRUE(saved.has_value());
  // The fixture's two tracks and the one added during the run.
  ASSERT_EQ(saved->tracks.size(), 3u);
  EXPECT_EQ(saved->tracks[1].view, korin_core::TrackView::Onda);
  EXPECT_TRUE(saved->tracks[0].mute);
  ASSERT_EQ(saved->sections.size(), 2u);
  // A drag of 40 px over 988 px for 32 beats is about 1.3 beats, so the section moves from 16 to
  // about 17.3. The tolerance is one pixel, about 0.03 of a beat.
  EXPECT_NEAR(saved->sections[1].start_beat, 16.f + 40.f * 32.f / 988.f, 32.f / 988.f);
  EXPECT_TRUE(run.out.contains("applied 129 Quit")) << run.out;
  EXPECT_FALSE(run.out.contains(" end\n")) << "Escape quit before the script's own end";

  // The kept frames stay for a person to look at.
  EXPECT_EQ(korin_test::keep_frames(run, "overview_guion_"), 4u);
}

}  // namespace
#endif
