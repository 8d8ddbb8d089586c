// The piano roll's painter read back from the scene: its status line, rows and keys, beat grid,
// loop, notes with their outlines, automation lanes, sections and playhead.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "korin_app/geometry.hpp"
#include "korin_app_vistral/paint.hpp"
#include "support/scene_commands.hpp"
#include "support/text_engine.hpp"
#include "test_colours.hpp"
#include "vistral_text/draw.hpp"

namespace roll_painting {
namespace {

namespace paint = korin_app_vistral::paint;
namespace pv = plat::vector;
using korin_core::AutomationLane;
using korin_core::AutomationPoint;
using korin_core::Pitch;
using korin_core::ScoreNote;
using korin_core::Track;
using korin_test::rgba8;
using paint::RollSnapshot;
using vistral_compositor::PaintRect;
using vistral_test::Cmd;
using vistral_test::commands;
using vistral_test::of_kind;

// The tests find what was drawn by comparing these colours exactly, alpha included. Two things
// painted with the same kind of command therefore need different values here, or their commands
// would be counted together.
const pv::Color kRowScaleWhite = rgba8(70, 84, 96, 255);
const pv::Color kRowScaleBlack = rgba8(54, 64, 76, 255);
const pv::Color kRowPlainWhite = rgba8(46, 48, 58, 255);
const pv::Color kRowPlainBlack = rgba8(34, 36, 44, 255);
const pv::Color kKeyWhite = rgba8(225, 225, 230, 255);
const pv::Color kKeyBlack = rgba8(70, 72, 80, 255);
const pv::Color kBarLine = rgba8(110, 112, 130, 220);
const pv::Color kBeatLine = rgba8(80, 82, 96, 120);
const pv::Color kRuler = rgba8(28, 30, 38, 255);
const pv::Color kLoopShade = rgba8(255, 230, 90, 28);
const pv::Color kLoopBar = rgba8(255, 220, 80, 220);
const pv::Color kActiveOutline = rgba8(255, 255, 255, 230);
const pv::Color kSelectedOutline = rgba8(255, 230, 90, 255);
// The red, green and blue are those of kOrange, and only the alpha tells them apart: 180 for the
// lane, 240 for a note. The lane's squares are fills just as the notes are, so the alpha is what
// separates them.
const pv::Color kVolumeLane = rgba8(240, 170, 90, 180);
const pv::Color kPanLane = rgba8(96, 200, 240, 180);
const pv::Color kSectionLine = rgba8(186, 150, 246, 150);
const pv::Color kPlayhead = rgba8(255, 240, 120, 230);
const pv::Color kBlue = rgba8(96, 174, 240, 240);    // track 0's notes
const pv::Color kOrange = rgba8(240, 170, 90, 240);  // track 1's notes

Track track(std::string name, std::vector<ScoreNote> notes = {}) {
  Track t{.name = std::move(name)};
  // The notes are assigned as given, so a note's position in the list is the index that a
  // selection refers to.
  t.notes = std::move(notes);
  return t;
}

ScoreNote note(std::uint8_t pitch, float start, float duration) {
  // Built directly from its fields, so a length of zero stays zero; one test uses such a note to
  // reach the painter's smallest width.
  return ScoreNote{Pitch{pitch}, start, duration, 100};
}

// The status line's example: a muted "melodía" active, snap-to-key on without a key, the
// metronome on and a loop.
RollSnapshot demo_snapshot() {
  RollSnapshot s;
  // 96.5 lies exactly between two integers and is printed as 96; rounding halves up would give 97.
  // The loop's 4.5 and 20.5 are ties as well and show as 4 and 20.
  s.score.tempo_bpm = 96.5f;
  Track melody = track("melodía");
  melody.mute = true;
  s.score.tracks.push_back(melody);
  s.source = "demo";
  s.engine = "osc";
  s.status = "listo";
  // The text of the key and the key itself are separate fields. Here the text says "none" and no
  // scale is set, so a case that wants a key has to change both.
  s.key_text = "none";
  s.snap_name = "1/4";
  s.undo_count = 3;
  s.metronome = true;
  s.snap_to_key = true;
  s.loop_region = korin_editor_core::LoopRegion{4.5f, 20.5f};
  return s;
}

TEST(RollStatusLine, EveryPieceInItsPlace) {
  struct Row {
    const char* what;
    // Each change is applied to a fresh demo snapshot, so the rows don't build on each other and
    // can be put in any order.
    std::function<void(RollSnapshot&)> change;
    std::string line;
  };
  const auto key_of_c = [](RollSnapshot& s) {
    s.key = korin_core::Scale::major(korin_core::PitchClass::C);
    s.key_text = "C major";
  };
  // Clears the optional pieces and the mute, which leaves a short line where a pan or volume
  // change stands out. The rows that need it call it first and then make their own change.
  const auto plain = [](RollSnapshot& s) {
    s.snap_to_key = false;
    s.metronome = false;
    s.loop_region.reset();
    s.score.tracks[0].mute = false;
  };
  const Row rows[] = {
      {"the example: tempo and loop round half to even", [](RollSnapshot&) {},
       "demo  ·  osc  ·  96 bpm · key none · snap-key* · snap 1/4 · undo 3 · 🎼 · loop 4..20  ·  "
       "active: 0·melodía [M · vol 1.00]  ·  listo"},
      {"with a key the snap-key piece has no star", key_of_c,
       "demo  ·  osc  ·  96 bpm · key C major · snap-key · snap 1/4 · undo 3 · 🎼 · loop 4..20  ·  "
       "active: 0·melodía [M · vol 1.00]  ·  listo"},
      {"no snap-to-key, metronome or loop", plain,
       "demo  ·  osc  ·  96 bpm · key none · snap 1/4 · undo 3  ·  active: 0·melodía [vol 1.00]  · "
       " "
       "listo"},
      {"a pan of −0.35 shows on the left",
       [&](RollSnapshot& s) {
         plain(s);
         // The sign becomes a letter and the size a whole percentage: -0.35 reads L35, and 0.05
         // further down reads R5.
         s.score.tracks[0].pan = -0.35f;
       },
       "demo  ·  osc  ·  96 bpm · key none · snap 1/4 · undo 3  ·  active: 0·melodía [vol 1.00 · "
       "pan "
       "L35]  ·  listo"},
      {"a pan of 0.04 is not shown",
       [&](RollSnapshot& s) {
         plain(s);
         // Just under the limit: 0.04 leaves the pan out altogether, while 0.05, in the next row,
         // is already shown. The limit itself counts as panned.
         s.score.tracks[0].pan = 0.04f;
       },
       "demo  ·  osc  ·  96 bpm · key none · snap 1/4 · undo 3  ·  active: 0·melodía [vol 1.00]  · "
       " "
       "listo"},
      {"a pan of exactly 0.05 is",
       [&](RollSnapshot& s) {
         plain(s);
         s.score.tracks[0].pan = 0.05f;
         // 0.125 is exact in binary, so two decimals are a true tie, and it prints as 0.12, the
         // even neighbour. The same row checks that the volume comes before the pan.
         s.score.tracks[0].volume = 0.125f;
       },
       "demo  ·  osc  ·  96 bpm · key none · snap 1/4 · undo 3  ·  active: 0·melodía [vol 0.12 · "
       "pan "
       "R5]  ·  listo"},
      {"master delay and reverb after the loop",
       [](RollSnapshot& s) {
         // The delay time of 0.5 appears as the name 1/8, while feedback and mix keep their two
         // decimals. With both effects set, the row also fixes that delay comes before reverb and
         // both after the loop.
         s.score.master_delay = korin_core::DelayParams{0.5f, 0.35f, 0.25f};
         s.score.master_reverb = korin_core::ReverbParams{0.5f, 0.5f, 0.25f};
       },
       "demo  ·  osc  ·  96 bpm · key none · snap-key* · snap 1/4 · undo 3 · 🎼 · loop 4..20 · "
       "delay "
       "1/8 · fb 0.35 · mix 0.25 · reverb sala · damp 0.50 · mix 0.25  ·  active: 0·melodía [M · "
       "vol "
       "1.00]  ·  listo"},
      {"an active index past the tracks: a question mark and no bracket",
       [](RollSnapshot& s) { s.active_track = 5; },
       "demo  ·  osc  ·  96 bpm · key none · snap-key* · snap 1/4 · undo 3 · 🎼 · loop 4..20  ·  "
       "active: 5·?  ·  listo"},
      {"muted, solo, with 3 volume and 2 pan points",
       [](RollSnapshot& s) {
         Track& t = s.score.tracks[0];
         // The demo track is already muted, so adding solo shows both letters and their order, M
         // before S. The three volume and two pan points then give "v3p2".
         t.solo = true;
         t.volume_automation = AutomationLane{{{0.f, 1.f}, {1.f, 0.5f}, {2.f, 1.f}}};
         t.pan_automation = AutomationLane{{{0.f, 0.f}, {4.f, 1.f}}};
       },
       "demo  ·  osc  ·  96 bpm · key none · snap-key* · snap 1/4 · undo 3 · 🎼 · loop 4..20  ·  "
       "active: 0·melodía [M · S · vol 1.00 · auto v3p2]  ·  listo"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    RollSnapshot s = demo_snapshot();
    r.change(s);
    EXPECT_EQ(paint::status_line(s), r.line);
  }
}

// ---- Painting ----

struct Painted {
  // The commands stand in the order in which they were painted, and the filters below keep it. An
  // index into a filtered list is therefore a drawing position, which the tests on rows, notes and
  // bands depend on.
  std::vector<Cmd> cmds;

  std::vector<Cmd> fills(const pv::Color& c) const { return kind(Cmd::Kind::Fill, c); }
  std::vector<Cmd> strokes(const pv::Color& c) const { return kind(Cmd::Kind::Stroke, c); }
  std::vector<Cmd> kind(Cmd::Kind k, const pv::Color& c) const {
    std::vector<Cmd> out;
    for (const Cmd& cmd : cmds)
      if (cmd.kind == k && cmd.color == c) out.push_back(cmd);
    return out;
  }
  // Index of the first command of this kind and colour; the size when none.
  std::size_t first(Cmd::Kind k, const pv::Color& c) const {
    // A missing command yields the size, so it ranks after all the others. Before comparing two
    // positions, check that the one expected later exists; the tests here do so by asserting its
    // count first.
    for (std::size_t i = 0; i < cmds.size(); ++i)
      if (cmds[i].kind == k && cmds[i].color == c) return i;
    return cmds.size();
  }
};

Painted painted(const RollSnapshot& s, PaintRect r) {
  // Text engine and scene are new for each painting, so nothing drawn for one case can turn up in
  // the commands of the next.
  vistral_text::TypesetterProsa engine = vistral_test::engine();
  pv::Scene scene;
  paint::paint_piano_roll(scene, engine, r, s);
  return {commands(scene)};
}

// A snapshot of plain tracks over pitches lo..hi and `beats` beats, nothing else set.
RollSnapshot roll(std::vector<Track> tracks, std::uint8_t lo = 60, std::uint8_t hi = 71,
                  float beats = 8.f) {
  RollSnapshot s;
  s.score.tracks = std::move(tracks);
  // The pitch range is taken as given and not worked out from the notes, so a test can put a note
  // outside the rows on show.
  s.pitch_lo = lo;
  s.pitch_hi = hi;
  s.visible_beats = beats;
  return s;
}

void expect_rect(const Cmd& c, double x0, double y0, double x1, double y1) {
  // The assert returns from this helper only and the calling test goes on, which is why the bounds
  // are checked before they are read. Lines go through here too: the tests give a vertical line
  // equal x values, so the bounds leave out the stroke's width.
  ASSERT_TRUE(c.bounds);
  EXPECT_NEAR(c.bounds->x0, x0, 1e-4);
  EXPECT_NEAR(c.bounds->y0, y0, 1e-4);
  EXPECT_NEAR(c.bounds->x1, x1, 1e-4);
  EXPECT_NEAR(c.bounds->y1, y1, 1e-4);
}

TEST(RollPainter, NothingOnANodeWithoutAGrid) {
  const RollSnapshot s = roll({track("a", {note(60, 0.f, 1.f)})});
  // The grid starts 56 px from the left and 28 px from the top. A node exactly 56 wide or 28 high
  // has nothing left for it, and the painter must then draw nothing, not even the ruler. A
  // negative width is treated the same way.
  for (const PaintRect r : {PaintRect{10.f, 10.f, 56.f, 300.f}, PaintRect{10.f, 10.f, 400.f, 28.f},
                            PaintRect{0.f, 0.f, 20.f, 20.f}, PaintRect{0.f, 0.f, -5.f, 300.f}})
    EXPECT_TRUE(painted(s, r).cmds.empty()) << r.w << " × " << r.h;
  // One pixel more each way leaves a grid of 1 × 1, and that is enough to paint.
  EXPECT_FALSE(painted(s, {10.f, 10.f, 57.f, 29.f}).cmds.empty());
}

// Rows of 12 pitches (60..71) on a 264 px high grid: 22 px each, from 71 at the top. D major
// holds C# and F# (black) and D, E, G, A, B (white); C, D#, F, G#, A# are outside it.
TEST(RollPainter, RowsByKeyScaleAndTheBlackKeyMaskAndKeysBesideThem) {
  // The node is placed away from the origin so that a forgotten offset would show. The grid begins
  // at 100 + 56 and 50 + 28, and 264 px over 12 pitches are 22 px each.
  const PaintRect r{100.f, 50.f, 456.f, 292.f};  // grid at (156, 78), 400 × 264
  struct Case {
    const char* what;
    std::optional<korin_core::Scale> key;
    std::vector<pv::Color> rows;  // from pitch 71 down to 60
  };
  const auto& sw = kRowScaleWhite;
  const auto& sb = kRowScaleBlack;
  const auto& pw = kRowPlainWhite;
  const auto& pb = kRowPlainBlack;
  // The lists run from 71 downwards. For D major the first is B, white and in the scale; then A#,
  // black and outside it; the sixth is F#, black and in the scale. Without a key only the black
  // and white pattern remains, in the plain colours.
  const Case cases[] = {
      {"D major",
       korin_core::Scale::major(korin_core::PitchClass::D),
       {sw, pb, sw, pb, sw, sb, pw, sw, pb, sw, sb, pw}},
      {"no key", std::nullopt, {pw, pb, pw, pb, pw, pb, pw, pw, pb, pw, pb, pw}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RollSnapshot s = roll({track("a")});
    s.key = c.key;
    const Painted p = painted(s, r);
    std::vector<Cmd> rows, keys;
    // Rows and keys are gathered into separate lists by colour, so the check does not depend on
    // whether the painter draws them in turn or one group after the other.
    for (const Cmd& cmd : of_kind(p.cmds, Cmd::Kind::Fill)) {
      if (cmd.color == sw || cmd.color == sb || cmd.color == pw || cmd.color == pb)
        rows.push_back(cmd);
      if (cmd.color == kKeyWhite || cmd.color == kKeyBlack) keys.push_back(cmd);
    }
    ASSERT_EQ(rows.size(), 12u);
    ASSERT_EQ(keys.size(), 12u);
    for (std::size_t i = 0; i < 12; ++i) {
      SCOPED_TRACE(71 - static_cast<int>(i));
      const double top = 78.0 + 22.0 * static_cast<double>(i);
      EXPECT_EQ(rows[i].color, c.rows[i]);
      expect_rect(rows[i], 156.0, top, 556.0, top + 22.0);
      // The key's colour follows the pitch alone: F# is a black key whether or not its row is
      // tinted for the scale. The expected row colour already carries that fact, so it is read
      // from there.
      const bool black = c.rows[i] == sb || c.rows[i] == pb;
      EXPECT_EQ(keys[i].color, black ? kKeyBlack : kKeyWhite);
      // 1 px short of the grid, 0.5 px short of the next key.
      expect_rect(keys[i], 100.0, top, 155.0, top + 21.5);
    }
  }
}

TEST(RollPainter, BarAndBeatLinesUpToTheRightEdge) {
  struct Case {
    const char* what;
    float w;
    float beats;
    std::vector<double> xs;  // grid at x = 56
  };
  // In the first case 400 px over 8 beats put beat 8 exactly on the edge, and it is drawn. In the
  // second, 380 / 9.5 is 40 px a beat; beat 10 would be at 456, past the edge at 436, so beat 9 at
  // 416 is the last. In the third, 100 px over 40 beats would be 2.5 px each; the floor makes it
  // 24, and beat 5 at 176 already lies past 156.
  const Case cases[] = {
      {"8 beats on 400 px: 50 px a beat, both ends drawn",
       456.f,
       8.f,
       {56, 106, 156, 206, 256, 306, 356, 406, 456}},
      {"9.5 beats stop at beat 10, past the edge",
       436.f,
       9.5f,
       {56, 96, 136, 176, 216, 256, 296, 336, 376, 416}},
      {"the 24 px floor: beats past the edge are not drawn", 156.f, 40.f, {56, 80, 104, 128, 152}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Painted p = painted(roll({track("a")}, 60, 71, c.beats), {0.f, 0.f, c.w, 300.f});
    std::vector<Cmd> lines;
    for (const Cmd& cmd : of_kind(p.cmds, Cmd::Kind::Stroke))
      if (cmd.color == kBarLine || cmd.color == kBeatLine) lines.push_back(cmd);
    ASSERT_EQ(lines.size(), c.xs.size());
    for (std::size_t b = 0; b < lines.size(); ++b) {
      SCOPED_TRACE(b);
      // Counting starts at the grid's left edge, so beats 0, 4 and 8 get the thicker bar line and
      // the rest the thin one.
      const bool bar = b % 4 == 0;
      EXPECT_EQ(lines[b].color, bar ? kBarLine : kBeatLine);
      EXPECT_FLOAT_EQ(lines[b].line_width, bar ? 1.4f : 0.5f);
      // The lines begin at y = 28, under the ruler, and reach the node's bottom edge even where
      // the rows end earlier.
      expect_rect(lines[b], c.xs[b], 28.0, c.xs[b], 300.0);
    }
  }
}

TEST(RollPainter, RulerOverTheKeyColumnsCornerWithTheStatusLine) {
  RollSnapshot s = demo_snapshot();
  // The demo snapshot sets no pitch range, since the status line needs none; painting does, so it
  // is given here.
  s.pitch_lo = 60;
  s.pitch_hi = 71;
  // Playing changes the colour of the status text only. The ruler and the position of the text are
  // the same in both rounds.
  for (const bool playing : {false, true}) {
    SCOPED_TRACE(playing);
    s.playing = playing;
    const Painted p = painted(s, {30.f, 40.f, 700.f, 400.f});
    const std::vector<Cmd> ruler = p.fills(kRuler);
    ASSERT_EQ(ruler.size(), 1u);
    // The ruler starts at the node's own left edge, 30, and not at the grid's, so it also covers
    // the corner above the keys.
    expect_rect(ruler[0], 30.0, 40.0, 730.0, 68.0);
    // Over the rows and the grid, below everything else.
    EXPECT_GT(p.first(Cmd::Kind::Fill, kRuler), p.first(Cmd::Kind::Stroke, kBarLine));

    // The status line drawn as its block: same glyph runs at the same places in its colour.
    vistral_text::TypesetterProsa engine = vistral_test::engine();
    pv::Scene expected;
    // The expected text is laid out by the same drawing function, so the test does not depend on
    // the font's measures. Relative to the node at (30, 40) the block sits 10 px in and 7 px down,
    // and its width is 700 less 10 on each side.
    vistral_text::draw_block(
        expected, engine,
        {.max_width = 680.f,
         .text = paint::status_line(s),
         .color = playing ? rgba8(140, 230, 170, 240) : rgba8(200, 205, 215, 240),
         .x = 40.0,
         .y = 47.0,
         .size = 13.f,
         .line_height = 1.f});
    const std::vector<Cmd> want = of_kind(commands(expected), Cmd::Kind::Glyphs);
    const std::vector<Cmd> got = of_kind(p.cmds, Cmd::Kind::Glyphs);
    ASSERT_FALSE(want.empty());
    // Equal counts also mean that this snapshot draws no other text: with no sections, the status
    // line supplies the only glyphs.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < got.size(); ++k) {
      EXPECT_EQ(got[k].transform, want[k].transform);
      EXPECT_EQ(got[k].color, want[k].color);
    }
  }
}

TEST(RollPainter, LoopShadeAndBarCutAtTheRightEdge) {
  struct Case {
    const char* what;
    korin_editor_core::LoopRegion loop;
    std::optional<std::pair<double, double>> span;  // grid at x = 56, 50 px a beat, R = 456
  };
  // At 50 px a beat, beat 6 is at 356; beat 12 would be at 656 and is cut to 456. Beat 9 is at
  // 506, so that loop has no visible part. A loop of no length or a reversed one must not become
  // an empty or inverted rectangle.
  const Case cases[] = {
      {"inside the grid", {1.f, 3.f}, std::pair(106.0, 206.0)},
      {"ending past the edge is cut at it", {6.f, 12.f}, std::pair(356.0, 456.0)},
      {"starting right of the edge: nothing", {9.f, 12.f}, std::nullopt},
      {"not ending after its start: nothing", {3.f, 3.f}, std::nullopt},
      {"reversed: nothing", {4.f, 2.f}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RollSnapshot s = roll({track("a")});
    s.loop_region = c.loop;
    const Painted p = painted(s, {0.f, 0.f, 456.f, 300.f});
    const auto shade = p.fills(kLoopShade);
    const auto bar = p.fills(kLoopBar);
    if (!c.span) {
      // The shade and the bar go together: when there is no span, neither may be drawn.
      EXPECT_TRUE(shade.empty());
      EXPECT_TRUE(bar.empty());
      continue;
    }
    ASSERT_EQ(shade.size(), 1u);
    ASSERT_EQ(bar.size(), 1u);
    expect_rect(shade[0], c.span->first, 28.0, c.span->second, 300.0);
    expect_rect(bar[0], c.span->first, 24.0, c.span->second, 28.0);  // the ruler's bottom 4 px
  }
}

// Grid at (56, 28), 400 × 272 over 8 beats: 50 px a beat; pitches 60..71 in rows of 22 px.
TEST(RollPainter, NotesOfShownTracksWithTheirOutlines) {
  struct Case {
    const char* what;
    std::size_t active;
    bool second_visible;
    std::vector<pv::Color> fills;  // note colours in drawing order
    std::size_t outlined;          // notes with the active track's outline
  };
  // Colour belongs to the track's position and not to whether it is active, so track 1 stays
  // orange in all the rows where it appears. The outlines count the active track's notes: two for
  // track 0, one for track 1 and none for an index without a track.
  const Case cases[] = {
      {"both shown, track 0 active", 0, true, {kBlue, kBlue, kOrange}, 2},
      {"a hidden track is not drawn while another is active", 0, false, {kBlue, kBlue}, 2},
      {"a hidden track is drawn while active", 1, false, {kBlue, kBlue, kOrange}, 1},
      {"an active index past the tracks outlines nothing", 7, true, {kBlue, kBlue, kOrange}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RollSnapshot s = roll(
        {track("a", {note(71, 0.f, 2.f), note(60, 7.f, 0.f)}), track("b", {note(65, 2.f, 1.f)})},
        60, 71);
    s.score.tracks[1].visible = c.second_visible;
    s.active_track = c.active;
    const Painted p = painted(s, {0.f, 0.f, 456.f, 300.f});
    std::vector<Cmd> notes;
    for (const Cmd& cmd : of_kind(p.cmds, Cmd::Kind::Fill))
      if (cmd.color == kBlue || cmd.color == kOrange) notes.push_back(cmd);
    ASSERT_EQ(notes.size(), c.fills.size());
    for (std::size_t i = 0; i < notes.size(); ++i)
      EXPECT_EQ(notes[i].color, c.fills[i]) << i;
    // The 272 px would allow rows of almost 23 px, but the cap keeps them at 22, and the note
    // stops 1.5 px short of its row. Two beats are 100 px wide.
    expect_rect(notes[0], 56.0, 28.0, 156.0, 48.5);     // 22 px rows give 20.5 px notes
    // Beat 7 is at 56 + 350 = 406, and pitch 60 is row 11, at 28 + 242 = 270. With a length of
    // zero the width would be nothing, so the 1.5 px minimum keeps the note visible.
    expect_rect(notes[1], 406.0, 270.0, 407.5, 290.5);  // zero length: 1.5 px wide
    const auto outlines = p.strokes(kActiveOutline);
    ASSERT_EQ(outlines.size(), c.outlined);
    for (const Cmd& o : outlines)
      EXPECT_FLOAT_EQ(o.line_width, 1.2f);
  }
}

TEST(RollPainter, TheSelectedNoteCountsNotesOutsideTheRows) {
  // Note 1 lies below the rows shown; the selection (0, 2) is the note at pitch 64.
  RollSnapshot s =
      roll({track("a", {note(62, 0.f, 1.f), note(40, 1.f, 1.f), note(64, 3.f, 1.f)})}, 60, 71);
  // The index refers to the track's full list. If the painter counted only the notes it draws,
  // pitch 64 would be number 1 and this selection would find nothing.
  s.selection = korin_editor_core::NoteRef{0, 2};
  const Painted p = painted(s, {0.f, 0.f, 456.f, 300.f});
  EXPECT_EQ(p.fills(kBlue).size(), 2u);
  const auto selected = p.strokes(kSelectedOutline);
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_FLOAT_EQ(selected[0].line_width, 2.4f);
  // Pitch 64 is seven rows below 71, so its top is 28 + 154 = 182. Beat 3 is at 56 + 150 = 206,
  // and one beat makes it 50 px wide.
  expect_rect(selected[0], 206.0, 28.0 + 7 * 22.0, 256.0, 28.0 + 7 * 22.0 + 20.5);
  // The selection's outline over the active one, right after it.
  const auto outlines = p.strokes(kActiveOutline);
  ASSERT_EQ(outlines.size(), 2u);
  expect_rect(outlines[1], 206.0, 182.0, 256.0, 202.5);

  // This selects pitch 40, which lies below the rows. It is a valid reference, but there is no
  // drawn note for an outline to go round.
  s.selection = korin_editor_core::NoteRef{0, 1};  // not drawn: no outline
  EXPECT_TRUE(painted(s, {0.f, 0.f, 456.f, 300.f}).strokes(kSelectedOutline).empty());
}

TEST(RollPainter, TheFullRangeRunsPastTheGridInEightPixelRows) {
  RollSnapshot s = roll({track("a", {note(0, 0.f, 1.f), note(127, 1.f, 1.f)})}, 0, 127);
  const Painted p = painted(s, {0.f, 0.f, 456.f, 528.f});  // grid 500 px high
  std::vector<Cmd> rows;
  for (const Cmd& cmd : of_kind(p.cmds, Cmd::Kind::Fill))
    if (cmd.color == kRowPlainWhite || cmd.color == kRowPlainBlack) rows.push_back(cmd);
  // All 128 rows are painted, although 128 × 8 = 1024 px is more than twice the 500 px of the
  // grid. The rows are not dropped at the bottom edge.
  ASSERT_EQ(rows.size(), 128u);
  expect_rect(rows[0], 56.0, 28.0, 456.0, 36.0);
  expect_rect(rows[127], 56.0, 28.0 + 127 * 8.0, 456.0, 28.0 + 128 * 8.0);  // below y = 528
  const auto notes = p.fills(kBlue);
  ASSERT_EQ(notes.size(), 2u);
  // Pitch 0 is row 127, at 28 + 1016 = 1044, far below the node. Its note is still emitted there,
  // in line with its row.
  expect_rect(notes[0], 56.0, 1044.0, 106.0, 1050.5);  // 8 px rows give 6.5 px notes
  expect_rect(notes[1], 106.0, 28.0, 156.0, 34.5);
}

TEST(RollPainter, SectionsFromTheGridsLeftEdgeUntilOnePastTheRight) {
  RollSnapshot s = roll({track("a")});
  // The list is out of order on purpose. "fuera" at beat 9 is past the right edge and ends the
  // walk, so "nunca" is not drawn although its beat 1 would be inside the grid. "antes" starts
  // before beat 0 and is cut to the left edge.
  s.score.sections = {{"antes", -2.f}, {"verso", 4.f}, {"fuera", 9.f}, {"nunca", 1.f}};
  const Painted p = painted(s, {0.f, 0.f, 456.f, 300.f});  // 50 px a beat, R = 456
  std::vector<Cmd> bands;
  for (const Cmd& cmd : of_kind(p.cmds, Cmd::Kind::Fill))
    if (cmd.color == rgba8(74, 56, 104, 150) || cmd.color == rgba8(56, 62, 96, 150))
      bands.push_back(cmd);
  ASSERT_EQ(bands.size(), 2u);
  // A band runs until the next section starts: from the left edge to beat 4, at 56 + 200 = 256. It
  // takes the top 15 px of the grid.
  expect_rect(bands[0], 56.0, 28.0, 256.0, 43.0);
  EXPECT_EQ(bands[0].color, rgba8(74, 56, 104, 150));
  expect_rect(bands[1], 256.0, 28.0, 456.0, 43.0);  // ends at R, where "fuera" would start
  // The second band has the other of the two colours, which keeps neighbouring sections apart.
  EXPECT_EQ(bands[1].color, rgba8(56, 62, 96, 150));
  const auto lines = p.strokes(kSectionLine);
  ASSERT_EQ(lines.size(), 2u);
  expect_rect(lines[0], 56.0, 28.0, 56.0, 300.0);
  EXPECT_FLOAT_EQ(lines[0].line_width, 1.f);
  expect_rect(lines[1], 256.0, 28.0, 256.0, 300.0);
  // Their names after the status line: "antes" and "verso" only.
  vistral_text::TypesetterProsa engine = vistral_test::engine();
  pv::Scene names;
  // Each name is 5 px inside its band and 2.5 px below the top, with the band's 200 px less 8 as
  // the widest the text may be.
  for (const auto& [text, x] : {std::pair("antes", 61.0), std::pair("verso", 261.0)})
    vistral_text::draw_block(names, engine,
                             {.max_width = 192.f,
                              .text = text,
                              .color = rgba8(224, 214, 248, 245),
                              .x = x,
                              .y = 30.5,
                              .size = 10.f,
                              .line_height = 1.f});
  const auto want = of_kind(commands(names), Cmd::Kind::Glyphs);
  std::vector<Cmd> got;
  // The colour separates the names from the status line, whose glyphs are in the same scene.
  for (const Cmd& cmd : of_kind(p.cmds, Cmd::Kind::Glyphs))
    if (cmd.color == rgba8(224, 214, 248, 245)) got.push_back(cmd);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t k = 0; k < got.size(); ++k)
    EXPECT_EQ(got[k].transform, want[k].transform);
}

TEST(RollPainter, ThePlayheadOnlyInsideTheGridAndOverEverything) {
  struct Case {
    std::optional<float> seconds;  // at 120 bpm: 2 beats a second, 50 px a beat
    std::optional<double> x;
  };
  // Seconds become beats at 120 BPM: 1.5 s is beat 3, at 56 + 150 = 206. At 4 s the playhead is
  // exactly on the right edge and still drawn; 4.01 s would be at 457 and is left out. A time
  // before zero is left out too, not moved to the left edge.
  const Case cases[] = {
      {std::nullopt, std::nullopt}, {-0.1f, std::nullopt}, {0.f, 56.0}, {1.5f, 206.0}, {4.f, 456.0},
      {4.01f, std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds.value_or(-99.f));
    RollSnapshot s = roll({track("a", {note(64, 0.f, 4.f)})});
    s.score.sections = {{"intro", 0.f}};
    s.playhead_seconds = c.seconds;
    // The playhead uses this tempo, which is held apart from the one in the score.
    s.play_bpm = 120.f;
    const Painted p = painted(s, {0.f, 0.f, 456.f, 300.f});
    const auto heads = p.strokes(kPlayhead);
    if (!c.x) {
      EXPECT_TRUE(heads.empty());
      continue;
    }
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_FLOAT_EQ(heads[0].line_width, 1.8f);
    expect_rect(heads[0], *c.x, 28.0, *c.x, 300.0);  // not into the ruler
    // Being last in the scene puts the playhead over the note and the section that each case also
    // paints.
    EXPECT_EQ(p.cmds.back().color, kPlayhead);
  }
}

// ---- Automation lanes ----

std::vector<Cmd> lane(std::optional<AutomationLane> l, float gx, float gy, float gw, float gh,
                      float ppb, float lo, float hi) {
  // The lane is painted alone into an empty scene, so each command belongs to it. The colour is
  // the volume's for all the cases, whatever their range, because the painter takes it as an
  // argument.
  pv::Scene scene;
  paint::paint_automation_lane(scene, l, gx, gy, gw, gh, ppb, lo, hi, kVolumeLane);
  return commands(scene);
}

TEST(AutomationLanePainter, LinesAndSquaresOverTheGrid) {
  // A grid at (100, 50), 400 × 212 (lane 200 px between y 56 and 256), 50 px a beat: R = 500.
  struct Case {
    const char* what;
    std::optional<AutomationLane> lane;
    float gh, lo, hi;
    std::vector<pv::Point> line;     // the polyline's points
    std::vector<pv::Point> squares;  // centres
  };
  // A value maps to y from 256 at lo up to 56 at hi: 0.75 of 0..1.5 is halfway, at 156. The line
  // adds a point at the left edge with the first value and one at R = 500 with the last, so a
  // point at beat 0 appears twice. A point past R is moved to R with its own y, as beat 10 with
  // value 1.5 gives (500, 56), and it ends the line. Equal limits must not divide by zero, and a
  // 12 px grid, with nothing left after the two 6 px margins, still gets a lane of 1 px.
  const Case cases[] = {
      {"absent", std::nullopt, 212.f, 0.f, 1.5f, {}, {}},
      {"empty", AutomationLane{}, 212.f, 0.f, 1.5f, {}, {}},
      {"one point: flat over the whole grid, one square",
       AutomationLane{{{2.f, 0.75f}}},
       212.f,
       0.f,
       1.5f,
       {{100, 156}, {200, 156}, {500, 156}},
       {{200, 156}}},
      {"values beyond the range 6 px inside the grid's edges",
       AutomationLane{{{1.f, 2.f}, {3.f, -1.f}}},
       212.f,
       0.f,
       1.5f,
       {{100, 56}, {150, 56}, {250, 256}, {500, 256}},
       {{150, 56}, {250, 256}}},
      {"pan: −1 at the bottom, +1 at the top",
       AutomationLane{{{0.f, -1.f}, {4.f, 1.f}}},
       212.f,
       -1.f,
       1.f,
       {{100, 256}, {100, 256}, {300, 56}, {500, 56}},
       {{100, 256}, {300, 56}}},
      {"lo = hi: a finite line at the bottom of the lane",
       AutomationLane{{{1.f, 0.5f}, {2.f, 0.4f}}},
       212.f,
       0.5f,
       0.5f,
       {{100, 256}, {150, 256}, {200, 256}, {500, 256}},
       {{150, 256}, {200, 256}}},
      {"a 12 px high grid: a lane 1 px high",
       AutomationLane{{{1.f, 0.f}, {2.f, 1.5f}}},
       12.f,
       0.f,
       1.5f,
       {{100, 57}, {150, 57}, {200, 56}, {500, 56}},
       {{150, 57}, {200, 56}}},
      {"points past R: the line stops at R at the first, no square for any",
       AutomationLane{{{4.f, 0.f}, {10.f, 1.5f}, {12.f, 0.f}}},
       212.f,
       0.f,
       1.5f,
       {{100, 256}, {300, 256}, {500, 56}},
       {{300, 256}}},
      {"a first point past R: the line stops at R",
       AutomationLane{{{9.f, 1.5f}, {10.f, 0.f}}},
       212.f,
       0.f,
       1.5f,
       {{100, 56}, {500, 56}},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Cmd> cmds = lane(c.lane, 100.f, 50.f, 400.f, c.gh, 50.f, c.lo, c.hi);
    if (c.line.empty()) {
      // An absent lane and an empty one must both leave the scene untouched, so not even a flat
      // default line is drawn.
      EXPECT_TRUE(cmds.empty());
      continue;
    }
    // One stroke comes first and then one fill for each square: the squares lie on top of the
    // line. With no square expected the shape is just "S".
    ASSERT_EQ(vistral_test::shape_of(cmds), "S" + std::string(c.squares.size(), 'F'));
    EXPECT_FLOAT_EQ(cmds[0].line_width, 1.6f);
    EXPECT_EQ(cmds[0].color, kVolumeLane);
    ASSERT_EQ(cmds[0].points.size(), c.line.size());
    for (std::size_t i = 0; i < c.line.size(); ++i) {
      EXPECT_NEAR(cmds[0].points[i].x, c.line[i].x, 1e-4) << i;
      EXPECT_NEAR(cmds[0].points[i].y, c.line[i].y, 1e-4) << i;
      EXPECT_TRUE(std::isfinite(cmds[0].points[i].y));
    }
    for (std::size_t i = 0; i < c.squares.size(); ++i) {
      SCOPED_TRACE(i);
      const Cmd& sq = cmds[1 + i];
      EXPECT_EQ(sq.color, kVolumeLane);
      // The squares are 8 px wide and centred on their points. Those at a lane's edge are neither
      // cut nor moved inwards.
      expect_rect(sq, c.squares[i].x - 4, c.squares[i].y - 4, c.squares[i].x + 4,
                  c.squares[i].y + 4);
    }
  }
}

TEST(AutomationLanePainter, TheActiveTracksTwoLanesAfterItsNotes) {
  Track t = track("a", {note(64, 0.f, 1.f)});
  t.volume_automation = AutomationLane{{{1.f, 1.5f}}};
  t.pan_automation = AutomationLane{{{2.f, -1.f}}};
  // The score has one track, so active index 1 points past the end. The painter must then draw no
  // lanes, though the track has both.
  for (const std::size_t active : {std::size_t{0}, std::size_t{1}}) {
    SCOPED_TRACE(active);
    RollSnapshot s = roll({t});
    s.active_track = active;
    const Painted p = painted(s, {0.f, 0.f, 456.f, 300.f});
    const auto volume = p.strokes(kVolumeLane);
    const auto pan = p.strokes(kPanLane);
    if (active == 1) {  // past the tracks: no lane
      EXPECT_TRUE(volume.empty());
      EXPECT_TRUE(pan.empty());
      continue;
    }
    ASSERT_EQ(volume.size(), 1u);
    ASSERT_EQ(pan.size(), 1u);
    // The grid runs from 28 to 300 and the lane stays 6 px inside it, from 34 to 294. With a
    // single point the line is flat, so its upper bound is the y of the value itself.
    EXPECT_DOUBLE_EQ(volume[0].bounds->y0, 34.0);  // 1.5 at the top of 0..1.5
    EXPECT_DOUBLE_EQ(pan[0].bounds->y0, 294.0);    // −1 at the bottom of −1..1
    // The lanes lie over the notes, and pan over volume. Changing the order would hide the curves
    // behind the notes.
    EXPECT_GT(p.first(Cmd::Kind::Stroke, kVolumeLane), p.first(Cmd::Kind::Fill, kBlue));
    EXPECT_GT(p.first(Cmd::Kind::Stroke, kPanLane), p.first(Cmd::Kind::Stroke, kVolumeLane));
  }
}

}  // namespace
}  // namespace roll_painting
