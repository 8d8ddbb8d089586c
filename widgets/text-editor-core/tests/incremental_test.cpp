// The syntax tree an editor keeps between colourings: parsing against it after its edits gives
// what a fresh parse gives, whatever the editing, the language switches and the other trees on the
// thread; a copy is a tree of its own.
#include <gtest/gtest.h>
#include <tree_sitter/api.h>

#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "random_edits.hpp"
#include "span_text.hpp"
#include "support/text_edits.hpp"
#include "text_editor_core/highlight.hpp"

namespace {

using namespace text_editor_core::highlight;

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
    "\n"
    "@cache\n"
    "class Caja(Base):\n"
    "    '''Una caja.\n\n    Con texto.'''\n"
    "    def abre(self, n=1, *args):\n"
    "        if n > 2 and not args:  # é\n"
    "            return f'{n!r} cosas'\n"
    "        return [x for x in args]\n";

LineSpans fresh(Language language, std::string_view text) {
  return Highlighter{language}.highlight(text);
}

std::span<const std::string_view> pieces_for(Language language) {
  if (language == Language::Rust) return random_edits::kRustPieces;
  return random_edits::kPythonPieces;
}

// One editor: its text, its tree, the edits not yet told to the tree, and its random hand.
struct Editor {
  Language language;
  std::string text;
  random_edits::Editor hand;
  SyntaxTree tree;
  std::vector<InputEdit> pending;

  // Odd seeds type only inside words, so their text stays valid code and its tree is reused for
  // long stretches; even seeds type anything and soon hold syntax errors.
  Editor(Language l, std::string_view source, std::uint32_t seed)
      : language(l),
        text(source),
        hand(seed, pieces_for(l),
             seed % 2 == 1 ? random_edits::Editor::Typing::InsideWords
                           : random_edits::Editor::Typing::Anything) {}

