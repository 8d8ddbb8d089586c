// The single-line field's state on a monospace fake (10 px a character; the text starts 11 px
// into the outer box).
#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "mono.hpp"
#include "plat/unicode/text.hpp"
#include "text_editor_core/clipboard.hpp"
#include "text_input/text_input.hpp"

namespace text_input::test {
namespace {

using namespace std::chrono_literals;
using text_editor_core::MemClipboard;
using vistral_entrada::Key;
using vistral_entrada::Modifiers;

using E = TextInputEvent;

// The caret ends up after the last character, which the scroll test and the push and pop checks
// below rely on.
TextInputState field(std::string_view text, bool masked = false) {
  TextInputState s = masked ? TextInputState::masked() : TextInputState();
  s.set_text(text);
  return s;
}

// The head is the moving end of the selection. With a single line, its column alone says where the
// caret is.
std::uint64_t caret(const TextInputState& s) {
  return s.editor.cursor.head.col;
}

using Range = std::pair<std::uint64_t, std::uint64_t>;

Range selection(const TextInputState& s) {
  return s.editor.cursor.selection_range(s.editor.buffer);
}

// x is measured from the outer box's left edge, hence the 11 px added in the cases. The name is
// more than a label: one that starts with "masked" makes the test build a masked field, so
// rewording it changes what is tested.
struct ClickCase {
  std::string name;
  std::string text;
  float x;
  std::uint64_t column;
};

TEST(TextInputState, AClickLandsOnTheNearestColumnBoundary) {
  Mono mono;
  // With 10 px characters the second one spans 10 to 20 px. 15 is equally far from both of its
  // edges and the tie goes right, to column 2, while 14.9 goes to column 1. In the masked case 16
  // px is nearer 20 than 10, so column 2, counted in characters although ñ takes two bytes in
  // UTF-8.
  const std::vector<ClickCase> cases = {
      {"an empty field", "", 80.f, 0},
      {"exactly at a character's middle: after it", "abcdef", 11.f + 15.f, 2},
      {"just left of the middle: before it", "abcdef", 11.f + 14.9f, 1},
      {"at the 11 px inset", "abcdef", 11.f, 0},
      {"left of the inset", "abcdef", 2.f, 0},
      {"past the end: the last column", "abcdef", 500.f, 6},
      {"just right of a trailing space: after it", "ab ", 11.f + 29.f, 3},
      {"masked: columns of the text, measured on the bullets", "añb", 11.f + 16.f, 2},
  };
  for (const ClickCase& c : cases) {
    TextInputState s = field(c.text, c.name.starts_with("masked"));
    MemClipboard clip;
    EXPECT_TRUE(s.handle(E{E::Click{.x = c.x}}, clip)) << c.name;
    EXPECT_EQ(caret(s), c.column) << c.name;
    // The lookup must agree with the caret the click has just placed. The field was not painted,
    // so no scroll shifts x here.
    EXPECT_EQ(s.col_at_x(c.x), c.column) << c.name;
    EXPECT_EQ(s.text(), c.text) << c.name;
  }
}

TEST(TextInputState, TrailingWhiteSpaceCountsInPrefixWidths) {
  Mono mono;
  EXPECT_EQ(prefix_width("ab ", 2), 20.f);
  // The fake returns 20 px for "ab " as a whole, like the engine, so the missing 10 px has to be
  // made up by prefix_width itself.
  EXPECT_EQ(prefix_width("ab ", 3), 30.f) << "the space counts, though the engine drops it";
  EXPECT_EQ(prefix_width("ab ", 0), 0.f);
  EXPECT_EQ(prefix_width("ab", 9), 20.f) << "k past the end: the whole text";
}

TEST(TextInputState, AMaskedFieldShowsBulletsAndKeepsItsText) {
  TextInputState s = field("añ", true);
  EXPECT_EQ(s.display_text(), "\u2022\u2022");
  EXPECT_EQ(s.text(), "añ");
  EXPECT_EQ(field("", true).display_text(), "");

  // Clicks are measured on the bullets drawn, not on the hidden text: with «W» four times as
  // wide as a bullet, 15 px in is past both bullets but inside the first «W».
  MedidorEnAlcance wide([](std::string_view t, const Metricas&) {
    // A fake of its own, since Mono gives W and the bullet the same width and could not tell which
    // string was measured.
    float w = 0.f;
    for (const char32_t c : plat::unicode::to_utf32(t))
      w += c == U'W' ? 40.f : 10.f;
    return w;
  });
  TextInputState wws = field("WW", true);
  text_editor_core::MemClipboard clip;
  // On bullets, 15 px is the middle of the second one and the tie goes right, to column 2. On the
  // real letters the first boundary after 0 is at 40 px, so the same click would give column 0.
  wws.handle(E{E::Click{.x = 11.f + 15.f}}, clip);
  EXPECT_EQ(caret(wws), 2u);
}

TEST(TextInputState, ADragAnchorsAtItsPressPointAndAddsEachStep) {
  Mono mono;
  TextInputState s = field("abcdefghij");
  MemClipboard clip;
  // No click first: the first step anchors at x0 (column 2) and runs to x0 + dx (column 5).
  EXPECT_TRUE(s.handle(E{E::Drag{.x0 = 31.f, .dx = 30.f}}, clip));
  // This flag separates the first step, which sets the anchor, from the later ones.
  EXPECT_TRUE(s.dragging);
  EXPECT_EQ(selection(s), Range(2, 5));
  // A later step never re-reads x0: the running x decides the far end.
  EXPECT_TRUE(s.handle(E{E::Drag{.x0 = 500.f, .dx = -20.f}}, clip));
  // The running x was 31 + 30 = 61. It is now 61 − 20 = 41, or 30 px into the text: column 3.
  // Starting again from x0 = 500 would have selected up to the last column, 10.
  EXPECT_EQ(selection(s), Range(2, 3));
  // False does not mean that nothing happened: the event still clears the drag flag, so a caller
  // must not skip it because of the result.
  EXPECT_FALSE(s.handle(E{E::DragEnd{}}, clip));
  EXPECT_FALSE(s.dragging);
  EXPECT_FALSE(s.handle(E{E::ContextMenu{.x = 3.f, .y = 4.f}}, clip));
  EXPECT_EQ(s.text(), "abcdefghij") << "neither end nor right click changes the text";
  EXPECT_EQ(selection(s), Range(2, 3));
}

TEST(TextInputState, ClicksWithin450MsSelectTheWordThenTheParagraph) {
  Mono mono;
  TextInputState s = field("hola mundo");
  MemClipboard clip;
  // Passing the times in by hand makes the multi-click window testable without waiting.
  const ClickTime t0{};
  // 72 px into the text is nearest to column 7, inside the second word, which spans columns 5 to
  // 10.
  s.handle_at(E{E::Click{.x = 11.f + 72.f}}, clip, t0);
  EXPECT_FALSE(s.editor.has_selection());
  s.handle_at(E{E::Click{.x = 11.f + 72.f}}, clip, t0 + 200ms);
  EXPECT_EQ(selection(s), Range(5, 10)) << "«mundo»";
  s.handle_at(E{E::Click{.x = 11.f + 72.f}}, clip, t0 + 400ms);
  EXPECT_EQ(selection(s), Range(0, 10));
  // This comes 1600 ms after the previous click, so the count starts over.
  s.handle_at(E{E::Click{.x = 11.f + 72.f}}, clip, t0 + 2000ms);
  EXPECT_FALSE(s.editor.has_selection()) << "a late click places the caret again";
}

TEST(TextInputState, ScrollHoldsTheCaret8PxInsideTheRightEdge) {
  Mono mono;
  TextInputState s = field(std::string(20, 'x'));  // 200 px
  // box_width stays 0 until a painter writes it, and without a width there is nothing to scroll
  // against.
  EXPECT_EQ(s.scroll_x(s.display_text()), 0.f) << "never painted";
  // Stands in for the painter. The available width is the box less 22 px.
  s.box_width.set(100.f);  // 78 px available
  // The caret at 200 alone would ask for 200 − 78 + 8 = 130. The cap of 122 stops the text's end
  // from moving left of the available area's right edge.
  EXPECT_EQ(s.scroll_x(s.display_text()), 122.f) << "caret at the end: capped at 200 − 78";
  s.editor.set_caret_at(0, 9);
  EXPECT_EQ(s.scroll_x(s.display_text()), 20.f) << "caret at 90: 90 − 78 + 8";
  // The caret at 70 sits exactly on the limit, 78 − 8, so the formula gives 0.
  s.editor.set_caret_at(0, 7);
  EXPECT_EQ(s.scroll_x(s.display_text()), 0.f) << "left of available − 8: no scroll";
  EXPECT_EQ(field("short").scroll_x("short"), 0.f);
  // 20 − 22 is negative. Without a special case the formula would give 70 + 2 + 8 = 80.
  s.box_width.set(20.f);
  EXPECT_EQ(s.scroll_x(s.display_text()), 0.f) << "no room at all";
}

TEST(TextInputState, AMaskedFieldRefusesCopyAndCut) {
  // Both letter cases are tried, since a key can arrive in upper case, and both modifiers, since
  // either one can mark a shortcut.
  for (const char* letter : {"c", "x", "C", "X"}) {
    for (const Modifiers mods : {Modifiers{.ctrl = true}, Modifiers{.meta = true}}) {
      TextInputState s = field("secreto", true);
      // Without a selection, copy and cut would have nothing to take and the refusal would prove
      // nothing.
      s.select_all();
      MemClipboard clip;
      EXPECT_FALSE(s.handle(E{E::Key{{.key = Key::character(letter), .modifiers = mods}}}, clip))
          << letter;
      EXPECT_FALSE(clip.get().has_value()) << letter << ": the secret never reaches the clipboard";
      EXPECT_EQ(s.text(), "secreto") << letter;
    }
  }
  // The same keys work on a plain field, and paste still works on a masked one.
  TextInputState plain = field("hola");
  plain.select_all();
  // Shared by the two fields below: the copy from the plain one supplies what the masked one
  // pastes.
  MemClipboard clip;
  EXPECT_TRUE(
      plain.handle(E{E::Key{{.key = Key::character("c"), .modifiers = {.ctrl = true}}}}, clip));
  EXPECT_EQ(clip.get(), "hola");
  TextInputState masked = field("", true);
  EXPECT_TRUE(masked.apply_key_with_clipboard(
      {.key = Key::character("v"), .modifiers = {.ctrl = true}}, clip));
  EXPECT_EQ(masked.text(), "hola");
}

TEST(TextInputState, TextOperations) {
  TextInputState s = field("ab");
  s.push_str("ñ");
  EXPECT_EQ(s.text(), "abñ");
  EXPECT_EQ(caret(s), 3u);
  // pop returns the whole character removed, a code point and not a byte, and an empty optional
  // when there is none.
  EXPECT_EQ(s.pop(), U'ñ');
  EXPECT_EQ(s.text(), "ab");
  EXPECT_FALSE(field("").pop().has_value());

  const std::uint64_t rev = s.editor.revision;
  s.insertar("");
  EXPECT_EQ(s.editor.revision, rev) << "nothing to insert: no change";
  s.editor.set_caret_at(0, 1);
  s.insertar("XY");
  EXPECT_EQ(s.text(), "aXYb");
  // Two characters inserted by one call count as one revision, and further down as one undo step.
  EXPECT_EQ(s.editor.revision, rev + 1);
  // insertar left a bare caret, so there is no selection to delete and the result is false.
  EXPECT_FALSE(s.borrar_seleccion());
  s.select_all();
  EXPECT_TRUE(s.borrar_seleccion());
  EXPECT_TRUE(s.is_empty());
  // Both edits undo one at a time.
  EXPECT_TRUE(s.apply_key({.key = Key::character("z"), .modifiers = {.ctrl = true}}));
  EXPECT_EQ(s.text(), "aXYb");
  EXPECT_TRUE(s.apply_key({.key = Key::character("z"), .modifiers = {.ctrl = true}}));
  EXPECT_EQ(s.text(), "ab");
}

TEST(TextInputState, KeysAndInputMethod) {
  TextInputState s;
  // The key says which key was pressed, while text carries the characters to insert.
  EXPECT_TRUE(s.apply_key({.key = Key::character("a"), .text = "a"}));
  EXPECT_FALSE(s.apply_key({.key = Key::named(vistral_entrada::NamedKey::Enter)}))
      << "one line only";
  EXPECT_TRUE(s.apply_ime({ImeEvent::Commit{"ñ"}}));
  EXPECT_EQ(s.text(), "añ");
  // A release carries the same text as its press, so acting on it would type each letter twice.
  EXPECT_FALSE(s.apply_key(
      {.key = Key::character("b"), .text = "b", .state = vistral_entrada::KeyState::Released}));
}

// The setters work on const states because they write to cells held apart from the object. A copy
// refers to the same cells, so what is written through one is read through the other, whereas a
// newly constructed state gets cells of its own.
TEST(TextInputState, CopiesShareTheirCellsAndNewStatesDoNot) {
  const TextInputState a;
  const TextInputState copy = a;
  copy.box_width.set(120.f);
  copy.marcar_actividad(77);
  copy.set_metricas(Metricas::mono(14.f));
  EXPECT_EQ(a.box_width.get(), 120.f);
  EXPECT_EQ(a.actividad_ms(), 77u);
  EXPECT_EQ(a.metricas().size, 14.f);
  const TextInputState fresh;
  EXPECT_EQ(fresh.box_width.get(), 0.f);
  EXPECT_FALSE(fresh.box_width.same_as(a.box_width));
}

TEST(TextInputState, SetMetricasReplacesOnlyADifferentRecord) {
  const TextInputState s;
  Metricas zero;
  zero.size = 0.f;
  // Puts +0 in the cell first, so that the sign shows whether the next call wrote anything.
  s.set_metricas(zero);
  Metricas negative_zero = zero;
  negative_zero.size = -0.f;
  s.set_metricas(negative_zero);
  EXPECT_FALSE(std::signbit(s.metricas().size)) << "−0 compares equal to 0: cell untouched";

  Metricas other_family = zero;
  other_family.family = "Inter";
  s.aplicar_metricas(other_family);
  EXPECT_EQ(s.metricas().family, "Inter");

  // Two NaNs with different payload bits. Comparing floats cannot tell which one is stored, so the
  // check reads the raw bits.
  const float nan_a = std::bit_cast<float>(0x7fc00001u);
  const float nan_b = std::bit_cast<float>(0x7fc00002u);
  Metricas m = other_family;
  m.size = nan_a;
  s.set_metricas(m);
  m.size = nan_b;
  s.set_metricas(m);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(s.metricas().size), 0x7fc00002u)
      << "a NaN never compares equal: replaced";
}

TEST(TextInputState, MetricasMonoAndZoom) {
  const Metricas mono = Metricas::mono(13.f);
  EXPECT_EQ(mono.family, "Liberation Mono");
  EXPECT_EQ(mono.line_height, 18.f);
  EXPECT_EQ(mono.pad_left, 8.f);
  const Metricas base;
  // The base is 13 px with a 19 px line, so at 3 they become 39 and 57.
  const Metricas big = base.con_zoom(5.f);
  EXPECT_EQ(big.size, 39.f) << "z clamped to 3";
  EXPECT_EQ(big.line_height, 57.f);
  const Metricas small = base.con_zoom(0.1f);
  // At 0.5 the size keeps its fraction. The line height is rounded to whole pixels and the padding
  // is not scaled.
  EXPECT_EQ(small.size, 6.5f) << "z clamped to 0.5";
  EXPECT_EQ(small.line_height, 10.f) << "9.5 rounds away from zero";
  EXPECT_EQ(small.pad_top, base.pad_top);
}

// 1 when the field is focused or has text, 0 only when it is neither.
TEST(TextInputState, FloatTarget) {
  EXPECT_EQ(float_target(false, field("")), 0.f);
  EXPECT_EQ(float_target(true, field("")), 1.f);
  EXPECT_EQ(float_target(false, field("a")), 1.f);
}

}  // namespace
}  // namespace text_input::test
