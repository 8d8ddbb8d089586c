// The road from the editor state to the highlighter: colours cached by revision and language, the
// state's own syntax tree told the state's own edits, and a result with one entry per line of the
// buffer. Whatever the editing (typing, undo and redo, several cursors), the editors on the thread
// and the language switches, every colouring equals a fresh parse of the same text.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "editor_rows.hpp"
#include "plat/unicode/text.hpp"
#include "typist.hpp"

namespace text_editor {
namespace {

using namespace rows;
using text_editor_core::highlight::Highlighter;
using text_editor_core::highlight::HighlightKind;
using text_editor_core::highlight::Language;
using text_editor_core::highlight::LineSpans;
using text_editor_core::highlight::Span;
using K = HighlightKind;

constexpr std::string_view kRustSource =
    "/// Sums.\n"
    "pub fn add<'a>(xs: &'a [u8], k: u8) -> u32 {\n"
    "    let mut total = 0u32; // running\n"
    "    for x in xs.iter() {\n"
    "        total += (*x as u32) * k as u32;\n"
    "    }\n"
    "    /* done\n       here */\n"
    "    println!(\"{} é\", total);\n"
    "    total\n"
    "}\n";

constexpr std::string_view kPythonSource =
    "import os\n"
    "\f\n"
    "@cache\n"
    "class Caja(Base):\n"
    "    '''Una caja.\n\n    Con texto.'''\n"
    "    def abre(self, n=1, *args):\n"
    "        if n > 2 and not args:  # é\n"
    "            return f'{n!r} cosas'\n"
    "        return [x for x in args]\n";

// What a fresh parse of the state's text gives, regrouped by buffer line as the editor shows it.
LineSpans fresh(const EditorState& s, Language language) {
  const std::string text = s.text();
  return spans_by_buffer_line(text, Highlighter{language}.highlight(text));
}

EditorState editor_with(std::string_view text) {
  EditorState s;
  s.set_text(text);
  s.undo = UndoStack::with_capacity(1u << 16);  // room for every step
  return s;
}

// The spans of one buffer line written out: «characters»Kind, separated by spaces.
std::string render_line(const EditorState& s, const LineSpans& lines, std::uint64_t row) {
  static constexpr std::string_view kNames[] = {"Keyword",  "Type",    "Function", "String",
                                                "Constant", "Comment", "Operator", "Punctuation",
                                                "Variable", "Plain"};
  const std::u32string chars = plat::unicode::to_utf32(s.linea_o_nada(row).value_or(""));
  std::string out;
  for (const Span& span : lines.at(row)) {
    if (!out.empty()) out += ' ';
    out += "«";
    for (auto i = span.start; i < span.end && i < chars.size(); ++i)
      plat::unicode::append_utf8(out, chars[i]);
    out += "»";
    out += kNames[static_cast<std::size_t>(span.kind)];
  }
  return out;
}

TEST(HighlightedSpans, PlainTextGivesNoLinesAndLeavesEverythingAlone) {
  EditorState s = editor_with("fn main() {}");
  s.apply_key(chr("x"));
  EXPECT_EQ(s.highlighted_spans(Language::Text), LineSpans{});
  EXPECT_FALSE(s.highlight_cache.has_value());
  EXPECT_EQ(s.pending_edits.size(), 1u) << "the edits wait for a language that uses them";
}

// A second call at the same revision and language returns what the first one kept, without
// colouring again; a new revision or another language colours anew.
TEST(HighlightedSpans, OneColouringPerRevisionAndLanguage) {
  EditorState s = editor_with("fn main() {}\n");
  s.apply_key(chr("x"));
  const LineSpans first = s.highlighted_spans(Language::Rust);
  EXPECT_EQ(first, fresh(s, Language::Rust));
  ASSERT_TRUE(s.highlight_cache.has_value());
  EXPECT_EQ(s.highlight_cache->revision, s.revision);
  EXPECT_EQ(s.highlight_cache->language, Language::Rust);
  EXPECT_EQ(s.highlight_cache->tree.language(), Language::Rust);
  EXPECT_TRUE(s.pending_edits.empty());

  // Marked cached spans come back as they are: nothing was parsed or coloured.
  const auto* const tree = s.highlight_cache->tree.get();
  s.highlight_cache->spans[0][0].kind = K::Comment;
  const LineSpans second = s.highlighted_spans(Language::Rust);
  EXPECT_EQ(second[0][0].kind, K::Comment);
  EXPECT_EQ(s.highlight_cache->tree.get(), tree);

  EXPECT_EQ(s.highlighted_spans(Language::Python), fresh(s, Language::Python));
  EXPECT_EQ(s.highlight_cache->language, Language::Python);
  EXPECT_EQ(s.highlighted_spans(Language::Rust), first) << "back to Rust, coloured anew";
  s.apply_key(named(NamedKey::Backspace));
  EXPECT_EQ(s.highlighted_spans(Language::Rust), fresh(s, Language::Rust));
  EXPECT_EQ(s.highlight_cache->revision, s.revision);
  // A language without a tree colours through the same cache.
  EXPECT_EQ(s.highlighted_spans(Language::Js), fresh(s, Language::Js));
  EXPECT_EQ(s.highlight_cache->language, Language::Js);
}

// Typing keeps the editor's tree for the next colouring to parse against; undo, redo and a new
// text drop it, so the next colouring parses from scratch.
TEST(HighlightedSpans, WhatKeepsAndWhatDropsTheTree) {
  struct Case {
    const char* name;
    void (*act)(EditorState&);
    bool keeps_tree;
  };
  const Case cases[] = {
      {"a typed letter", [](EditorState& s) { s.apply_key(chr("y")); }, true},
      {"a commit at two cursors",
       [](EditorState& s) {
         s.add_cursor_at(0, 3);
         s.apply_ime_event({ImeEvent::Commit{.text = "é"}});
       },
       true},
      {"undo", [](EditorState& s) { s.apply_key(chr("z", kCtrl)); }, false},
      {"redo",
       [](EditorState& s) {
         s.apply_key(chr("z", kCtrl));
         s.highlighted_spans(Language::Rust);
         s.apply_key(chr("z", plus(kCtrl, kShift)));
       },
       false},
      {"set_text", [](EditorState& s) { s.set_text("fn other() {}"); }, false},
  };
  for (const Case& c : cases) {
    EditorState s = editor_with("fn main() {}");
    s.apply_key(chr("x"));
    s.highlighted_spans(Language::Rust);
    c.act(s);
    ASSERT_TRUE(s.highlight_cache.has_value());
    EXPECT_EQ(!s.highlight_cache->tree.empty(), c.keeps_tree) << c.name;
    EXPECT_EQ(s.highlighted_spans(Language::Rust), fresh(s, Language::Rust)) << c.name;
  }
}

// One editor among others on the thread, driven by a random hand, now and then coloured in
// another language; counts the colourings that found the tree of the one before with edits to
// tell it (a text with a syntax error is parsed from scratch all the same).
struct Session {
  EditorState state;
  typist::Typist hand;
  Language language;