  void edit(unsigned count) {
    for (unsigned i = 0; i < count; ++i)
      pending.push_back(hand.next(text));
  }
  // What the editor shows: its pending edits told to its tree, then a colouring against it.
  LineSpans colour(Language as) {
    apply_pending_edits(tree, pending);
    pending.clear();
    return Highlighter{as}.highlight(text, tree);
  }
};

// Colours `editor` as `as` and compares with a fresh parse; false (with a failure) on a mismatch.
bool matches_fresh(Editor& editor, Language as, const char* what) {
  const LineSpans got = editor.colour(as);
  const LineSpans want = fresh(as, editor.text);
  if (got == want) return true;
  ADD_FAILURE() << what << " (" << as.rotulo() << "): incremental differs from fresh for\n"
                << testing::PrintToString(editor.text)
                << "\n  incremental: " << span_text::render(editor.text, got)
                << "\n  fresh:       " << span_text::render(editor.text, want);
  return false;
}

TEST(IncrementalParse, RandomEditingEqualsFreshParse) {
  for (const Language language : {Language::Rust, Language::Python}) {
    for (std::uint32_t seed = 1; seed <= 10; ++seed) {
      Editor editor(language, language == Language::Rust ? kRustSource : kPythonSource, seed);
      ASSERT_TRUE(matches_fresh(editor, language, "first colouring"));
      for (unsigned step = 0; step < 50; ++step) {
        editor.edit(1 + step % 3);  // sometimes several edits between two colourings
        ASSERT_TRUE(matches_fresh(editor, language, "after edits")) << "seed " << seed;
      }
    }
  }
}

TEST(IncrementalParse, SwitchingLanguageOnOneTreeParsesAfresh) {
  for (std::uint32_t seed = 1; seed <= 6; ++seed) {
    Editor editor(Language::Rust, kRustSource, seed);
    for (unsigned round = 0; round < 12; ++round) {
      // Rust, Rust again after edits, then Python over the same text, and back.
      const Language as = round % 4 == 2 ? Language::Python : Language::Rust;
      editor.edit(1 + round % 2);
      ASSERT_TRUE(matches_fresh(editor, as, "switching")) << "seed " << seed;
      EXPECT_EQ(editor.tree.language(), as);
    }
  }
}

// Two editors of one language on one thread: each parses against its own tree only.
TEST(IncrementalParse, TwoEditorsOnOneThreadKeepTheirOwnTrees) {
  for (const Language language : {Language::Rust, Language::Python}) {
    Editor a(language, language == Language::Rust ? kRustSource : kPythonSource, 7);
    Editor b(language, language == Language::Rust ? "fn f() {}\n" : "x = 1\n", 8);
    for (unsigned step = 0; step < 40; ++step) {
      a.edit(1);
      b.edit(2);
      ASSERT_TRUE(matches_fresh(a, language, "editor a"));
      ASSERT_TRUE(matches_fresh(b, language, "editor b"));
    }
  }
}

TEST(SyntaxTreeHolder, ACopyIsATreeOfItsOwn) {
  Editor original(Language::Rust, kRustSource, 3);
  ASSERT_TRUE(matches_fresh(original, Language::Rust, "first colouring"));
  const auto root_end = [](const SyntaxTree& t) {
    return ts_node_end_byte(ts_tree_root_node(t.get()));
  };
  const std::uint32_t end_before = root_end(original.tree);

  Editor copy = original;  // the text and the tree, as a copied editor state has them
  ASSERT_NE(copy.tree.get(), original.tree.get());
  EXPECT_EQ(copy.tree.language(), Language::Rust);
  copy.pending.push_back(korin_test::replace_bytes(copy.text, 0, 0, "// more text\n"));
  ASSERT_TRUE(matches_fresh(copy, Language::Rust, "the copy after its edit"));
  EXPECT_EQ(root_end(original.tree), end_before) << "the copy's edit reached the original's tree";
  for (unsigned step = 0; step < 20; ++step) {
    original.edit(1);
    copy.edit(1);
    ASSERT_TRUE(matches_fresh(original, Language::Rust, "the original"));
    ASSERT_TRUE(matches_fresh(copy, Language::Rust, "the copy"));
  }

  SyntaxTree moved = std::move(copy.tree);
  EXPECT_TRUE(copy.tree.empty());
  EXPECT_EQ(moved.language(), Language::Rust);
  SyntaxTree assigned;
  assigned = moved;
  EXPECT_NE(assigned.get(), moved.get());
  assigned = std::move(moved);
  EXPECT_TRUE(moved.empty());
  EXPECT_EQ(assigned.language(), Language::Rust);
}

TEST(SyntaxTreeHolder, EmptyTreesAndOtherLanguages) {
  SyntaxTree tree;
  EXPECT_TRUE(tree.empty());
  EXPECT_EQ(tree.language(), std::nullopt);
  std::string text = "fn f() {}";
  const InputEdit edit = korin_test::replace_bytes(text, 3, 1, "g");
  apply_pending_edits(tree, std::span(&edit, 1));  // nothing to edit
  EXPECT_TRUE(tree.empty());

  Highlighter{Language::Rust}.highlight(text, tree);
  ASSERT_FALSE(tree.empty());
  TSTree* const held = tree.get();
  // A language without a tree leaves the editor's tree as it is.
  EXPECT_EQ(Highlighter{Language::Js}.highlight(text, tree), fresh(Language::Js, text));
  EXPECT_EQ(tree.get(), held);
  EXPECT_EQ(tree.language(), Language::Rust);
  // Nor does a language without a grammar sent to tree-sitter: no tree, plain lines.
  EXPECT_EQ(Highlighter::highlight_treesitter(Language::Js, text, rust_kind, tree),
            plain_lines(text));
  EXPECT_EQ(tree.get(), held);

  invalidate_tree_cache(tree);
  EXPECT_TRUE(tree.empty());
}

// Where a syntax error stands, tree-sitter's error recovery over reused subtrees can end in
// another tree than a fresh parse's: there the text is parsed from scratch.
TEST(IncrementalParse, TextsWithSyntaxErrorsColourAsFreshParses) {
  struct Case {
    const char* name;
    Language language;
    std::string_view text;
    std::vector<std::tuple<std::size_t, std::size_t, std::string_view>> edits;
  };
  const Case cases[] = {
      {"Python, from valid code into an error",
       Language::Python,
       "def _encode(string, codec):\n"
       "    if codec == UNKNOWN8BIT:\n"
       "        return string.encode('ascii', 'surrogateescape')\n"
       "    else:\n",
       {{51, 14, "}"}}},
      {"Rust, from an error to another",
       Language::Rust,
       " impl<T> 'aFoo/*let mut */=> ",
       {{18, 11, ""}}},
      {"Rust, an error changed inside a comment",
       Language::Rust,
       "impl<T> 'a/*é*/(\r\n\n\n",
       {{14, 1, "'a"}}},
  };
  for (const Case& c : cases) {
    Editor editor(c.language, c.text, 1);
    editor.colour(c.language);
    for (const auto& [start, removed, inserted] : c.edits)
      editor.pending.push_back(korin_test::replace_bytes(editor.text, start, removed, inserted));
    EXPECT_TRUE(matches_fresh(editor, c.language, c.name));
  }
}

// Nothing a parse leaves in the thread's parser changes the next parse: a text coloured after
// others colours as on a thread that never parsed anything (the Python grammar's scanner keeps
// one flag across parses, and these texts leave it set).
TEST(IncrementalParse, AFreshParseDoesNotDependOnTheParseBefore) {
  const std::string_view texts[] = {"\fdef f(a=1):\n   1):\n    return f'{a!r}'      ",
                                    "\fdef f(a=1):\n   1):\n return f'{a!r}'     rn f'"};
  for (const std::string_view text : texts) {
    LineSpans on_new_thread;
    std::thread([&] { on_new_thread = fresh(Language::Python, text); }).join();
    for (const std::string_view before : texts) {
      fresh(Language::Python, before);
      EXPECT_EQ(fresh(Language::Python, text), on_new_thread) << text << "\n  after " << before;
    }
  }
}

// A text replaced without edits: after invalidate_tree_cache the parse starts from nothing, and a
// colouring called alone never reuses an earlier one.
TEST(SyntaxTreeHolder, ReplacedTextParsesFromScratch) {
  const std::string before = "fn f() { let s = 1; }";
  const std::string after = "fn f() { let s = \"1; }\"; }";
  const LineSpans want = fresh(Language::Rust, after);

  SyntaxTree tree;
  Highlighter{Language::Rust}.highlight(before, tree);
  invalidate_tree_cache(tree);
  EXPECT_EQ(Highlighter{Language::Rust}.highlight(after, tree), want);

  Highlighter{Language::Rust}.highlight(before);
  EXPECT_EQ(Highlighter{Language::Rust}.highlight(after), want);
}

}  // namespace
