// The waveform editor: its painter read back from the scene, the track span it edits over, the
// screen through the window's queries (buttons, label, canvas gestures) and a picture of a spoken
// clip with a selection and the playhead.
#include "korin_app_vistral/waveedit.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "host_files.hpp"
#include "korin_app/clipstore.hpp"
#include "korin_app_vistral/overview.hpp"
#include "korin_app_vistral/overview_screen.hpp"
#include "korin_app_vistral/update.hpp"
#include "korin_core/score_json.hpp"
#include "plat/vector/png.hpp"
#include "support/scene_commands.hpp"
#include "test_colours.hpp"
#include "test_platform.hpp"
#include "window_probe.hpp"

namespace {

namespace fs = std::filesystem;
namespace pv = plat::vector;
namespace waveedit = korin_app_vistral::waveedit;
using korin_app_vistral::appmodel::Model;
using korin_app_vistral::msg::Msg;
using korin_core::AudioClip;
using korin_core::Score;
using korin_core::WaveOp;
using korin_editor_core::EditCommand;
using korin_test::rgba8;
using korin_test::TestPlatform;
using korin_test::Window;
using vistral_compositor::PaintRect;
using vistral_test::Cmd;
using vistral_test::commands;
using vistral_test::of_kind;

// The tests tell the painter's commands apart by exact colour, so these must match what it uses.
// Grid and centre line share their RGB and differ in alpha alone, 90 against 130.
const pv::Color kWaveGrid = rgba8(110, 112, 130, 90);
const pv::Color kWaveCentre = rgba8(110, 112, 130, 130);
const pv::Color kWavePlayhead = rgba8(255, 240, 120, 230);
const pv::Color kWaveSelFill = rgba8(255, 240, 120, 36);
const pv::Color kWaveSelEdge = rgba8(255, 230, 90, 200);
// The track's colour without alpha. The painter draws the envelope in it with alpha 175, hence the
// rgba8(96, 174, 240, 175) in the tests.
const korin_app_vistral::paint::TrackColour kWaveBlue{96, 174, 240};

struct WaveArgs {
  std::vector<float> peaks;
  // Beats across the full width of the rectangle; with the width it sets the pixels per beat.
  float visible = 8.f;
  // Beats the peaks are spread over, from the left edge. It may be shorter than visible, and then
  // the envelope stops before the right edge.
  float span = 8.f;
  std::optional<waveedit::Selection> selection;
  std::optional<float> playhead;
};

// Each call paints into a scene of its own, so the returned commands belong to this one painting.
std::vector<Cmd> waveedit_paint(PaintRect r, const WaveArgs& a) {
  pv::Scene scene;
  waveedit::paint_wave(scene, r, a.peaks, a.visible, a.span, a.selection, a.playhead, kWaveBlue);
  return commands(scene);
}

// Keeps the drawing order. The colour must match exactly, alpha included, or the grid and the
// centre line would be counted together.
std::vector<Cmd> waveedit_coloured(const std::vector<Cmd>& cmds, Cmd::Kind kind,
                                   const pv::Color& colour) {
  std::vector<Cmd> out;
  for (const Cmd& c : of_kind(cmds, kind))
    if (c.color == colour) out.push_back(c);
  return out;
}

// A clip of `seconds` of a steady level at 16 kHz, starting at `start` beats.
AudioClip waveedit_clip(float seconds, float start = 0.f, std::uint32_t rate = 16000) {
  // The length always comes from 16000, whatever rate is passed, so a clip given rate 0 still has
  // samples and tests the rate rather than an empty clip.
  const auto n = static_cast<std::size_t>(seconds * 16000.f);
  return {.sample_rate = rate,
          .start_beat = start,
          .samples = korin_core::Samples(std::vector<float>(n, 0.5f))};
}

TEST(WaveformPainter, TooSmallDrawsNothing) {
  // Peaks, selection and playhead are all present, so an empty scene can only come from the size
  // of the rectangle.
  const WaveArgs a{.peaks = std::vector<float>(1600, 1.f),
                   .selection = waveedit::Selection{1.f, 2.f},
                   .playhead = 1.f};
  // A width or height of exactly 1 is already too small; the other two cases cover a negative
  // width and a height below 1.
  for (const PaintRect r : {PaintRect{0, 0, 1.f, 50.f}, PaintRect{0, 0, 300.f, 1.f},
                            PaintRect{0, 0, -2.f, 50.f}, PaintRect{0, 0, 300.f, 0.5f}})
    EXPECT_TRUE(waveedit_paint(r, a).empty()) << r.w << " × " << r.h;
}

// Drawing order: selection (fill, two edges), grid, centre line, envelope, playhead.
TEST(WaveformPainter, EverythingInOrderWithItsGeometry) {
  const PaintRect r{10.f, 20.f, 320.f, 100.f};  // 16 beats: 20 px a beat, mid 70, A = 42
  const WaveArgs a{.peaks = std::vector<float>(1600, 1.f),
                   .visible = 16.f,
                   .span = 4.f,
                   .selection = waveedit::Selection{1.f, 2.5f},
                   .playhead = 3.f};
  const std::vector<Cmd> cmds = waveedit_paint(r, a);
  // F is a fill and S a stroke: the selection's fill and two edges, five grid lines, the centre
  // line, the envelope's fill and the playhead. The indices below rely on this order.
  EXPECT_EQ(vistral_test::shape_of(cmds), "FSSSSSSSSFS");

  EXPECT_EQ(cmds[0].color, kWaveSelFill);
  // Beats 1 and 2.5 at 20 px a beat from x = 10 give 30 and 60; the selection takes the full
  // height.
  EXPECT_EQ(cmds[0].bounds, (pv::Rect{30.0, 20.0, 60.0, 120.0}));
  for (int i : {1, 2}) {
    EXPECT_EQ(cmds[i].color, kWaveSelEdge);
    EXPECT_FLOAT_EQ(cmds[i].line_width, 1.f);
  }
  EXPECT_EQ(cmds[1].bounds, (pv::Rect{30.0, 20.0, 30.0, 120.0}));
  EXPECT_EQ(cmds[2].bounds, (pv::Rect{60.0, 20.0, 60.0, 120.0}));
  for (int i = 3; i < 8; ++i) {  // beats 0, 4, 8, 12, 16
    EXPECT_EQ(cmds[i].color, kWaveGrid);
    EXPECT_FLOAT_EQ(cmds[i].line_width, 0.6f);
    // Lines stand four beats apart, 4 × 20 = 80 px, and the last falls on the right edge at 330.
    EXPECT_DOUBLE_EQ(cmds[i].bounds->x0, 10.0 + (i - 3) * 80.0);
  }
  EXPECT_EQ(cmds[8].color, kWaveCentre);
  EXPECT_FLOAT_EQ(cmds[8].line_width, 0.7f);
  EXPECT_EQ(cmds[8].bounds, (pv::Rect{10.0, 70.0, 330.0, 70.0}));
  // The envelope spreads the peaks over the 4-beat span: 80 columns, 28 … 112.
  EXPECT_EQ(cmds[9].color, rgba8(96, 174, 240, 175));
  EXPECT_FALSE(cmds[9].even_odd);
  // 4 beats × 20 px = 80 px, so x runs from 10 to 90 although the rectangle goes on to 330. Full
  // peaks reach 42 px on each side of the middle at 70.
  EXPECT_EQ(cmds[9].bounds, (pv::Rect{10.0, 28.0, 90.0, 112.0}));
  EXPECT_EQ(cmds[10].color, kWavePlayhead);
  EXPECT_FLOAT_EQ(cmds[10].line_width, 1.6f);
  // Beat 3 is at 10 + 3 × 20 = 70, drawn last so that it lies over the envelope.
  EXPECT_EQ(cmds[10].bounds, (pv::Rect{70.0, 20.0, 70.0, 120.0}));
}

// Column i reads peak ⌊min(i / ppb / span, 1) × n⌋ (at most n − 1): over a 4-beat span at 16 px
// a beat, the 64 columns read every 25th of 1600 peaks and the last column the last.
TEST(WaveformPainter, EnvelopeColumnsSpreadThePeaksOverTheSpan) {
  const PaintRect r{0.f, 0.f, 256.f, 100.f};  // mid 50, A = 42
  struct Case {
    // The one peak set to 1 among zeros. If a column reads it, the envelope rises to 50 - 42 = 8;
    // if it falls between columns, the top stays at the middle, 50.
    std::size_t raised;
    double top;
  };
  // Column 1 reads peak 1 / 16 / 4 × 1600 = 25, so 26 is passed over. Column 63 reads 1575, and
  // the end at 64 px would give 1600, which is held to 1599; 1590 lies between them.
  for (const Case c : {Case{0, 8.0}, Case{25, 8.0}, Case{26, 50.0}, Case{1575, 8.0},
                       Case{1590, 50.0}, Case{1599, 8.0}}) {
    SCOPED_TRACE(c.raised);
    WaveArgs a{.peaks = std::vector<float>(1600, 0.f), .visible = 16.f, .span = 4.f};
    a.peaks[c.raised] = 1.f;
    const auto env =
        waveedit_coloured(waveedit_paint(r, a), Cmd::Kind::Fill, rgba8(96, 174, 240, 175));
    // Zero peaks still produce a flat fill on the middle line, so there is one envelope command
    // even when the raised peak is not read.
    ASSERT_EQ(env.size(), 1u);
    EXPECT_DOUBLE_EQ(env[0].bounds->y0, c.top);
    EXPECT_DOUBLE_EQ(env[0].bounds->x1, 64.0);
  }
}

TEST(WaveformPainter, WhatIsLeftOut) {
  // 8 beats over 400 px by default, so the grid lines at beats 0, 4 and 8 make the three that most
  // cases expect.
  const PaintRect r{0.f, 0.f, 400.f, 60.f};
  const pv::Color env = rgba8(96, 174, 240, 175);
  struct Case {
    const char* name;
    WaveArgs args;
    // How many commands of each colour are expected. The selection counts its fill, and its edges
    // are checked as twice that number.
    std::size_t grid, centre, envelope, selection, playhead;
  };
  // The limits: a playhead exactly on the right edge is drawn, and a selection must be wider than
  // 0.001 beat. At one line each four beats, 10,000 beats would take 2,501 lines, so the grid has
  // to be held down.
  const Case cases[] = {
      {"no peaks: grid, centre, selection and playhead",
       {.selection = waveedit::Selection{1.f, 2.f}, .playhead = 2.f},
       3, 1, 0, 1, 1},
      {"10,000 beats: 129 grid lines",
       {.peaks = {1.f}, .visible = 10000.f, .span = 10000.f},
       129, 1, 1, 0, 0},
      {"a playhead past the right edge", {.playhead = 8.01f}, 3, 1, 0, 0, 0},
      {"a playhead before the left edge", {.playhead = -0.01f}, 3, 1, 0, 0, 0},
      {"a playhead on the right edge", {.playhead = 8.f}, 3, 1, 0, 0, 1},
      {"a selection of 0.001 beat", {.selection = waveedit::Selection{0.f, 0.001f}}, 3, 1, 0, 0,
       0},
      {"a selection of 0.0015 beat", {.selection = waveedit::Selection{0.f, 0.0015f}}, 3, 1, 0,
       1, 0},
      {"a span of 0", {.peaks = {1.f}, .span = 0.f}, 3, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Cmd> cmds = waveedit_paint(r, c.args);
    EXPECT_EQ(waveedit_coloured(cmds, Cmd::Kind::Stroke, kWaveGrid).size(), c.grid);
    EXPECT_EQ(waveedit_coloured(cmds, Cmd::Kind::Stroke, kWaveCentre).size(), c.centre);
    EXPECT_EQ(waveedit_coloured(cmds, Cmd::Kind::Fill, env).size(), c.envelope);
    EXPECT_EQ(waveedit_coloured(cmds, Cmd::Kind::Fill, kWaveSelFill).size(), c.selection);
    // A selection is drawn whole or not at all: one that is too narrow must not leave its edges
    // behind without the fill.
    EXPECT_EQ(waveedit_coloured(cmds, Cmd::Kind::Stroke, kWaveSelEdge).size(), 2 * c.selection);
    EXPECT_EQ(waveedit_coloured(cmds, Cmd::Kind::Stroke, kWavePlayhead).size(), c.playhead);
  }
}

// A clip ends at its start plus seconds × tempo / 60: 4 s at 120 BPM are 8 beats, or 10 when it
// starts at beat 2. Notes that end later win, as 6 + 6 = 12 does over 8.
TEST(WaveformTrackSpan, TheLaterOfNotesAndClipAtLeastOneHundredth) {
  // Builds a score with a single track, so index 1 in the last case is past the end.
  const auto with = [](std::vector<korin_core::ScoreNote> notes, std::optional<AudioClip> clip,
                       float tempo = 120.f) {
    Score s;
    s.tempo_bpm = tempo;
    s.add_track(korin_core::Track{.name = "t", .notes = std::move(notes), .audio = clip});
    return s;
  };
  const auto note = [](float start, float duration) {
    return korin_core::ScoreNote::make(korin_core::Pitch{60}, start, duration, 100);
  };
  struct Case {
    const char* name;
    Score score;
    std::size_t index;
    float span;
  };
  // An empty clip, or one of rate 0, adds nothing to the span, not even its start beat: the empty
  // clip at beat 3 still gives 0.01. That minimum keeps the span above zero for whoever divides by
  // it.
  const Case cases[] = {
      {"notes alone", with({note(0.f, 1.f), note(3.f, 2.5f)}, std::nullopt), 0, 5.5f},
      {"4 s of clip at 120 BPM", with({}, waveedit_clip(4.f)), 0, 8.f},
      {"the clip from beat 2", with({}, waveedit_clip(4.f, 2.f)), 0, 10.f},
      {"notes past the clip", with({note(6.f, 6.f)}, waveedit_clip(4.f)), 0, 12.f},
      {"a clip of rate 0 has no end", with({note(0.f, 1.f)}, waveedit_clip(4.f, 2.f, 0)), 0, 1.f},
      {"an empty track", with({}, std::nullopt), 0, 0.01f},
      {"an empty clip", with({}, AudioClip{.sample_rate = 16000, .start_beat = 3.f}), 0, 0.01f},
      {"tempo 0 floored: the clip ends almost at once", with({}, waveedit_clip(4.f), 0.f), 0,
       0.01f},
      {"past the tracks", with({note(0.f, 4.f)}, std::nullopt), 1, 0.01f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FLOAT_EQ(waveedit::track_span(c.score, c.index), c.span);
  }
}

// 32 beats at 120 BPM, "melodía" and "bajo" (its last note ends at beat 32).
Score waveedit_fixture() {
  std::ifstream in(fs::path(KORIN_FIXTURES_DIR) / "korin_app_vistral" / "dos_pistas.json",
                   std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  auto score = korin_core::read_score_json(text);
  // A fatal assertion cannot be used in a function that returns a value, so a bad fixture is
  // reported here and an empty score is returned.
  EXPECT_TRUE(score.has_value());
  return score ? *score : Score{};
}

Model waveedit_on(const TestPlatform& p, Score score, std::size_t active) {
  Model m = p.start();
  // at() throws on an index outside the score, which stops a test set up with the wrong track. The
  // view must be Onda for the waveform editor to be shown.
  score.tracks.at(active).view = korin_core::TrackView::Onda;
  m.editor.score = std::move(score);
  m.editor.active_track = active;
  // The peaks from start() belong to the demo's score and are keyed by track index, so they would
  // be taken for this score's tracks. A test that needs peaks sets them after this call.
  m.onda_peaks.clear();
  m.screen = 2;
  return m;
}

std::optional<Msg> waveedit_click_text(Window& w, std::string_view text) {
  const auto n = w.main().find_text(text);
  EXPECT_TRUE(n.has_value()) << text;
  // With no such text the result is empty, which cannot equal an expected message, so the calling
  // comparison fails as well and nothing is dereferenced.
  if (!n) return std::nullopt;
  const auto r = w.main().rect(*n);
  // Clicks the middle of the text itself, so the press must reach the button that holds it.
  return w.click(r.x + r.w / 2.f, r.y + r.h / 2.f);
}

// The canvas: the body's second child, after the block holding the buttons and the label.
std::size_t waveedit_canvas(Window& w) {
  const auto body = w.content();
  EXPECT_TRUE(body.has_value());
  return w.main().children(body.value_or(0)).at(1);
}

// The message a button should send, built by hand so that track, kind and range are compared
// together.
Msg waveedit_op(std::size_t track, WaveOp::Kind op) {
  return Msg(Msg::Edit{EditCommand{EditCommand::AddWaveOp{track, WaveOp{op}}}});
}

// A selection counts when it is wider than 0.001 beat, the same limit as in the painter, so the
// buttons never act on a range that is not drawn. Otherwise they cover the whole track, here 0 to
// 32.
TEST(WaveformEditorScreen, ButtonsActOnTheSelectionOnlyWhenItCounts) {
  TestPlatform p;
  struct Case {
    const char* name;
    std::optional<waveedit::Selection> selection;
    float from, to;
  };
  const Case cases[] = {
      {"no selection: the whole track", std::nullopt, 0.f, 32.f},
      {"0.001 beat does not count", waveedit::Selection{0.f, 0.001f}, 0.f, 32.f},
      {"0.0015 beat counts", waveedit::Selection{0.f, 0.0015f}, 0.f, 0.0015f},
      {"a wide one", waveedit::Selection{1.25f, 2.5f}, 1.25f, 2.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model m = waveedit_on(p, waveedit_fixture(), 1);
    m.wave_selection = c.selection;
    // Made after the selection is set, because the window shows the model it is given. Clicks
    // return messages that are not applied here, so one window serves all six buttons.
    Window w(m);
    EXPECT_EQ(waveedit_click_text(w, "Silenciar"), waveedit_op(1, WaveOp::Silence{c.from, c.to}));
    EXPECT_EQ(waveedit_click_text(w, "Atenuar"),
              waveedit_op(1, WaveOp::Gain{c.from, c.to, 0.5f}));
    EXPECT_EQ(waveedit_click_text(w, "Amplificar"),
              waveedit_op(1, WaveOp::Gain{c.from, c.to, 1.6f}));
    EXPECT_EQ(waveedit_click_text(w, "Fade in"), waveedit_op(1, WaveOp::FadeIn{c.from, c.to}));
    EXPECT_EQ(waveedit_click_text(w, "Fade out"), waveedit_op(1, WaveOp::FadeOut{c.from, c.to}));
    // Clearing carries no range: it is the same message with or without a selection.
    EXPECT_EQ(waveedit_click_text(w, "Limpiar onda"),
              Msg(Msg::Edit{EditCommand{EditCommand::ClearWave{1}}}));
  }
}

TEST(WaveformEditorScreen, TheLabelNamesTrackAndSelection) {
  TestPlatform p;
  const std::string none = "sin selección — ops a toda la pista (arrastra sobre la onda)";
  struct Case {
    const char* name;
    std::optional<waveedit::Selection> selection;
    std::string tail;
  };
  // The label uses the buttons' limit but prints two decimals, so 0.0015 beat counts as a
  // selection and still reads [0.00, 0.00). A zero width selection gets the text for none.
  const Case cases[] = {{"none", std::nullopt, none},
                        {"zero width", waveedit::Selection{3.f, 3.f}, none},
                        {"0.0015 beat", waveedit::Selection{0.f, 0.0015f}, "sel [0.00, 0.00) beats"},
                        {"a wide one", waveedit::Selection{1.25f, 2.5f}, "sel [1.25, 2.50) beats"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model m = waveedit_on(p, waveedit_fixture(), 1);
    m.wave_selection = c.selection;
    Window w(m);
    const auto label = w.main().find_text("onda · bajo  —  " + c.tail);
    ASSERT_TRUE(label.has_value());
    EXPECT_EQ(w.main().node(*label).text->color, m.theme.fg_muted);
    // The label's row is 20 px high and its text starts 10 px in from the body's left edge.
    EXPECT_EQ(w.main().rect(w.main().parent(*label).value()).h, 20.f);
    EXPECT_EQ(w.main().rect(*label).x, w.content_rect().x + 10.f);
  }
}

TEST(WaveformEditorScreen, TheCanvasSendsPressesWithItsWidthAndEveryDragStep) {
  TestPlatform p;
  Model m = waveedit_on(p, waveedit_fixture(), 0);
  Window w(m);
  const std::size_t canvas = waveedit_canvas(w);
  const auto r = w.main().rect(canvas);
  // The block with the buttons and the label takes the 56 px above the canvas.
  EXPECT_EQ(r.y, w.content_rect().y + 56.f);
  EXPECT_EQ(r.w, w.content_rect().w);
  // The press gives x from the canvas's own left edge, 120 and not r.x + 120, together with the
  // canvas width, which is what is needed to turn pixels into beats.
  EXPECT_EQ(w.click(r.x + 120.f, r.y + 40.f), Msg(Msg::WavePress{120.f, r.w}));
  using vistral_compositor::DragPhase;
  // Two steps, the first with a vertical part that must not appear in any message.
  const std::vector<Msg> got =
      w.main().press_drag_release<Msg>(canvas, 120.f, 40.f, {{10.f, 3.f}, {-4.f, 0.f}});
  // Each step sends its own horizontal amount, 10 and then -4, with the x where the press began.
  // The release sends a last message with 0 and the phase End, so the end of a drag can be told
  // from a pause.
  const std::vector<Msg> want = {Msg(Msg::WavePress{120.f, r.w}),
                                 Msg(Msg::WaveDrag{10.f, 120.f, DragPhase::Move}),
                                 Msg(Msg::WaveDrag{-4.f, 120.f, DragPhase::Move}),
                                 Msg(Msg::WaveDrag{0.f, 120.f, DragPhase::End})};
  EXPECT_EQ(got, want);
}

// A voice take has no notes: its clip alone sets the span the envelope and the buttons cover.
TEST(WaveformEditorScreen, AClipOnlyTrackSpansItsClip) {
  TestPlatform p;
  Score score = waveedit_fixture();  // 32 beats: 8 beats are a quarter of the canvas
  // 4 s at the fixture's 120 BPM are 8 beats. Placed third, the track has index 2 and with it a
  // different colour from the painter tests.
  score.add_track(korin_core::Track{.name = "voz", .audio = waveedit_clip(4.f)});
  Model m = waveedit_on(p, std::move(score), 2);
  // Full peaks, set after waveedit_on has cleared the map; without them no envelope would be
  // drawn.
  m.onda_peaks[2] = std::vector<float>(1600, 1.f);
  Window w(m);
  // With no selection the range is the track's own span, 8 beats, and not the 32 of the score.
  EXPECT_EQ(waveedit_click_text(w, "Silenciar"), waveedit_op(2, WaveOp::Silence{0.f, 8.f}));
  const std::size_t canvas = waveedit_canvas(w);
  const auto r = w.main().rect(canvas);
  const auto env = waveedit_coloured(commands(w.main().paint_subtree(canvas)), Cmd::Kind::Fill,
                                     rgba8(130, 220, 150, 175));
  ASSERT_EQ(env.size(), 1u);
  EXPECT_NEAR(env[0].bounds->x0, r.x, 1e-3);
  // The envelope is made of whole pixel columns, so its end is rounded up: a canvas 1210 px wide
  // would give 8 × 1210 / 32 = 302.5, drawn to 303.
  EXPECT_NEAR(env[0].bounds->x1, r.x + std::ceil(8.f * r.w / 32.f), 1e-3);
}

// One model is taken through the three states. A recording comes before the track's view: track 1
// is still a waveform track while the panel with "Detener" replaces its editor.
TEST(TrackEditorScreen, RecordingPanelFirstThenWaveformEditorThenPianoRoll) {
  TestPlatform p;
  Model m = waveedit_on(p, waveedit_fixture(), 1);
  {
    Window w(m);
    EXPECT_TRUE(w.main().find_text("Silenciar").has_value());
  }
  m.recording = korin_app_vistral::appmodel::Recording{.track = 1};
  {
    Window w(m);
    EXPECT_FALSE(w.main().find_text("Silenciar").has_value());
    EXPECT_TRUE(w.main().find_text("\u25a0 Detener").has_value());
  }
  // Has to be cleared before the last state, since a running recording would show its panel again.
  // The last window is checked by the absence of both other bodies.
  m.recording.reset();
  m.editor.active_track = 0;  // shown as notes
  Window w(m);
  EXPECT_FALSE(w.main().find_text("Silenciar").has_value());
  EXPECT_FALSE(w.main().find_text("\u25a0 Detener").has_value());
}

TEST(WaveformEditorPictures, ASpokenClipWithASelectionAndThePlayhead) {
  TestPlatform p;
  // Detached because this test reads nothing that the update might post back; the update just
  // needs a handle to be called.
  korin_app_vistral::appmodel::Handle handle = korin_app_vistral::appmodel::Handle::Detached();
  const fs::path dir = fs::path(KORIN_TEST_OUTPUT_DIR) / "pantallas";
  fs::create_directories(dir);
  const fs::path wav = korin_test::kFrontCenterWav;
  // The clip comes from a system package, so a machine without it skips the test instead of
  // failing.
  if (!fs::exists(wav)) GTEST_SKIP() << "alsa-utils is not installed";
  auto clip = korin_app::clipstore::import_wav(wav);
  ASSERT_TRUE(clip.has_value());
  Score score;
  score.tempo_bpm = 120.f;
  score.add_track(korin_core::Track{.name = "Front_Center", .audio = *clip});
  Model m = waveedit_on(p, std::move(score), 0);
  // Computed here directly, as waveedit_on leaves the map empty and no message that would fill it
  // is sent.
  m.onda_peaks[0] = korin_app_vistral::overview::compute_onda_peaks(m.editor.score, 0);
  // The middle third of the spoken clip, so the picture shows the envelope both inside and outside
  // the selection.
  m.wave_selection = waveedit::Selection{0.952f, 1.904f};
  m = korin_app_vistral::update::actualizar(std::move(m), Msg::PlayToggle{}, handle);
  // Checked before the output stream is fetched, because the dereference below needs playback to
  // have opened it.
  ASSERT_TRUE(m.playing);
  // A second played: beat 2.
  plat::audio_io::FakeStream device = *p.host->output_stream();
  // Ten blocks of 4800 frames, with two samples to a frame for stereo, are 48000 frames: one
  // second at 48 kHz, which at 120 BPM is two beats.
  for (int block = 0; block < 10; ++block)
    ASSERT_TRUE(device.pull<float>(2 * 4800).has_value());
  // Built after the blocks have been pulled, so the playhead is drawn where playback has got to
  // and not at the start.
  Window w(m);
  // The test asks that the picture can be written, not that its pixels match a reference; it is
  // there to be looked at.
  EXPECT_TRUE(plat::vector::write_png(dir / "waveedit_front_center.png", w.picture(m.theme.bg_app))
                  .has_value());
}

}  // namespace
