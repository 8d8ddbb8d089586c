// The recording panel: the key labels against the key mapping, the keyboard painter read back
// from the scene, the panel through the window's queries and a picture of it with keys held.
#include "korin_app_vistral/record_panel.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "korin_app_vistral/korin.hpp"
#include "plat/vector/png.hpp"
#include "support/scene_commands.hpp"
#include "support/text_engine.hpp"
#include "test_colours.hpp"
#include "test_platform.hpp"
#include "vistral_text/draw.hpp"
#include "window_probe.hpp"

namespace {

namespace fs = std::filesystem;
namespace pv = plat::vector;
namespace record = korin_app_vistral::record;
using korin_app_vistral::appmodel::Model;
using korin_app_vistral::appmodel::Recording;
using korin_app_vistral::msg::Msg;
using korin_test::rgba8;
using korin_test::TestPlatform;
using korin_test::Window;
using vistral_compositor::PaintRect;
using vistral_test::Cmd;
using vistral_test::commands;
using vistral_test::of_kind;

// Checks both directions of the mapping: a key gives a note, and that note must give back the same
// key's label. This only holds while no two keys share a note at the same octave, so a second key
// for an existing note would fail here.
TEST(RecordLabels, InvertTheKeyMappingWhereverTheNoteExists) {
  for (std::int32_t octave = 0; octave <= 8; ++octave) {
    std::size_t mapped = 0;
    for (const record::LayoutKey& k : record::kLayout) {
      const auto note = record::key_to_midi(k.key, octave);
      // Notes above 127 have no mapping, so at the top octave the upper keys are skipped rather
      // than treated as failures.
      if (!note) continue;
      ++mapped;
      EXPECT_EQ(record::label_for_midi(*note, octave), std::optional(k.key))
          << k.key << " at octave " << octave;
    }
    // The count keeps the loop from passing by skipping everything. At octave 8 the lowest key is
    // 8 × 12 + 12 = 108, which leaves 108 to 127, or 20 notes.
    EXPECT_EQ(mapped, octave < 8 ? 29u : 20u) << octave;  // at 8, "6" and up pass 127
    // The lowest mapped note, 60 at octave 4. The mapped range is c to c + 28, so c - 1 and c + 29
    // are the nearest notes that must have no label.
    const std::int32_t c = octave * 12 + 12;
    if (c > 0) {
      EXPECT_FALSE(record::label_for_midi(static_cast<std::uint8_t>(c - 1), octave));
    }
    // At octave 8 this would ask about 137, which is no MIDI note, so the upper edge is checked
    // only up to octave 7, where it is 125.
    if (c + 29 < 128) {
      EXPECT_FALSE(record::label_for_midi(static_cast<std::uint8_t>(c + 29), octave));
    }
  }
  EXPECT_FALSE(record::label_for_midi(0, 8));
  EXPECT_FALSE(record::label_for_midi(127, 0));
  // With octaves this extreme, octave * 12 + 12 does not fit in 32 bits, so the lookup has to give
  // no label without relying on that sum.
  EXPECT_FALSE(record::label_for_midi(0, std::numeric_limits<std::int32_t>::max()));
  EXPECT_FALSE(record::label_for_midi(127, std::numeric_limits<std::int32_t>::min()));
  // 88 is 60 + 28, the last mapped note at octave 4. It has a label although the drawn keyboard
  // already ends at 85.
  EXPECT_EQ(record::label_for_midi(88, 4), std::optional<std::string_view>("p"));
}

// What one paint call left in the scene: the whole command list, and the same commands split by
// kind. The tests index fills and strokes by key, with 0 to 14 the white keys from left to right
// and 15 to 25 the black ones, so the order of painting is part of what is checked.
struct Keyboard {
  std::vector<Cmd> cmds;
  std::vector<Cmd> fills;
  std::vector<Cmd> strokes;
  std::vector<Cmd> glyphs;
};

// Paints into a fresh scene, so every command read back comes from the painter. The default
// highlight ends in 51 because 0.8 × 51 = 40.8 tells rounding down (40) from rounding to nearest
// (41).
Keyboard record_keyboard(PaintRect r, std::int32_t octave, std::vector<std::uint8_t> held,
                         std::array<std::uint8_t, 3> highlight = {200, 100, 51}) {
  vistral_text::TypesetterProsa engine = vistral_test::engine();
  pv::Scene scene;
  record::paint_keyboard(scene, engine, r, octave, held, highlight);
  Keyboard k;
  k.cmds = commands(scene);
  k.fills = of_kind(k.cmds, Cmd::Kind::Fill);
  k.strokes = of_kind(k.cmds, Cmd::Kind::Stroke);
  k.glyphs = of_kind(k.cmds, Cmd::Kind::Glyphs);
  return k;
}

// The glyph runs of one label as the painter should draw it.
std::vector<Cmd> record_label(std::string_view text, double x, double y, float size, float width,
                              const pv::Color& colour) {
  vistral_text::TypesetterProsa engine = vistral_test::engine();
  pv::Scene scene;
  vistral_text::draw_block(scene, engine,
                           {.max_width = width,
                            .text = text,
                            .color = colour,
                            .x = x,
                            .y = y,
                            .size = size,
                            .line_height = 1.f});
  // Only the glyph runs are kept, so they can be compared directly with the glyphs of a painted
  // keyboard.
  return of_kind(commands(scene), Cmd::Kind::Glyphs);
}

TEST(KeyboardPainter, FifteenWhiteKeysThenElevenBlackOnTheirBoundaries) {
  // 360 × 200 inside the margins: W = 24, K = 200, black keys 14.88 × 124.
  const PaintRect r{10.f, 20.f, 384.f, 224.f};
  const Keyboard k = record_keyboard(r, 4, {});
  // Asserted rather than expected, because the loops below index up to 25 and would read out of
  // range on a shorter list.
  ASSERT_EQ(k.fills.size(), 26u);
  ASSERT_EQ(k.strokes.size(), 26u);
  const pv::Color outline = rgba8(90, 92, 104, 255);
  for (std::size_t i = 0; i < 26; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(k.strokes[i].bounds, k.fills[i].bounds) << "outlined where filled";
    EXPECT_EQ(k.strokes[i].color, outline);
    EXPECT_FLOAT_EQ(k.strokes[i].line_width, 1.f);
    EXPECT_FALSE(k.fills[i].even_odd);
  }
  for (std::size_t i = 0; i < 15; ++i) {
    SCOPED_TRACE(i);
    // 22 is the node's x of 10 plus the 12 px margin. Each white key is 23 wide in a 24 px step,
    // which leaves a 1 px gap before the next.
    const double left = 22.0 + 24.0 * static_cast<double>(i);
    EXPECT_EQ(k.fills[i].bounds, (pv::Rect{left, 32.0, left + 23.0, 232.0}));
    EXPECT_EQ(k.fills[i].color, rgba8(228, 228, 234, 255));
  }
  // Each black key sits on the boundary below the white key it follows.
  const int boundary[] = {1, 2, 4, 5, 6, 8, 9, 11, 12, 13, 15};
  // The boundaries skip 3, 7, 10 and 14, where E meets F and B meets C. The first black key is
  // centred on 22 + 24 = 46, so it starts at 38.56. The last is centred on 382, the right edge of
  // the white keys, and half of it reaches into the margin.
  for (std::size_t i = 0; i < 11; ++i) {
    SCOPED_TRACE(i);
    const Cmd& b = k.fills[15 + i];
    const float w = 360.f / 15.f;
    const float left = 22.f + static_cast<float>(boundary[i]) * w - 0.62f * w / 2.f;
    // The position is computed in float from 0.62, which has no exact binary form, hence a
    // tolerance here while the white keys are compared exactly.
    EXPECT_NEAR(b.bounds->x0, left, 1e-4);
    EXPECT_NEAR(b.bounds->x1 - b.bounds->x0, 0.62f * w, 1e-4);
    EXPECT_DOUBLE_EQ(b.bounds->y0, 32.0);
    EXPECT_NEAR(b.bounds->y1, 32.0 + 0.62 * 200.0, 1e-4);
    EXPECT_EQ(b.color, rgba8(40, 42, 50, 255));
  }
}

TEST(KeyboardPainter, HeldNotesLightTheirKeysOnly) {
  const PaintRect r{0.f, 0.f, 384.f, 224.f};
  // Octave 4 draws 60..85: C 60 and E 64 (white), C♯ 61 and the top C♯ 85 (black); 59 and 86
  // lie outside and light nothing.
  const Keyboard k = record_keyboard(r, 4, {59, 60, 61, 64, 85, 86});
  const pv::Color white = rgba8(228, 228, 234, 255);
  const pv::Color black = rgba8(40, 42, 50, 255);
  // A held white key takes the highlight unchanged but slightly transparent, while a held black
  // key is darkened and stays opaque.
  const pv::Color held_white = rgba8(200, 100, 51, 235);
  const pv::Color held_black = rgba8(160, 80, 40, 255);  // ⌊0.8 ×⌋ each
  ASSERT_EQ(k.fills.size(), 26u);
  // White index 0 is C 60 and index 2 is E 64. Among the black keys, index 0 is 61 and index 10 is
  // 85.
  for (std::size_t i = 0; i < 15; ++i)
    EXPECT_EQ(k.fills[i].color, i == 0 || i == 2 ? held_white : white) << "white " << i;
  for (std::size_t i = 0; i < 11; ++i)
    EXPECT_EQ(k.fills[15 + i].color, i == 0 || i == 10 ? held_black : black) << "black " << i;

  // ⌊0.8 ×⌋ rounds down: 255 → 204, 1 → 0, 254 → 203.
  const Keyboard bright = record_keyboard(r, 4, {61}, {255, 1, 254});
  EXPECT_EQ(bright.fills[15].color, rgba8(204, 0, 203, 255));
  // Nothing held outside the keyboard: every key in its resting colour.
  const Keyboard none = record_keyboard(r, 0, {60, 127});
  // Octave 0 draws 12 to 37, so both held notes lie above it. They must be ignored, not wrapped
  // onto some key.
  for (std::size_t i = 0; i < 26; ++i)
    EXPECT_TRUE(none.fills[i].color == white || none.fills[i].color == black) << i;
}

TEST(KeyboardPainter, LabelsOnTheTwentySixDrawnKeysOnly) {
  const PaintRect r{0.f, 0.f, 384.f, 224.f};
  const Keyboard k = record_keyboard(r, 4, {});
  // One label per drawn key, "o", "0" and "p" left off: as many runs as the 26 labels make.
  std::size_t runs = 0;
  // Runs are summed because one label may shape into more than one. Position and colour do not
  // affect the count, so zeros and a default colour will do.
  for (std::size_t i = 0; i < 26; ++i)
    runs += record_label(record::kLayoutLabels.substr(i, 1), 0, 0, 13.f, 24.f, {}).size();
  EXPECT_EQ(k.glyphs.size(), runs);

  // "z" on the first white key, "s" on the first black one, each in its own colour and place.
  const float w = 24.f, kh = 200.f, bw = 0.62f * w, bh = 0.62f * kh;
  // The text starts 4 px left of the key's centre and 24 px above its bottom edge: x = 12 + 12 - 4
  // = 20, y = 12 + 200 - 24 = 188.
  const auto z =
      record_label("z", 12.f + w / 2.f - 4.f, 12.f + kh - 24.f, 13.f, w, rgba8(60, 62, 72, 255));
  // Left edge of the first black key, 12 + 24 - 7.44 = 28.56. Its label then starts at x = 33 and
  // y = 12 + 124 - 18 = 118.
  const float bl = 12.f + w - bw / 2.f;
  const auto s =
      record_label("s", bl + bw / 2.f - 3.f, 12.f + bh - 18.f, 11.f, bw, rgba8(220, 222, 230, 255));
  ASSERT_FALSE(z.empty());
  ASSERT_FALSE(s.empty());
  // Matches a run by transform and colour only, not by its glyphs, so it proves that a label of
  // that colour starts in that place.
  const auto has = [&](const Cmd& want) {
    for (const Cmd& g : k.glyphs)
      if (g.transform == want.transform && g.color == want.color) return true;
    return false;
  };
  EXPECT_TRUE(has(z[0]));
  EXPECT_TRUE(has(s[0]));
}

TEST(KeyboardPainter, SmallNodes) {
  // The 12 px margins alone use up 24 px, so a width of 4 or -1 leaves no room for keys. Nothing
  // at all may be painted then, not even an outline.
  for (const PaintRect r : {PaintRect{0, 0, 4.f, 200.f}, PaintRect{0, 0, 300.f, 4.f},
                            PaintRect{0, 0, -1.f, 200.f}})
    EXPECT_TRUE(record_keyboard(r, 4, {60}).cmds.empty()) << r.w << " × " << r.h;
  // 20 px high: the key height floors at 1 px.
  const Keyboard flat = record_keyboard({5.f, 7.f, 384.f, 20.f}, 4, {});
  ASSERT_EQ(flat.fills.size(), 26u);
  // The top is 7 + 12 = 19. The height left is 20 - 24 = -4, which becomes 1, so white keys end at
  // 20 and black ones at 19 + 0.62.
  EXPECT_DOUBLE_EQ(flat.fills[0].bounds->y0, 19.0);
  EXPECT_DOUBLE_EQ(flat.fills[0].bounds->y1, 20.0);
  EXPECT_NEAR(flat.fills[15].bounds->y1, 19.62, 1e-5);
}

// Replaces the starting score so that the track names are known: index 0 is "melodía" and index 1
// is "bajo". Passing no recording gives the same model without a take.
Model record_model(const TestPlatform& p, std::optional<Recording> recording) {
  Model m = p.start();
  m.editor.score = korin_core::Score{};
  m.editor.score.add_track(korin_core::Track{.name = "melodía"});
  m.editor.score.add_track(korin_core::Track{.name = "bajo"});
  m.screen = 2;
  m.recording = std::move(recording);
  return m;
}

TEST(RecordPanelScreen, TheHeaderReportsTheTake) {
  TestPlatform p;
  struct Case {
    std::size_t track;
    std::string header;
  };
  // Track 2 is one past the last, so its name must come out empty instead of being read out of
  // range. The beat of 3.46 shows as 3.5, rounded to one decimal rather than cut to 3.4. The
  // octave is not set here, so 4 is the default.
  for (const Case& c :
       {Case{1, "\u25cf GRABANDO · pista «bajo» · beat 3.5 · 2 notas · octava 4"},
        Case{2, "\u25cf GRABANDO · pista «» · beat 3.5 · 2 notas · octava 4"}}) {
    Model m = record_model(p, Recording{.track = c.track, .count = 2, .beat = 3.46f});
    Window w(m);
    const auto header = w.main().find_text(c.header);
    ASSERT_TRUE(header.has_value()) << c.header;
    EXPECT_EQ(w.main().node(*header).text->color, rgba8(240, 110, 110, 255));
  }
}

TEST(RecordPanelScreen, ButtonsSendTheirMessagesActiveOnesInTheAccent) {
  TestPlatform p;
  struct Case {
    bool backing;
    std::string label;
    Msg message;
    bool active;
    float width;
  };
  // The backing flag changes both the label and the fill of its own button. The stop button is
  // listed with both values because it must stay in the accent either way.
  const Case cases[] = {
      {false, "fondo: no", Msg(Msg::RecordBackingToggle{}), false, 96.f},
      {true, "fondo: sí", Msg(Msg::RecordBackingToggle{}), true, 96.f},
      {true, "oct \u2212", Msg(Msg::RecordOctave{-1}), false, 56.f},
      {false, "oct +", Msg(Msg::RecordOctave{1}), false, 56.f},
      {false, "\u25a0 Detener", Msg(Msg::RecordToggle{}), true, 96.f},
      {true, "\u25a0 Detener", Msg(Msg::RecordToggle{}), true, 96.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Model m = record_model(p, Recording{.track = 0, .backing = c.backing});
    Window w(m);
    const auto text = w.main().find_text(c.label);
    ASSERT_TRUE(text.has_value());
    // The label is found first and the search then goes to the clickable node around it, since the
    // text itself need not take the click.
    const std::size_t button = w.main().clickable_around(*text).value();
    const auto r = w.main().rect(button);
    EXPECT_EQ(w.click(r.x + r.w / 2.f, r.y + r.h / 2.f), c.message);
    EXPECT_EQ(w.main().node(button).fill, c.active ? m.theme.accent : m.theme.bg_button);
    // The fixed size belongs to the box around the button, so the width and height are read from
    // its parent.
    const auto box = w.main().rect(w.main().parent(button).value());
    EXPECT_EQ(box.w, c.width);
    EXPECT_EQ(box.h, 28.f);
  }
}

TEST(RecordPanelScreen, NothingWithoutARecording) {
  TestPlatform p;
  const Model m = record_model(p, std::nullopt);
  // The body is built directly, without the window, so the node count covers the panel alone: one
  // empty root and no text.
  vistral_test::ViewProbe probe(record::body(m, m.theme), 800.f, 600.f);
  EXPECT_EQ(probe.size(), 1u);
  EXPECT_TRUE(probe.children(0).empty());
  EXPECT_TRUE(of_kind(commands(probe.paint()), Cmd::Kind::Glyphs).empty());
}

TEST(RecordPanelPictures, OctaveFourWithThreeKeysHeld) {
  TestPlatform p;
  const fs::path dir = fs::path(KORIN_TEST_OUTPUT_DIR) / "pantallas";
  fs::create_directories(dir);
  // C, E and the black F♯ held.
  Model m = record_model(
      p, Recording{.held = {{60, 0.f}, {66, 0.5f}, {64, 1.f}}, .track = 1, .count = 3, .beat = 2.f});
  Window w(m);
  // The picture is not compared with a reference. The test fails only if it cannot be written, and
  // the look of the held keys is left to whoever opens the file.
  EXPECT_TRUE(
      plat::vector::write_png(dir / "record_panel.png", w.picture(m.theme.bg_app)).has_value());
}

}  // namespace
