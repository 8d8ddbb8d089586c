// A carriage return + line feed pair is one unit for carets and edits; a lone carriage return
// and the other breaks keep the caret sharing its offset with the next line's start.
#include <gtest/gtest.h>

#include "rows.hpp"
#include "text_editor_core/ops.hpp"

namespace text_editor_core {
namespace {

using rows::caret;
using rows::move;

using rows::edit;
using rows::typed;

// In "a␍⏎b" the caret may stand at offset 1 (0:1) or offset 3 (1:0), but not at 2, inside the
// pair. The last two rows create a pair by editing: typing "␍" at offset 1 of "a⏎b" would leave
// the caret at 2, so it moves on to 1:0. The delta still records just the "␍", and its undo must
// bring back the caret at 0:1. Word deletes beside a pair give no delta, although plain backspace
// and delete remove it whole.
TEST(CarriageReturnLineFeed, ThePairIsOneUnit) {
  rows::run({
      {"end stops before the pair", "a␍⏎b", caret(0, 0),
       move([](Cursor& c, const Buffer& b) { c.move_end(b, false); }), "a␍⏎b", "0:1 g1"},
      {"typing at the end goes before the pair", "a␍⏎b", caret(0, 1), typed("X"), "aX␍⏎b", "0:2 g2",
       "@1 -«» +«X»"},
      {"backspace after the pair removes both", "a␍⏎b", caret(1, 0), edit(ops::delete_backward),
       "ab", "0:1 g1", "@1 -«␍⏎» +«»"},
      {"delete before the pair removes both", "a␍⏎b", caret(0, 1), edit(ops::delete_forward), "ab",
       "0:1 g1", "@1 -«␍⏎» +«»"},
      {"right passes the whole pair", "a␍⏎b", caret(0, 1),
       move([](Cursor& c, const Buffer& b) { c.move_right(b, false); }), "a␍⏎b", "1:0 g0"},
      {"left lands before the pair", "a␍⏎b", caret(1, 0),
       move([](Cursor& c, const Buffer& b) { c.move_left(b, false); }), "a␍⏎b", "0:1 g1"},
      {"line up moves each line with its own break", "a␍⏎b", caret(1, 0), edit(ops::move_line_up),
       "b␍⏎a", "0:0 g0", "@0 -«a␍⏎b» +«b␍⏎a»"},
      {"line down moves each line with its own break", "a␍⏎b", caret(0, 0),
       edit(ops::move_line_down), "b␍⏎a", "1:0 g0", "@0 -«a␍⏎b» +«b␍⏎a»"},
      {"word right stops before the pair", "ab␣␍⏎c", caret(0, 0),
       move([](Cursor& c, const Buffer& b) { c.move_word_right(b, false); }), "ab␣␍⏎c", "0:3 g3"},
      {"word delete before the pair does nothing", "ab␣␍⏎c", caret(0, 3),
       edit(ops::delete_word_forward), "ab␣␍⏎c", "0:3 g3"},
      {"word backspace after the pair does nothing", "a␍⏎b", caret(1, 0),
       edit(ops::delete_word_backward), "a␍⏎b", "1:0 g0"},
      {"a space run stops before the pair", "ab␣␍⏎c", caret(0, 0),
       move([](Cursor& c, const Buffer& b) { c = Cursor::select_word(b, 0, 3); }), "ab␣␍⏎c",
       "0:2→0:3 g3"},
      {"home on blank line stops before the pair", "␣␣␍⏎x", caret(0, 0),
       move([](Cursor& c, const Buffer& b) { c.move_home(b, false); }), "␣␣␍⏎x", "0:2 g2"},
      {"duplicating a line copies its pair", "a␍⏎b", caret(0, 1), edit(ops::duplicate_line),
       "a␍⏎a␍⏎b", "1:1 g1", "@3 -«» +«a␍⏎»"},
      {"a carriage return typed before a line feed leaves the caret past the pair", "a⏎b",
       caret(0, 1), typed("␍"), "a␍⏎b", "1:0 g0", "@1 -«» +«␍»"},
      {"a removal that joins the two leaves the caret past the pair", "a␍X⏎b", caret(1, 1),
       edit(ops::delete_backward), "a␍⏎b", "1:0 g0", "@2 -«X» +«»"},
  });
}

TEST(CarriageReturnLineFeed, OtherBreaksKeepTheCaretAtTheNextLinesOffset) {
  rows::run({
      {"end counts a lone carriage return", "a␍b", caret(0, 0),
       move([](Cursor& c, const Buffer& b) { c.move_end(b, false); }), "a␍b", "0:2 g2"},
      {"typed there it lands on the next line", "a␍b", caret(0, 2), typed("X"), "a␍Xb", "1:1 g1",
       "@2 -«» +«X»"},
      {"delete there takes the next line's first character", "a\u2028bc", caret(0, 2),
       edit(ops::delete_forward), "a\u2028c", "0:2 g2", "@2 -«b» +«»"},
      {"line down keeps a lone carriage return with its line", "a␍b", caret(0, 0),
       edit(ops::move_line_down), "b␍a", "1:0 g0", "@0 -«a␍b» +«b␍a»"},
      {"duplicating an empty last line after one must not join it", "a␍", caret(1, 0),
       edit(ops::duplicate_line), "a␍␍", "2:0 g0", "@2 -«» +«␍»"},
      {"delete that joins a lone one to a line feed moves the caret past the pair", "␍\f⏎x",
       caret(0, 1), edit(ops::delete_forward), "␍⏎x", "1:0 g0", "@1 -«\f» +«»"},
  });
}

}  // namespace
}  // namespace text_editor_core
