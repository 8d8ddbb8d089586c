/*
 * Exercises the typesetter from font registration to finished layouts: family lookup and fallback,
 * the shape cache, clamping with and without an ellipsis, and styled or coloured byte ranges.
 * Tests build their own engines, so cache counters and registered families do not leak from one to
 * another. Fonts are recognised by comparing the font data of glyph runs with that of a layout
 * which names the family. Cache tests depend on the order of their calls, since a lookup can leave
 * an entry that later ones find.
 */
#include "vistral_text/typesetter.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support.hpp"

namespace vistral_text {
namespace {

using ::testing::ElementsAre;
using vistral_test::engine;

// A font file of the machine, not an embedded one. Tests register it under made-up family names,
// and its data differs from the embedded DejaVu Sans, so a run shows which of the two was chosen.
const std::string kDejaVuBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Goes through the engine's cache like any other layout, so a call counts as a hit or a miss. An
// absent family stays absent instead of becoming "Inter", because the two are different cache
// keys.
PlainLayout plain(TypesetterProsa& ts, std::string_view text,
                  std::optional<std::string> family = {}, std::optional<float> max_width = {},
                  float size = 16.f) {
  return ts.layout(text, {.size = size, .max_width = max_width, .family = family});
}

// Looks at the first line only. The reference points into the layout, so a caller that passes a
// temporary must copy what it needs within the same expression, as the uses of font.data below do.
const plat::text::GlyphRun& run_at(const PlainLayout& layout, std::size_t i) {
  return layout.runs(layout.lines()[0])[i];
}

TEST(TypesetterProsa, RegistersTheEmbeddedFonts) {
  auto ts = engine();
  EXPECT_THAT(ts.familias_disponibles(), ElementsAre("DejaVu Sans", "Inter", "Liberation Mono"));
  EXPECT_TRUE(ts.hay_familia("inter"));
  EXPECT_TRUE(ts.hay_familia("LIBERATION MONO"));
  EXPECT_FALSE(ts.hay_familia("Inter Display"));
  EXPECT_FALSE(ts.hay_fuente_de_emoji());
  // Naming an emoji family is enough for it to be reported; no face is registered for it here.
  EXPECT_TRUE(engine({}, {"Noto Color Emoji"}).hay_fuente_de_emoji());
  EXPECT_EQ(ts.monospace_stack(), "Liberation Mono");
  auto& fonts = ts.font_context_mut();
  EXPECT_THAT(fonts.generic_family(plat::text::GenericFamily::SansSerif), ElementsAre("Inter"));
  // "Zyyy" is the ISO 15924 code for characters common to many scripts, which include symbols such
  // as the snowman below.
  EXPECT_THAT(fonts.fallback_families("Zyyy"), ElementsAre("DejaVu Sans"));
  // Without a family the text is Inter; U+2603 comes from the DejaVu Sans fallback.
  const PlainLayout layout = plain(ts, "a\u2603");
  // Two runs on one line mean that the font changed between the letter and the symbol.
  ASSERT_EQ(layout.runs(layout.lines()[0]).size(), 2u);
  EXPECT_NE(run_at(layout, 0).font.data, run_at(layout, 1).font.data);
  EXPECT_EQ(run_at(layout, 1).font.data, run_at(plain(ts, "x", "DejaVu Sans"), 0).font.data);
  EXPECT_EQ(run_at(layout, 0).font.data, run_at(plain(ts, "x", "Inter"), 0).font.data);
}

TEST(TypesetterProsa, MonospaceStackPrefersNerdFontMono) {
  struct Case {
    std::vector<std::string> families;
    std::string want;
  };
  // At most one Nerd Font joins the stack. A name ending in "Nerd Font Mono" beats the others, and
  // among equals the first in alphabetical order wins whatever the input order: FiraCode before
  // Iosevka, Alpha before Zeta.
  const Case cases[] = {
      {{}, "Liberation Mono"},
      {{"Inter", "DejaVu Sans"}, "Liberation Mono"},
      {{"Hack Nerd Font", "Symbols Nerd Font Propo"}, "Liberation Mono, Hack Nerd Font"},
      {{"Symbols Nerd Font Propo", "Iosevka Nerd Font Mono", "FiraCode Nerd Font Mono",
        "Hack Nerd Font"},
       "Liberation Mono, FiraCode Nerd Font Mono"},
      {{"Nerd Font Zeta", "Nerd Font Alpha"}, "Liberation Mono, Nerd Font Alpha"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(stack_monospace(c.families), c.want);
  // Neither path exists: the stack is built from the registered names, without needing a readable
  // file.
  auto ts = engine({{"/nonexistent/hack.ttf", 0, {"Hack Nerd Font"}, {}},
                    {"/nonexistent/fira.ttf", 0, {"FiraCode Nerd Font Mono"}, {}}});
  EXPECT_EQ(ts.monospace_stack(), "Liberation Mono, FiraCode Nerd Font Mono");
}

TEST(TypesetterProsa, OnlyTheExactMonospaceNameIsSubstituted) {
  // A "Nerd Font" from a file (DejaVu Sans Bold's bytes) has U+2603; Liberation Mono has not.
  auto ts = engine({{kDejaVuBold, 0, {"Test Nerd Font Mono"}, {400.f, false, 100.f}}});
  // The cases below mean something only if the test font is in the stack.
  ASSERT_EQ(ts.monospace_stack(), "Liberation Mono, Test Nerd Font Mono");
  const auto nerd = run_at(plain(ts, "x", "Test Nerd Font Mono"), 0).font.data;
  const auto fallback = run_at(plain(ts, "x", "DejaVu Sans"), 0).font.data;
  struct Case {
    std::string family;
    plat::vector::Blob snowman_font;
  };
  // The exact name is replaced by the whole stack, so the snowman comes from the Nerd Font.
  // Another letter case or a list is taken as written, and the snowman falls through to DejaVu
  // Sans.
  const Case cases[] = {{"Liberation Mono", nerd},
                        {"liberation mono", fallback},
                        {"Liberation Mono, serif", fallback}};
  for (const Case& c : cases) {
    const PlainLayout layout = plain(ts, "a\u2603", c.family);
    ASSERT_EQ(layout.runs(layout.lines()[0]).size(), 2u) << c.family;
    EXPECT_EQ(run_at(layout, 1).font.data, c.snowman_font) << c.family;
  }
}

TEST(ShapeCache, HitsMissesAndKeys) {
  auto ts = engine();
  const float a = plain(ts, "label").width();
  const float b = plain(ts, "label").width();
  EXPECT_EQ(a, b);
  // The first call shaped the text and the second found it.
  EXPECT_EQ(ts.cache().misses, 1u);
  EXPECT_EQ(ts.cache().hits, 1u);
  struct Case {
    const char* name;
    std::optional<float> max_width;
    std::optional<std::string> family;
    float size;
    bool hit;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The rows run in order on one engine, so a miss stores the entry that a later row hits. Keys
  // cannot be compared as plain floats: 0 and -0 would then be equal and NaN would never match
  // itself.
  const Case cases[] = {
      {"same key", std::nullopt, std::nullopt, 16.f, true},
      {"a width limit", 100.f, std::nullopt, 16.f, false},
      {"the same limit", 100.f, std::nullopt, 16.f, true},
      {"a family, even the default one", std::nullopt, "Inter", 16.f, false},
      {"zero size", std::nullopt, std::nullopt, 0.f, false},
      {"negative zero is another key", std::nullopt, std::nullopt, -0.f, false},
      {"a NaN limit", nan, std::nullopt, 16.f, false},
      {"equals itself", nan, std::nullopt, 16.f, true},
  };
  for (const Case& c : cases) {
    const auto hits = ts.cache().hits;
    plain(ts, "label", c.family, c.max_width, c.size);
    EXPECT_EQ(ts.cache().hits, hits + (c.hit ? 1 : 0)) << c.name;
  }
  // Registering fonts empties the cache and keeps the counters.
  const auto misses = ts.cache().misses;
  // Asking for the mutable context is enough to empty the cache, even though nothing is registered
  // through it here.
  ts.font_context_mut();
  EXPECT_TRUE(ts.cache().current.empty());
  plain(ts, "label");
  EXPECT_EQ(ts.cache().misses, misses + 1);
}

TEST(ShapeCache, RotatesAfterCapacityMisses) {
  auto ts = engine();
  // 512 different texts fill the current generation exactly, and filling it does not yet rotate.
  for (int i = 0; i < 512; ++i)
    plain(ts, std::to_string(i));
  EXPECT_EQ(ts.cache().current.size(), 512u);
  EXPECT_TRUE(ts.cache().previous.empty());
  // The next miss rotates: the 512 entries become the previous generation and the new text starts
  // an empty one.
  plain(ts, "513th");
  EXPECT_EQ(ts.cache().current.size(), 1u);
  EXPECT_EQ(ts.cache().previous.size(), 512u);
  const auto hits = ts.cache().hits;
  // A hit in the previous generation moves the entry to the current one, so the sizes go from 1
  // and 512 to 2 and 511 while the misses stay at 513.
  plain(ts, "7");
  EXPECT_EQ(ts.cache().hits, hits + 1);
  EXPECT_EQ(ts.cache().current.size(), 2u);
  EXPECT_EQ(ts.cache().previous.size(), 511u);
  EXPECT_EQ(ts.cache().misses, 513u);
}

// A clamped layout holds the shortened text, so this shows where the cut fell.
std::string text_of(const PlainLayout& layout) {
  return layout.paragraph.text();
}

TEST(TypesetterProsa, ClampedLayouts) {
  auto ts = engine();
  const std::string text = "uno dos tres cuatro cinco seis siete ocho nueve diez once doce";
  auto clamp = [&](std::optional<std::size_t> max, bool ellipsis) {
    return ts.layout_clamped(text, {.max_width = 120.f}, {.max_lines = max, .ellipsis = ellipsis});
  };
  const PlainLayout full = clamp(std::nullopt, true);
  // The limits below are chosen around this count: 2 cuts, while 5 and 9 leave the text whole.
  ASSERT_EQ(full.lines().size(), 5u);
  // A limit of 0 means no limit, not an empty layout.
  EXPECT_EQ(text_of(clamp(0, true)), text);
  EXPECT_EQ(text_of(clamp(5, true)), text);
  EXPECT_EQ(text_of(clamp(9, true)), text);

  const PlainLayout cut = clamp(2, false);
  // The plain cut keeps the bytes up to the end of the second line, without the blanks at its end.
  const std::string two_lines = text.substr(0, full.lines()[1].text_end);
  EXPECT_EQ(text_of(cut), two_lines.substr(0, two_lines.find_last_not_of(' ') + 1));
  EXPECT_EQ(cut.lines().size(), 2u);

  const PlainLayout dots = clamp(2, true);
  const std::string s = text_of(dots);
  EXPECT_LE(dots.lines().size(), 2u);
  ASSERT_TRUE(s.ends_with("\u2026"));
  // The ellipsis is three bytes in UTF-8, so the fourth byte from the end is the last one of the
  // kept text. It must not be a blank.
  EXPECT_NE(s[s.size() - 4], ' ');
  // Without those three bytes, what remains must be an untouched beginning of the original.
  EXPECT_TRUE(text.starts_with(s.substr(0, s.size() - 3)));
  EXPECT_LE(s.size() - 3, text_of(cut).size());  // never more than the plain cut
}

TEST(TypesetterProsa, ClampingAlwaysEndsWithinTheLimit) {
  auto ts = engine();
  // One long word: the ellipsis alone is what remains.
  const PlainLayout one =
      ts.layout_clamped("abcdefghijklmnopqrstuvwxyz", {.max_width = 10.f},
                        {.max_lines = 1, .ellipsis = true}, {.overflow_anywhere = true});
  EXPECT_EQ(one.lines().size(), 1u);
  EXPECT_TRUE(text_of(one).ends_with("\u2026"));
  // Multi-byte characters are cut on their boundaries.
  const PlainLayout accents =
      ts.layout_clamped("ñandú ñandú ñandú ñandú ñandú ñandú", {.max_width = 60.f},
                        {.max_lines = 2, .ellipsis = true});
  EXPECT_LE(accents.lines().size(), 2u);
  EXPECT_TRUE(text_of(accents).ends_with("\u2026"));
}

// Measuring reads the sizes in the cache without copying the layout out; each layout it reads
// must still be there, also when the generations rotate between attempts.
TEST(TypesetterProsa, MeasuringAClampedTextGivesItsLayoutsSizes) {
  const std::string text = "uno dos tres cuatro cinco seis siete ocho nueve diez once doce";
  struct Case {
    const char* what;
    TextStyle style;
    Clamp clamp;
    int cached_before = 0;  // entries already in the cache
  };
  const std::vector<Case> cases{
      {"wrapped", {.max_width = 120.f}, {}},
      {"unbounded width", {}, {}},
      {"cut to two lines", {.max_width = 120.f}, {.max_lines = 2}},
      {"with an ellipsis", {.max_width = 120.f}, {.max_lines = 2, .ellipsis = true}},
      {"with an ellipsis, the cache rotating",
       {.max_width = 120.f},
       {.max_lines = 2, .ellipsis = true},
       511},
  };
  // One engine lays the text out and another measures it, so measuring cannot profit from entries
  // the layout left behind.
  for (const Case& c : cases) {
    auto ts = engine();
    const PlainLayout want = ts.layout_clamped(text, c.style, c.clamp);
    auto measuring = engine();
    // With 511 entries of 512 taken, the second miss of the measurement rotates the cache, between
    // the layouts it still has to read.
    for (int i = 0; i < c.cached_before; ++i)
      plain(measuring, std::to_string(i));
    const TextExtent got = measuring.measure_clamped(text, c.style, c.clamp);
    EXPECT_EQ(got.width, want.width()) << c.what;
    EXPECT_EQ(got.full_width, want.full_width()) << c.what;
    EXPECT_EQ(got.height, want.height()) << c.what;
    // Measuring must shape exactly as many texts as laying out does, apart from the entries put in
    // beforehand.
    EXPECT_EQ(measuring.cache().misses, ts.cache().misses + c.cached_before) << c.what;
  }
}

TEST(TypesetterProsa, SpansStyleRangesOfARichLayout) {
  auto ts = engine();
  const plat::vector::Color black{0.f, 0.f, 0.f, 1.f};
  const plat::vector::Color red{1.f, 0.f, 0.f, 1.f};
  auto spans = [&](std::vector<TextSpan> list) {
    // The text is ten bytes long: "alpha" is 0 to 5, the blank is byte 5 and "beta" is 6 to 10.
    return ts.layout_spans("alpha beta", list, {}, black);
  };
  const RichLayout none = spans({});
  ASSERT_EQ(none.runs(none.lines()[0]).size(), 1u);
  EXPECT_EQ(none.brush(none.runs(none.lines()[0])[0]).color, black);
  struct Case {
    const char* name;
    TextSpan span;
  };
  // A bad range drops its whole span. The last one is not shortened to 10, although only its end
  // is wrong.
  const Case ignored[] = {
      {"start = end", {.size = 40.f, .color = red, .range = {3, 3}}},
      {"reversed", {.size = 40.f, .color = red, .range = {6, 2}}},
      {"past the end", {.size = 40.f, .color = red, .range = {6, 11}}},
  };
  for (const Case& c : ignored) {
    const RichLayout layout = spans({c.span});
    EXPECT_EQ(layout.width(), none.width()) << c.name;
    EXPECT_EQ(layout.height(), none.height()) << c.name;
    EXPECT_EQ(layout.runs(layout.lines()[0]).size(), 1u) << c.name;
  }
  // The overlap splits the line in three: "alpha " in the base style, "be" in red at 32 px, and
  // "ta", where the second span sets the colour again.
  const RichLayout styled =
      spans({{.size = 32.f, .color = red, .underline = true, .range = {6, 10}},
             {.color = black, .range = {8, 10}}});
  const auto runs = styled.runs(styled.lines()[0]);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(styled.brush(runs[1]).color, red);
  EXPECT_TRUE(runs[1].underline);
  EXPECT_EQ(runs[1].font_size, 32.f);
  EXPECT_EQ(styled.brush(runs[2]).color, black);  // the later span wins
  // The tallest run sets the line height: 32 × 1.2 = 38.4.
  EXPECT_FLOAT_EQ(styled.height(), 32.f * 1.2f);
}

TEST(TypesetterProsa, RunsColourRangesWithoutWrapping) {
  auto ts = engine();
  const plat::vector::Color grey{0.5f, 0.5f, 0.5f, 1.f};
  const plat::vector::Color blue{0.f, 0.f, 1.f, 1.f};
  const std::string text(300, 'w');
  // Of the three runs only the first counts: the second is reversed and the third ends at 301 in a
  // text of 300 bytes. That leaves ten blue letters and 290 grey ones, hence two glyph runs.
  const std::vector<TextRun> runs = {{0, 10, blue}, {20, 10, blue}, {290, 301, blue}};
  const RichLayout layout = ts.layout_runs(text, runs, {}, grey);
  // No width limit was given, so even 300 wide letters stay on one line.
  EXPECT_EQ(layout.lines().size(), 1u);
  const auto r = layout.runs(layout.lines()[0]);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(layout.brush(r[0]).color, blue);
  EXPECT_EQ(r[0].text_end, 10u);
  EXPECT_EQ(layout.brush(r[1]).color, grey);
  // A run that ends inside a character is ignored.
  const std::vector<TextRun> split = {{0, 1, blue}};
  // "ñ" takes bytes 0 and 1, so a run ending at 1 would split it.
  const RichLayout accent = ts.layout_runs("ñu", split, {}, grey);
  ASSERT_EQ(accent.runs(accent.lines()[0]).size(), 1u);
  EXPECT_EQ(accent.brush(accent.runs(accent.lines()[0])[0]).color, grey);
}

TEST(TypesetterProsa, EmojiRangesTakeTheEmojiFamily) {
  // The emoji family here is a file with the copyright sign (DejaVu Sans Bold's bytes).
  auto ts = engine({{kDejaVuBold, 0, {"Test Emoji"}, {400.f, false, 100.f}}}, {"Test Emoji"});
  const auto emoji_font = run_at(plain(ts, "x", "Test Emoji"), 0).font.data;
  const auto inter = run_at(plain(ts, "x"), 0).font.data;
  // The sign alone is ordinary text and stays in Inter; U+FE0F after it asks for the emoji form
  // and switches the family.
  EXPECT_EQ(run_at(plain(ts, "\u00A9"), 0).font.data, inter);
  EXPECT_EQ(run_at(plain(ts, "\u00A9\uFE0F"), 0).font.data, emoji_font);
  // Even inside a span that names a family.
  const RichLayout rich = ts.layout_spans(
      "a\u00A9\uFE0F", std::vector<TextSpan>{{.family = "Liberation Mono", .range = {0, 6}}});
  const auto runs = rich.runs(rich.lines()[0]);
  // The span covers all six bytes: one for the letter, two for the sign and three for the
  // selector. The second run still takes the emoji font, so the emoji choice overrides the span's
  // family.
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[1].font.data, emoji_font);
}

}  // namespace
}  // namespace vistral_text
