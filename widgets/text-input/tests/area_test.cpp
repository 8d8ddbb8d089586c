// The multi-line area and the caret style, on the monospace fake (10 px a character; the area's
// text starts at pad_left 8 and row r at pad_top 5 + 19 r).
#include "text_input/area.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "mono.hpp"
#include "support/temp_dir.hpp"
#include "text_editor_core/clipboard.hpp"
#include "text_input/rico.hpp"

namespace text_input::test {
namespace {

using area::VisualRow;
using vistral_entrada::Key;
using vistral_entrada::NamedKey;
using E = TextInputEvent;

// Room for `chars` characters of 10 px inside the pads 8 and 6.
float box_for(int chars) {
  // Six characters make a box of 74 px: 60 for the text and 14 for the pads.
  return 10.f * static_cast<float>(chars) + 14.f;
}

// Nothing is painted in these tests, so the box width that drives the wrapping is set by hand.
TextInputState area_of(std::string_view text, int chars) {
  TextInputState s = TextInputState::multiline();
  s.set_text(text);
  s.fijar_ancho_caja(box_for(chars));
  return s;
}

text_editor_core::Pos area_caret(const TextInputState& s) {
  return s.editor.cursor.head;
}

// wrap is the width left for text in pixels. Each row holds its line, its first column and its end
// column, which is excluded.
struct LayoutCase {
  std::string name;
  std::string text;
  float wrap;
  std::vector<VisualRow> rows;
};

TEST(TextArea, VisualLayout) {
  // Kept alive for the whole test, since the expected rows rest on its 10 px characters.
  Mono mono;
  // At 60 px a row takes six characters. "abcd efgh" needs 90, so it breaks after the space, which
  // stays on the first row as column 4; the next row starts at column 5.
  const std::vector<LayoutCase> cases = {
      {"a line that fits: one row", "abc", 60.f, {{0, 0, 3}}},
      {"an empty text: one empty row", "", 60.f, {{0, 0, 0}}},
      {"no width yet: one row per line", "abcdefghij\nxy", 0.f, {{0, 0, 10}, {1, 0, 2}}},
      {"two words of four with room for six: the space ends the first row",
       "abcd efgh",
       60.f,
       {{0, 0, 5}, {0, 5, 9}}},
      {"a word longer than the row is broken", "abcdefghij", 60.f, {{0, 0, 6}, {0, 6, 10}}},
      {"a character wider than the row still makes a row", "ab", 5.f, {{0, 0, 1}, {0, 1, 2}}},
      {"a carriage return stays in its line", "ab\rc\nd", 60.f, {{0, 0, 4}, {1, 0, 1}}},
      {"empty lines between", "a\n\nb", 60.f, {{0, 0, 1}, {1, 0, 0}, {2, 0, 1}}},
  };
  for (const LayoutCase& c : cases)
    EXPECT_EQ(area::visual_layout(c.text, c.wrap, Metricas{}), c.rows) << c.name;
}

TEST(TextArea, ACaretAtAWrapPointBelongsToTheRowStartingThere) {
  // Column 5 is both the end of the first row and the start of the second, and the later row wins.
  // Column 9 has no row after it in its line, so it stays on the second.
  const std::vector<VisualRow> rows = {{0, 0, 5}, {0, 5, 9}, {1, 0, 0}};
  EXPECT_EQ(area::caret_vrow(rows, 0, 4), 0u);
  EXPECT_EQ(area::caret_vrow(rows, 0, 5), 1u);
  EXPECT_EQ(area::caret_vrow(rows, 0, 9), 1u) << "end of the line: its last row";
  EXPECT_EQ(area::caret_vrow(rows, 1, 0), 2u);
  EXPECT_EQ(area::caret_vrow(rows, 7, 0), 0u) << "no such line: row 0";
  EXPECT_EQ(area::nth_line("a\nb", 1), "b");
  // Asking for a line past the last gives an empty text, not a failure.
  EXPECT_EQ(area::nth_line("a\nb", 2), "");
}

TEST(TextArea, HomeAndEndMoveWithinTheVisualRow) {
  Mono mono;
  // Wraps into "abcd " on columns 0..5 and "efgh" on columns 5..9.
  TextInputState s = area_of("abcd efgh", 6);
  EXPECT_EQ(s.renglones_visuales(), 2u);
  s.editor.set_caret_at(0, 1);
  text_editor_core::NullClipboard none;
  // End can't stop at column 5, because that column already belongs to the next row.
  EXPECT_TRUE(s.handle_area(E{E::Key{{.key = Key::named(NamedKey::End)}}}, none));
  EXPECT_EQ(area_caret(s).col, 4u) << "before the space that ends the wrapped row";
  EXPECT_TRUE(s.en_primer_renglon_visual());
  s.editor.set_caret_at(0, 5);
  EXPECT_EQ(s.vrow_del_caret(), 1u) << "the wrap point";
  // The caret is already at the start of its row; going to column 0 would mean Home worked on the
  // whole line.
  EXPECT_TRUE(s.handle_area(E{E::Key{{.key = Key::named(NamedKey::Home)}}}, none));
  EXPECT_EQ(area_caret(s).col, 5u);
  // Shift leaves the anchor at 5, so the selection covers the whole second row.
  EXPECT_TRUE(s.handle_area(
      E{E::Key{{.key = Key::named(NamedKey::End), .modifiers = {.shift = true}}}}, none));
  EXPECT_EQ(area_caret(s).col, 9u) << "the last row ends at the line's end";
  EXPECT_EQ(s.editor.cursor.selection_range(s.editor.buffer),
            (std::pair<std::uint64_t, std::uint64_t>(5, 9)));
  EXPECT_TRUE(s.en_ultimo_renglon_visual());
  EXPECT_EQ(s.avance_en_renglon(), (std::pair<std::uint64_t, std::uint64_t>(6, 6)));
}

TEST(TextArea, UpAndDownKeepTheGoalXUntilAnotherAction) {
  Mono mono;
  // Twenty characters fit in a row, so each line is one row and Up and Down move a line at a time.
  TextInputState s = area_of("abcdefgh\nab\nabcdefgh\nabcdefgh", 20);
  text_editor_core::NullClipboard none;
  const auto key = [&](NamedKey k) {
    return s.handle_area(E{E::Key{{.key = Key::named(k)}}}, none);
  };
  s.editor.set_caret_at(0, 6);
  const std::vector<text_editor_core::Pos> after_downs = {{1, 2}, {2, 6}, {3, 6}};
  for (const auto& expected : after_downs) {
    EXPECT_TRUE(key(NamedKey::ArrowDown));
    EXPECT_EQ(area_caret(s), expected);
    EXPECT_EQ(s.goal_x, 60.f) << "the goal x of column 6 on the first row";
  }
  EXPECT_TRUE(key(NamedKey::ArrowLeft));
  EXPECT_FALSE(s.goal_x) << "another key resets the goal";
  EXPECT_TRUE(key(NamedKey::ArrowUp));
  EXPECT_EQ(area_caret(s), (text_editor_core::Pos{2, 5}));

  EXPECT_TRUE(key(NamedKey::ArrowDown));
  EXPECT_TRUE(key(NamedKey::ArrowDown));
  EXPECT_EQ(area_caret(s), (text_editor_core::Pos{3, 8})) << "down from the last row: its end";
  EXPECT_FALSE(s.goal_x);
  s.editor.set_caret_at(0, 3);
  EXPECT_TRUE(key(NamedKey::ArrowUp));
  EXPECT_EQ(area_caret(s), (text_editor_core::Pos{0, 0})) << "up from the first row: the start";
  EXPECT_FALSE(s.goal_x);
}

TEST(TextArea, PointerPositionsInTwoDimensions) {
  Mono mono;
  TextInputState s = area_of("abcd efgh\nxyz", 6);  // rows: 0..5, 5..9, then "xyz"
  text_editor_core::NullClipboard none;
  // Less the pads, the point is at x 21 and y 22. 22 / 19 falls in row 1, and 21 px is nearest to
  // two characters, so the column is 5 + 2 = 7.
  EXPECT_EQ(s.line_col_at(8.f + 21.f, 5.f + 19.f + 3.f),
            (std::pair<std::uint64_t, std::uint64_t>(0, 7)));
  EXPECT_EQ(s.line_col_at(500.f, 500.f), (std::pair<std::uint64_t, std::uint64_t>(1, 3)))
      << "below the last row: the last row";
  // Positions above and left of the text are held to the first row and column.
  EXPECT_EQ(s.line_col_at(0.f, -40.f), (std::pair<std::uint64_t, std::uint64_t>(0, 0)));
  // A drag from row 0 to row 2.
  EXPECT_TRUE(s.handle_area(E{E::Drag{.x0 = 8.f + 11.f, .y0 = 10.f, .dx = 0.f, .dy = 19.f}}, none));
  // The second event's x0 and y0 are ignored: y goes from 10 to 29 and then 48, which is row 2. x
  // stays at 19, or 11 px into the text, nearest to column 1.
  EXPECT_TRUE(s.handle_area(E{E::Drag{.x0 = 0.f, .y0 = 0.f, .dx = 0.f, .dy = 19.f}}, none));
  EXPECT_EQ(s.editor.cursor.anchor, (text_editor_core::Pos{0, 1}));
  EXPECT_EQ(area_caret(s), (text_editor_core::Pos{1, 1}));
  // The end of a drag clears the flag but still returns false, as in handle_at.
  EXPECT_FALSE(s.handle_area(E{E::DragEnd{}}, none));
  EXPECT_FALSE(s.dragging);
}

TEST(TextArea, CaretsGoThroughCharacterOffsetsPastOtherLineBreaks) {
  Mono mono;
  // «a», U+2028, «b»: one line at line feeds, two lines in the buffer.
  TextInputState s = area_of("a\u2028b", 20);
  // Both counts are checked first, because the rest of the test means nothing unless buffer and
  // layout split this text differently.
  ASSERT_EQ(s.editor.buffer.len_lines(), 2u);
  ASSERT_EQ(s.renglones_visuales(), 1u);
  text_editor_core::NullClipboard none;
  // The click falls at the end of the only visual row, three characters in. Counted through the
  // buffer, that is one character into its second line.
  EXPECT_TRUE(s.handle_area(E{E::Click{.x = 200.f, .y = 10.f}}, none));
  EXPECT_EQ(area_caret(s), (text_editor_core::Pos{1, 1})) << "after «b»";
  EXPECT_EQ(s.vrow_del_caret(), 0u);
  // Home goes to the start of the visual row, which here lies on an earlier buffer line.
  EXPECT_TRUE(s.handle_area(E{E::Key{{.key = Key::named(NamedKey::Home)}}}, none));
  EXPECT_EQ(area_caret(s), (text_editor_core::Pos{0, 0}));
}

TEST(CaretStyle, BlinkPhases) {
  const rico::CaretEstilo style{.blink_delay_ms = 500, .blink_half_ms = 400, .blink = true};
  // The entries sit on both sides of each change, so a phase that starts 1 ms early or late fails.
  const std::vector<std::pair<std::uint64_t, bool>> table = {
      {0, true},    {899, true},  {900, false}, {1299, false},
      {1300, true}, {1699, true}, {1700, false}};
  for (const auto& [e, visible] : table)
    EXPECT_EQ(style.visible_en(10'000 + e, 10'000), visible) << e;
  EXPECT_TRUE(style.visible_en(5, 10)) << "activity after now counts as 0";
  EXPECT_TRUE(rico::CaretEstilo{}.visible_en(5'000, 0)) << "no blinking";
  // With a half period of 1 ms, 1 ms of idle time is phase 1, which is hidden. Dividing by the 0
  // itself would be undefined.
  const rico::CaretEstilo zero_half{.blink_half_ms = 0, .blink = true};
  EXPECT_FALSE(zero_half.visible_en(1, 0)) << "a half period of 0 counts as 1";
}

TEST(CaretStyle, TheChaseEasesAtMostHalfWayAndJumpsBetweenRows) {
  const rico::CaretEstilo style{
      .chase_tau_far = 8.f, .chase_far_px = 100.f, .chase_tau_near = 2.f, .chase = true};
  // The 100 px gap in x alone would start a chase; the 0.6 px in y is what makes it jump.
  const auto row_change = rico::perseguir(100.0, 20.6, 0.0, 20.0, false, 16.f, style, false);
  EXPECT_EQ(row_change.x, 100.0);
  EXPECT_EQ(row_change.y, 20.6);
  EXPECT_FALSE(row_change.moving) << "|dy| 0.6: a jump";
  // At 100 px tau is 8, so 16 ms would cover 1 - exp(-2), about 86 %, and the limit of one half
  // applies.
  const auto step = rico::perseguir(100.0, 0.0, 0.0, 0.0, false, 16.f, style, false);
  EXPECT_TRUE(step.moving);
  EXPECT_DOUBLE_EQ(step.x, 50.0) << "at most half the distance";
  // One millisecond covers about 11.8 %, under the limit, so this checks the exponential itself.
  const auto slow = rico::perseguir(100.0, 0.0, 0.0, 0.0, false, 1.f, style, false);
  EXPECT_NEAR(slow.x, 100.0 * (1.0 - std::exp(-1.0 / 8.0)), 1e-9);
  EXPECT_FALSE(rico::perseguir(100.0, 0.0, 0.0, 0.0, false, 1.f, style, true).moving) << "snap";
  // A gap under half a pixel isn't chased: the caret goes straight to the target.
  EXPECT_FALSE(rico::perseguir(0.3, 0.0, 0.0, 0.0, false, 1.f, style, false).moving);
  // tau is about 2.05 here, so the step covers some 39 % and leaves about 0.55 px, still over the
  // 0.5 at which the chase ends.
  EXPECT_TRUE(rico::perseguir(0.9, 0.0, 0.0, 0.0, true, 1.f, style, false).moving) << "forced";
}

// A file that can't be opened gives an empty list, so a missing log fails the comparison instead
// of throwing.
std::vector<std::string> lines_of(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);)
    out.push_back(line);
  return out;
}

TEST(CaretStyle, UnstableWidthsAreLoggedPrivatelyInTheRuntimeDirectory) {
  korin_test::TempDir dir("text-input");
  std::atomic<std::uint64_t> veces{0};
  const rico::RegistroInestable log{dir.path(), &veces};
  const auto file = dir / "vistral-input-jitter.log";
  // Neither of these two reports is counted, which is why the first line written below is number
  // 0.
  rico::avisar_ancho_inestable(0.5f, 300.f, log);
  rico::avisar_ancho_inestable(120.f, 120.4f, log);
  EXPECT_FALSE(std::filesystem::exists(file)) << "never painted, or less than 1 px";
  rico::avisar_ancho_inestable(120.f, 121.f, log);
  EXPECT_EQ(lines_of(file), std::vector<std::string>{"#0 ancho 120.0 -> 121.0"});
  // The whole permission set is compared, so any access for the group or others fails.
  EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // With the earlier report this makes 251. Numbers 1 to 199 are written and the remaining 51 are
  // only counted.
  for (int i = 0; i < 250; ++i)
    rico::avisar_ancho_inestable(50.f, 60.f, log);
  const auto lines = lines_of(file);
  ASSERT_EQ(lines.size(), 200u) << "200 lines and no more";
  EXPECT_EQ(lines.back(), "#199 ancho 50.0 -> 60.0");
  EXPECT_EQ(veces.load(), 251u) << "every report is counted";
}

TEST(CaretStyle, TheLogNeverFollowsALinkAndNeedsARuntimeDirectory) {
  korin_test::TempDir dir("text-input");
  const auto target = dir / "otro-archivo";
  // The content must come through unchanged, which shows that nothing was appended through the
  // link.
  std::ofstream(target) << "del usuario\n";
  std::filesystem::create_symlink(target, dir / "vistral-input-jitter.log");
  std::atomic<std::uint64_t> veces{0};
  rico::avisar_ancho_inestable(120.f, 121.f, {dir.path(), &veces});
  EXPECT_EQ(lines_of(target), std::vector<std::string>{"del usuario"});

  // The runtime directory comes from XDG_RUNTIME_DIR only, never the shared temporary folder.
  EXPECT_FALSE(
      rico::registro_de(plat::sys::Env::of({{"TMPDIR", dir.path().string()}})).runtime_dir);
  EXPECT_EQ(
      rico::registro_de(plat::sys::Env::of({{"XDG_RUNTIME_DIR", dir.path().string()}})).runtime_dir,
      dir.path());
  // The link report above was the first to be counted, so this one brings the counter to 2.
  rico::avisar_ancho_inestable(120.f, 121.f, {std::nullopt, &veces});
  EXPECT_EQ(veces.load(), 2u) << "counted, with nowhere to write";
}

}  // namespace
}  // namespace text_input::test
