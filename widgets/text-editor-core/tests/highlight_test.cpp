/*
 * Checks the steps that lead from a file name or tag to coloured lines: picking a Language,
 * splitting text into lines, making a line's spans cover it without gaps, classifying symbols and
 * capitals, and sending each language to its routine. The helpers are tested alone, with small
 * tables of input and expected result. The last test then runs one probe text through Highlighter
 * for every Language value and compares the outcome with a direct call of the expected routine,
 * which relies on the values being numbered from zero without holes.
 */
#include "text_editor_core/highlight.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "span_text.hpp"
#include "text_editor_core/sintaxis.hpp"

namespace {

using namespace text_editor_core::highlight;
namespace sintaxis = text_editor_core::sintaxis;

// The whole name counts before the extension: CMakeLists.txt is CMake although it ends in txt,
// while CMakeLists.txt.bak is no longer that name and has an unknown extension, so it becomes
// Text. A dot file unknown as a whole still goes by its extension, as .hidden.yaml does;
// .env.local fails both ways. Nothing here is an error, since Text is the fallback.
TEST(LanguageFromFileName, KnownNamesThenTheExtension) {
  struct Case {
    std::string_view name;
    Language language;
  };
  const Case cases[] = {
      {"GNUmakefile", Language::Make},
      {"Makefile", Language::Make},
      {"Makefile.in", Language::Make},  // by the stem
      {"Makefile.am", Language::Make},
      {"rakefile", Language::Make},
      {"Justfile.x", Language::Text},  // only the whole name "justfile" is known
      {"Containerfile.prod", Language::Dockerfile},
      {"Dockerfile.dev", Language::Dockerfile},
      {"CMakeLists.txt", Language::CMake},
      {"CMakeLists.txt.bak", Language::Text},
      {".ENV", Language::Ini},  // lower-cased before the lookup
      {".env.local", Language::Text},
      {".bashrc", Language::Shell},
      {"PKGBUILD", Language::Shell},
      {".hidden.yaml", Language::Yaml},
      {"", Language::Text},
      {".", Language::Text},
      {"foo.", Language::Text},  // an empty extension
      {"vimrc", Language::VimScript},
      {".vimrc", Language::Text},  // a dot file is looked up whole
      {"build.gradle.kts", Language::Kotlin},
      {"deps.lock", Language::Toml},
      {"archive.tar.gz", Language::Text},
      {"main.RS", Language::Rust},
  };
  // Comparing labels lets a failure print readable names, and it is as strict as comparing
  // languages because LanguageLabels checks that no two share a label.
  for (const Case& c : cases)
    EXPECT_EQ(Language::from_file_name(c.name).rotulo(), c.language.rotulo()) << c.name;
}

// Letter case is ignored, but the tag must match a known one in full: "c+" does not pass as the
// beginning of "c++". An unknown or empty tag gives Text.
TEST(LanguageFromTag, CaseInsensitiveExactLookup) {
  struct Case {
    std::string_view tag;
    Language language;
  };
  const Case cases[] = {
      {"JavaScript", Language::Js},
      {"C++", Language::Cpp},
      {"gradle.kts", Language::Kotlin},
      {"xhtml", Language::Xml},
      {"lock", Language::Toml},
      {"", Language::Text},
      {"Dockerfile", Language::Dockerfile},
      {"s", Language::Asm},
      {"r", Language::R},
      {"kts ", Language::Text},  // no trimming
      {"c+", Language::Text},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Language::from_cell_language(c.tag).rotulo(), c.language.rotulo()) << c.tag;
}

// from_value returns an optional: 55 is the last value that names a language and 56 the first one
// refused. The fixed numbers also pin the order of the languages, so one inserted before Crystal
// shifts it and fails here.
TEST(LanguageLabels, ByValue) {
  EXPECT_EQ(Language::from_value(30)->rotulo(), "C#");
  EXPECT_EQ(Language::from_value(44)->rotulo(), "PowerShell");
  EXPECT_EQ(Language::from_value(0)->rotulo(), "Text");
  EXPECT_EQ(Language::from_value(55)->rotulo(), "Crystal");
  EXPECT_FALSE(Language::from_value(56));
  // A set drops repeats, so its size reaches kCount only when no two languages share a label.
  std::set<std::string_view> labels;
  for (std::size_t v = 0; v < Language::kCount; ++v)
    labels.insert(Language::from_value(v)->rotulo());
  EXPECT_EQ(labels.size(), Language::kCount) << "every label is its own";
}

// Each line feed ends one line and starts another, so n line feeds give n + 1 lines: empty text is
// one empty line, and a final line feed leaves an empty line after it. A carriage return at the
// very end of the text stays, as no line feed follows it.
TEST(IterateLines, SplitsAtLineFeedsOnly) {
  struct Case {
    std::string_view text;
    std::vector<std::string_view> lines;
  };
  const Case cases[] = {
      {"", {""}},
      {"a\r\nb", {"a", "b"}},
      {"a\n", {"a", ""}},
      {"a\nb\n", {"a", "b", ""}},
      {"a\rb", {"a\rb"}},  // a lone carriage return stays
      {"a\r", {"a\r"}},
      {"\r\n\r\n", {"", "", ""}},
      {"a\r\r\nb", {"a\r", "b"}},  // only the one right before the line feed goes
      {"x\vy\fz", {"x\vy\fz"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(iterate_lines(c.text), c.lines) << testing::PrintToString(std::string(c.text));
}

// The result must cover 0 to length in order, with Plain wherever no span reaches. In the overlap
// row, 2..5 is kept whole, so 4..8 shrinks to 5..8, and Plain fills 0..2 and 8..10. The spans in
// these rows are given in order of their start.
TEST(FillGaps, PlainBetweenAndEarlierSpanWins) {
  using K = HighlightKind;
  struct Case {
    const char* name;
    std::vector<Span> spans;
    std::uint64_t length;
    std::vector<Span> filled;
  };
  // Two kinds of emptiness differ: an empty line still gets one Plain span 0..0, so its result is
  // not an empty list, whereas an empty span given as input vanishes. In the last row the empty
  // span at 2 does not split or repeat the Plain 0..2 before it.
  const Case cases[] = {
      {"no spans, empty line", {}, 0, {{0, 0, K::Plain}}},
      {"no spans", {}, 4, {{0, 4, K::Plain}}},
      {"overlap: the later is cut at its front",
       {{2, 5, K::String}, {4, 8, K::Constant}},
       10,
       {{0, 2, K::Plain}, {2, 5, K::String}, {5, 8, K::Constant}, {8, 10, K::Plain}}},
      {"a span inside an earlier one is dropped",
       {{0, 6, K::Comment}, {2, 4, K::Keyword}, {6, 7, K::Type}},
       7,
       {{0, 6, K::Comment}, {6, 7, K::Type}}},
      {"exact cover", {{0, 3, K::Variable}}, 3, {{0, 3, K::Variable}}},
      {"an empty span adds nothing, after a gap too",
       {{0, 0, K::Function}, {2, 2, K::Function}, {2, 3, K::Operator}},
       4,
       {{0, 2, K::Plain}, {2, 3, K::Operator}, {3, 4, K::Plain}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fill_gaps(c.spans, c.length), c.filled) << c.name;
}

// The text is judged as a whole, not by its beginning: "->" is Punctuation but "->>" is an
// Operator, and likewise "::" and "::=". One letter among the symbols, as in "-a", gives no kind
// at all, and so do empty text and a space.
TEST(Simbolo, PunctuationOperatorOrNone) {
  using K = HighlightKind;
  struct Case {
    std::string_view text;
    std::optional<K> kind;
  };
  const Case cases[] = {
      {"::", K::Punctuation}, {"->", K::Punctuation}, {"=>", K::Punctuation}, {"#", K::Punctuation},
      {"{", K::Punctuation},  {";", K::Punctuation},  {"..", K::Operator},    {"_", K::Operator},
      {"&&", K::Operator},    {"!", K::Operator},     {"->>", K::Operator},   {"::=", K::Operator},
      {"a", std::nullopt},    {"", std::nullopt},     {"-a", std::nullopt},   {"¿", std::nullopt},
      {" ", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(simbolo(c.text), c.kind) << c.text;
}

// The first character is decoded from UTF-8 rather than read as a byte, so É and Ω count as
// capitals. In the last row the literal is split in two because a hex escape takes in every hex
// digit after it, and A is one.
TEST(EmpiezaEnMayuscula, FirstCharacterOnly) {
  struct Case {
    std::string_view text;
    bool upper;
  };
  const Case cases[] = {
      {"", false},
      {"Abc", true},
      {"abc", false},
      {"É", true},
      {"ß", false},
      {"Ωmega", true},
      {"1A", false},
      {"_A", false},
      {"ǅ", false},  // title case
      {"\xFF"
       "A",
       false},  // an ill-formed first byte is no letter
  };
  for (const Case& c : cases)
    EXPECT_EQ(empieza_en_mayuscula(c.text), c.upper) << c.text;
}

// Every language reaches its own routine: its result on a probe text equals that routine's.
TEST(HighlighterDispatch, EachLanguageItsRoutine) {
  using Routine = std::function<LineSpans(std::string_view)>;
  // The returned function keeps only a reference to the spec, so it must be given one that
  // outlives the table, such as the namespace-level descriptors used below, and not a temporary.
  const auto with = [](const sintaxis::LexerSpec& spec) -> Routine {
    return [&spec](std::string_view t) { return sintaxis::tokenizar(t, spec); };
  };
  const Routine plain = plain_lines;
  // Each call starts from a new, empty SyntaxTree, so the parse cannot reuse an earlier one; the
  // result is then comparable with the highlight call below, which is given no tree either.
  const auto with_tree = [](Language language, NodeMapper mapper) -> Routine {
    return [language, mapper](std::string_view t) {
      SyntaxTree tree;
      return Highlighter::highlight_treesitter(language, t, mapper, tree);
    };
  };
  // Every descriptor colours at least one of these words or marks its own way.
  const std::string probe =
      "#include x // c\n@A $b %c 'q' \"s\" `t` -- d ; e # f %g\n"
      "rem x\nnullptr fi T is.na v:true from FROM Some nil nothing :k defn ENV inherit resource "
      "fun "
      "comptime message\n; e\n+<b>&amp;\n\"k\": 1, Point: x";
  // The row index must equal the language's value, as the loop below checks. Four pairs share a
  // routine (Js and Ts, C and Cpp, Java and Kotlin, Html and Xml), so the 56 rows lead to 52
  // different routines. Toml and Ini call the same function but with a different flag, and count
  // as two.
  const std::vector<std::pair<Language, Routine>> routes = {
      {Language::Text, plain},
      {Language::Rust, with_tree(Language::Rust, rust_kind)},
      {Language::Python, with_tree(Language::Python, python_kind)},
      {Language::Wat, nullptr},  // its lexer lives inside the highlighter
      {Language::Js, with(sintaxis::JS)},
      {Language::Ts, with(sintaxis::JS)},
      {Language::Go, with(sintaxis::GO)},
      {Language::C, with(sintaxis::C)},
      {Language::Cpp, with(sintaxis::C)},
      {Language::Java, with(sintaxis::JAVA)},
      {Language::Kotlin, with(sintaxis::JAVA)},
      {Language::Ruby, with(sintaxis::RUBY)},
      {Language::Php, with(sintaxis::PHP)},
      {Language::Swift, with(sintaxis::SWIFT)},
      {Language::Lua, with(sintaxis::LUA)},
      {Language::Zig, with(sintaxis::ZIG)},
      {Language::Haskell, with(sintaxis::HASKELL)},
      {Language::Shell, with(sintaxis::SHELL)},
      {Language::Sql, with(sintaxis::SQL)},
      {Language::Rhai, with(sintaxis::RHAI)},
      {Language::Json, sintaxis::json},
      {Language::Ron, sintaxis::ron},
      {Language::Toml, [](std::string_view t) { return sintaxis::toml(t, false); }},
      {Language::Ini, [](std::string_view t) { return sintaxis::toml(t, true); }},
      {Language::Yaml, sintaxis::yaml},
      {Language::Markdown, sintaxis::markdown},
      {Language::Html, sintaxis::marcado},
      {Language::Xml, sintaxis::marcado},
      {Language::Css, sintaxis::css},
      {Language::Diff, sintaxis::diff},
      {Language::CSharp, with(sintaxis::CSHARP)},
      {Language::Scala, with(sintaxis::SCALA)},
      {Language::Dart, with(sintaxis::DART)},
      {Language::Nim, with(sintaxis::NIM)},
      {Language::Elixir, with(sintaxis::ELIXIR)},
      {Language::Erlang, with(sintaxis::ERLANG)},
      {Language::Clojure, with(sintaxis::CLOJURE)},
      {Language::R, with(sintaxis::ERRE)},
      {Language::Perl, with(sintaxis::PERL)},
      {Language::Julia, with(sintaxis::JULIA)},
      {Language::OCaml, with(sintaxis::OCAML)},
      {Language::Elisp, with(sintaxis::ELISP)},
      {Language::VimScript, with(sintaxis::VIMSCRIPT)},
      {Language::Asm, with(sintaxis::ASM)},
      {Language::PowerShell, with(sintaxis::POWERSHELL)},
      {Language::Batch, with(sintaxis::BATCH)},
      {Language::Make, with(sintaxis::MAKE)},
      {Language::CMake, with(sintaxis::CMAKE)},
      {Language::Dockerfile, with(sintaxis::DOCKERFILE)},
      {Language::Nix, with(sintaxis::NIX)},
      {Language::Terraform, with(sintaxis::HCL)},
      {Language::Protobuf, with(sintaxis::PROTO)},
      {Language::GraphQL, with(sintaxis::GRAPHQL)},
      {Language::TeX, with(sintaxis::TEX)},
      {Language::Groovy, with(sintaxis::GROOVY)},
      {Language::Crystal, with(sintaxis::CRYSTAL)},
  };
  // Stops the test when a language has been added without a row here; otherwise the loop would end
  // early and leave that language unchecked.
  ASSERT_EQ(routes.size(), Language::kCount);
  // Holds the rendered results, not the routines, so two routines that colour the probe alike
  // would count as one. A new routine may therefore need a word in the probe that only it colours
  // in its way.
  std::set<std::string> distinct;
  for (std::size_t v = 0; v < routes.size(); ++v) {
    const auto& [language, routine] = routes[v];
    ASSERT_EQ(language.value(), v) << "the table is in value order";
    const LineSpans got = Highlighter{language}.highlight(probe);
    // An empty std::function converts to false, so the Wat row skips the direct comparison.
    if (routine) {
      EXPECT_EQ(span_text::render(probe, got), span_text::render(probe, routine(probe)))
          << language.rotulo();
    }
    // Wat is inserted as well: if it were sent to another language's routine, its rendering would
    // repeat one already in the set and the final count would fall to 51.
    distinct.insert(span_text::render(probe, got));
  }
  // The probe tells the 52 routines apart (39 descriptors, json, ron, plain lines, the Rust and
  // Python grammars, and the lexers of WAT, TOML, INI, YAML, Markdown, markup, CSS and diffs), so
  // a language sent to the wrong one shows above, or here for WAT.
  EXPECT_EQ(distinct.size(), 52u);
}

}  // namespace