  Session(std::string_view source, std::uint64_t seed, Language l)
      : state(editor_with(source)),
        hand(seed, l == Language::Rust ? std::span<const std::string_view>(typist::kRustPieces)
                                       : std::span<const std::string_view>(typist::kPythonPieces)),
        language(l) {}

  // Colours as `as` and compares with a fresh parse, then with a second call at the same revision;
  // false (with a failure) on a mismatch.
  bool colour_matches(Language as, std::size_t& against_kept_tree) {
    const HighlightCache* cache = state.highlight_cache ? &*state.highlight_cache : nullptr;
    if (cache && cache->tree.language() == as && !state.pending_edits.empty()) ++against_kept_tree;
    const LineSpans got = state.highlighted_spans(as);
    const LineSpans want = fresh(state, as);
    EXPECT_EQ(got.size(), state.line_count());
    if (got == want) {
      const bool same = state.highlighted_spans(as) == got;
      EXPECT_TRUE(same) << "a second call at the same revision gives other colours";
      return same;
    }
    for (std::uint64_t row = 0; row < want.size(); ++row) {
      if (row >= got.size() || got[row] != want[row]) {
        ADD_FAILURE() << as.rotulo() << ": the editor's colours differ from a fresh parse at line "
                      << row << " of\n"
                      << testing::PrintToString(state.text()) << "\n  editor: "
                      << (row < got.size() ? render_line(state, got, row) : "(none)")
                      << "\n  fresh:  " << render_line(state, want, row);
        break;
      }
    }
    return false;
  }
};

TEST(HighlightedSpans, RandomEditingAcrossEditorsAndLanguagesEqualsFreshParse) {
  std::size_t against_kept_tree = 0;
  for (std::uint64_t seed = 1; seed <= 6; ++seed) {
    const Language language = seed % 2 == 1 ? Language::Rust : Language::Python;
    const Language other = language == Language::Rust ? Language::Python : Language::Rust;
    const std::string_view source = language == Language::Rust ? kRustSource : kPythonSource;
    // Two editors of one language on one thread, and one copied from the first halfway.
    std::vector<Session> sessions;
    sessions.emplace_back(source, seed, language);
    sessions.emplace_back(source.substr(0, source.size() / 2), seed + 100, language);
    for (unsigned step = 0; step < 100; ++step) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << ", step " << step);
      if (step == 50) sessions.push_back(sessions[0]);  // copies the text and the tree
      for (std::size_t i = 0; i < sessions.size(); ++i) {
        Session& session = sessions[i];
        if (session.state.text().size() > 1500) session.state.set_text(source);
        for (unsigned n = 0; n <= (step + i) % 3; ++n)  // sometimes several events per colouring
          session.hand.step(session.state);
        // Now and then Rust → Python → Rust (or the other way) on the first editor.
        const Language as = i == 0 && step % 16 == 8 ? other : session.language;
        ASSERT_TRUE(session.colour_matches(as, against_kept_tree)) << "editor " << i;
      }
    }
  }
  EXPECT_GT(against_kept_tree, 400u)
      << "the editors' trees were seldom kept for the next colouring";
}

// A Python text with form feeds and U+2028: each colour on the buffer line it stands on.
TEST(HighlightedSpans, OneEntryPerBufferLine) {
  EditorState s = editor_with("\fimport os\f\ndef f():\n    return 'a\u2028b' # c\n");
  const LineSpans lines = s.highlighted_spans(Language::Python);
  ASSERT_EQ(lines.size(), s.line_count());
  const std::vector<std::string> want = {
      "«\f»Plain",
      "«import»Keyword « »Plain «os»Variable «\f»Plain",
      "«»Plain",
      "«def»Keyword « »Plain «f»Function «(»Punctuation «)»Punctuation «:»Punctuation",
      "«    »Plain «return»Keyword « »Plain «'»String «a\u2028»String",
      "«b»String «'»String « »Plain «# c»Comment",
      "«»Plain",
  };
  ASSERT_EQ(lines.size(), want.size());
  for (std::size_t row = 0; row < want.size(); ++row)
    EXPECT_EQ(render_line(s, lines, row), want[row]) << "line " << row;
}

}  // namespace
}  // namespace text_editor
