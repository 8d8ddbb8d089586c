/*
 * Checks text search and replacement over a Buffer with tables of small texts and their expected
 * results. Matches come as character offsets from all_matches and as line and column pairs from
 * find_next and find_prev; the show overloads turn both into strings, so a failure prints
 * readably. The replace tests change a buffer and a cursor together, then compare the text, the
 * cursor and the returned EditDelta, which must be enough to undo the change.
 */
#include "text_editor_core/find.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

#include "rows.hpp"

namespace text_editor_core::find_test {
namespace {

using korin_test::t;
using rows::caret;

// "1..3 4..6", or "" for none.
std::string show(const std::vector<find::Match>& all) {
  std::string out;
  for (const find::Match& m : all)
    out += fmt::format("{}{}..{}", out.empty() ? "" : " ", m.start, m.end);
  return out;
}

// Serves the results of find_next and find_prev, whose ends are line and column positions rather
// than offsets.
std::string show(const std::optional<std::pair<Pos, Pos>>& m) {
  return m ? rows::show(m->first) + ".." + rows::show(m->second) : "none";
}

// Offsets are half-open and count characters, both halves of a ␍⏎ pair included, but a match
// touching one half widens to the whole pair. Without case, İ lowers to two characters, i and
// U+0307, so in "İab" the needle stands at 2..4 of the lowered text and must still be reported as
// 1..3.
TEST(AllMatches, BothWaysAndDecidedMappings) {
  struct Case {
    const char* name;
    std::string text;  // marked
    std::string needle;
    bool case_sensitive;
    std::string want;
  };
  // ΣΑΣ lowers to σας, since a capital sigma ending a word becomes ς, while Σ alone lowers to σ;
  // that is why the two sigma needles find different ends of the word. In the last row \x87 is the
  // second byte of U+0307 in UTF-8, where no match may begin.
  const Case cases[] = {
      {"exact case", "xABxab", "ab", true, "4..6"},
      {"without case", "xABxab", "ab", false, "1..3 4..6"},
      {"needle in capitals without case", "xABxab", "AB", false, "1..3 4..6"},
      {"never overlapping", "aaaa", "aa", true, "0..2 2..4"},
      {"empty needle", "abc", "", false, ""},
      {"no match", "abc", "d", true, ""},
      {"multi-byte characters count once", "ñañaña", "ña", true, "0..2 2..4 4..6"},
      // A longer lower case before the match must not shift it.
      {"after a lengthened character", "İab", "AB", false, "1..3"},
      {"a lengthened character matches whole", "xİy", "i", false, "1..2"},
      {"the lengthened form itself", "xİy", "i\u0307", false, "1..2"},
      {"final sigma lowers otherwise", "ΣΑΣ", "Σ", false, "0..1"},
      {"the final form finds only the last", "ΣΑΣ", "ς", false, "2..3"},
      {"line feed of a pair takes the pair", "a␍⏎b", "⏎", true, "1..3"},
      {"carriage return of a pair takes the pair", "a␍⏎b", "a␍", true, "0..3"},
      {"lone breaks stay alone", "a␍b⏎c", "⏎", true, "3..4"},
      {"across lines", "ab⏎cd⏎ab", "b⏎c", true, "1..4"},
      {"ill-formed needle cannot match inside a character", "i\u0307", "\x87", true, ""},
  };
  for (const Case& c : cases) {
    // Text and needle both go through t, which turns visible marks such as ⏎ into the characters
    // they stand for.
    const Buffer b = Buffer::from_str(t(c.text));
    EXPECT_EQ(show(find::all_matches(b, {.needle = t(c.needle), .case_sensitive = c.case_sensitive})),
              c.want)
        << c.name;
  }
}

// find_next takes the first match starting at or after the caret, find_prev the last one ending
// strictly before it. From column 5, where 3..5 ends, prev goes back to 0..2; from column 6 it
// takes 3..5. With no candidate on its side the search goes round to the other end: column 99 is
// clamped to 8, so next wraps to 0..2.
TEST(FindNextPrev, PickFromTheCaretAndWrapAround) {
  const Buffer b = Buffer::from_str(t("ab␣ab␣ab"));  // matches 0, 3, 6
  const SearchQuery q{.needle = "ab"};
  struct Case {
    const char* name;
    bool next;
    std::uint64_t col;
    std::string want;
  };
  const Case cases[] = {
      {"next from inside a match", true, 4, "0:6..0:8"},
      {"next from between matches", true, 5, "0:6..0:8"},
      {"next past the last wraps", true, 7, "0:0..0:2"},
      {"next at a match's start finds it again", true, 3, "0:3..0:5"},
      {"next at a match's end finds the next", true, 2, "0:3..0:5"},
      {"prev needs a match ending before the caret", false, 5, "0:0..0:2"},
      {"prev from a match's start", false, 6, "0:3..0:5"},
      {"prev before the first wraps", false, 1, "0:6..0:8"},
      {"a caret past the line is clamped", true, 99, "0:0..0:2"},
  };
  for (const Case& c : cases) {
    const Cursor at = caret(0, c.col);
    EXPECT_EQ(show(c.next ? find::find_next(b, q, at) : find::find_prev(b, q, at)), c.want)
        << c.name;
  }
  // Wrapping must also end when the buffer holds no match at all.
  EXPECT_EQ(show(find::find_next(b, {.needle = "zz"}, caret(0, 0))), "none");
  EXPECT_EQ(show(find::find_prev(b, {.needle = "zz"}, caret(0, 0))), "none");
}

// replace_all as a row; the count it returns is checked against the row's.
rows::Act replace_all(std::string needle, std::string with, std::uint64_t want_count) {
  // Captures by value, because the action runs after this function's parameters are gone. Without
  // a match there is no pair to read, so it returns before the count is compared.
  return [=](Buffer& b, Cursor& c) -> std::optional<EditDelta> {
    auto r = find::replace_all(b, {.needle = t(needle)}, c, t(with));
    if (!r) return std::nullopt;
    EXPECT_EQ(r->second, want_count) << needle;
    return r->first;
  };
}

// replace_next selects the match first, so its delta's cursor before is the match selected:
// undo brings the replaced text back selected.
TEST(Replace, NextSelectsTheMatchThenTypesOverIt) {
  struct Case {
    const char* name;
    std::string text;
    Cursor start;
    SearchQuery query;
    std::string with;
    std::string want_text;
    std::string want_cursor;
    std::string want_delta;
  };
  const Case cases[] = {
      {"from the caret", "ab␣ab", caret(0, 0), {.needle = "ab"}, "x", "x␣ab", "0:1 g1",
       "@0 -«ab» +«x»"},
      {"from the caret past the first", "ab␣ab", caret(0, 1), {.needle = "ab"}, "x", "ab␣x",
       "0:4 g4", "@3 -«ab» +«x»"},
      {"the selection does not matter", "ab␣ab", rows::selection({0, 0}, {0, 4}),
       {.needle = "ab"}, "x", "x␣ab", "0:1 g1", "@0 -«ab» +«x»"},
      {"no match leaves the cursor", "ab", caret(0, 1), {.needle = "zz"}, "x", "ab", "0:1 g1",
       "none"},
      {"without case", "xİy", caret(0, 0), {.needle = "i", .case_sensitive = false}, "j", "xjy",
       "0:2 g2", "@1 -«İ» +«j»"},
      {"a line feed of a pair replaces the pair", "a␍⏎b", caret(0, 0), {.needle = "\n"}, "X",
       "aXb", "0:2 g2", "@1 -«␍⏎» +«X»"},
  };
  for (const Case& c : cases) {
    Buffer b = Buffer::from_str(t(c.text));
    Cursor cursor = c.start;
    const auto d = find::replace_next(b, c.query, cursor, c.with);
    EXPECT_EQ(korin_test::marked(b.text()), c.want_text) << c.name;
    EXPECT_EQ(rows::show(cursor), c.want_cursor) << c.name;
    EXPECT_EQ(rows::show(d), c.want_delta) << c.name;
    // A row without a match has no delta, hence nothing to undo.
    if (!d) continue;
    d->undo(b, cursor);
    EXPECT_EQ(korin_test::marked(b.text()), c.text) << c.name;
    EXPECT_EQ(rows::show(cursor), rows::show(d->cursor_before)) << c.name;
    EXPECT_TRUE(cursor.has_selection()) << c.name;
  }
}

// The one delta runs from the first match's start to the last one's end and carries the untouched
// text between them, so a single undo takes back every replacement. In the first row it leaves out
// "␣c", and the caret lands after the last replacement, at 3 + 1 + 3 = 7.
TEST(Replace, AllAsOneEdit) {
  rows::run({
      {"all in one edit", "ab␣ab␣c", caret(0, 0), replace_all("ab", "xyz", 2), "xyz␣xyz␣c",
       "0:7 g7", "@0 -«ab␣ab» +«xyz␣xyz»"},
      {"all across lines, the caret after the last", "a⏎ba⏎c", caret(2, 1),
       replace_all("a", "", 2), "⏎b⏎c", "1:1 g1", "@0 -«a⏎ba» +«⏎b»"},
      {"all of a pair's line feed", "a␍⏎b␍⏎c", caret(0, 0), replace_all("⏎", "␣", 2), "a␣b␣c",
       "0:4 g4", "@1 -«␍⏎b␍⏎» +«␣b␣»"},
      {"all without a match", "ab", caret(0, 1), replace_all("zz", "x", 0), "ab", "0:1 g1"},
  });
}

}  // namespace
}  // namespace text_editor_core::find_test
