/*
 * Checks a tokenizer driven by one descriptor per language, which holds the word lists and the
 * lexical switches. Each case tokenizes a short text, renders the result as a string and compares
 * it with the expected one, so a mismatch shows text and token class together. Separate tests
 * cover the JSON and RON functions that recognise keys, the sizes and uniqueness of the word
 * lists, and the search and character-class helpers.
 */
#include "text_editor_core/sintaxis.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "span_text.hpp"

namespace {

using namespace text_editor_core::sintaxis;
using span_text::render;

// The views and the pointer own nothing, so a case must refer to literals and to descriptors that
// outlive the loop.
struct TokenCase {
  const char* name;
  const LexerSpec* spec;
  // Raw text with real escapes, unlike the marked texts in the tables of edits.
  std::string_view text;
  // Each token reads «text»Class, with a space between tokens and ¶ where a new line begins.
  std::string_view spans;
};

// Mismatches are not fatal, so one run reports each failing case of a table.
void expect_tokens(std::span<const TokenCase> cases) {
  for (const TokenCase& c : cases) {
    // The text goes to both calls and must be the same one, since render pairs it with the tokens
    // made from it.
    const std::string got = render(c.text, tokenizar(c.text, *c.spec));
    EXPECT_EQ(got, c.spans) << c.name << "\n  got: " << got;  // readable UTF-8
  }
}

// Several rows fix the order in which rules are tried. Lua's "--[[" also begins with "--", so
// trying the line comment first would swallow the opener. In "1..5" the first dot has no digit
// after it and becomes an operator, then ".5" reads as a fraction; in "x.5" the dot follows a
// word, so it stands alone. Block comments and triple-quoted strings carry over to the next line,
// while an ordinary open string ends with its own. A lone carriage return starts no new line here.
TEST(Tokenizar, Rules) {
  const TokenCase cases[] = {
      {"a directive at the start of a line", &C, "  #include <a.h>",
       "«  »Plain «#include»Keyword « »Plain «<»Operator «a»Variable «.»Operator «h»Variable "
       "«>»Operator"},
      {"after a word a hash is an operator", &C, "x #y",
       "«x»Variable « »Plain «#»Operator «y»Variable"},
      {"a comment before a directive keeps the line start", &C, "/* c */ #define",
       "«/* c */»Comment « »Plain «#define»Keyword"},
      {"a block comment across lines", &C, "a /* b\nc */ d",
       "«a»Variable « »Plain «/* b»Comment ¶ «c */»Comment « »Plain «d»Variable"},
      {"an open block comment covers whole lines, empty ones too", &C, "/*\n\nx\n*/",
       "«/*»Comment ¶ «»Comment ¶ «x»Comment ¶ «*/»Comment"},
      {"Lua's block comment is tried before its line comment", &LUA, "--[[ a\nb ]] x\n-- y",
       "«--[[ a»Comment ¶ «b ]]»Comment « »Plain «x»Variable ¶ «-- y»Comment"},
      {"Julia's block comment", &JULIA, "#= a\n=# b\n# c",
       "«#= a»Comment ¶ «=#»Comment « »Plain «b»Variable ¶ «# c»Comment"},
      {"Nim's block comment", &NIM, "#[ a ]# b # c",
       "«#[ a ]#»Comment « »Plain «b»Variable « »Plain «# c»Comment"},
      {"a call skips spaces before the bracket", &JS, "foo (1)",
       "«foo»Function « »Plain «(»Punctuation «1»Constant «)»Punctuation"},
      {"but not a tab", &JS, "foo\t(1)",
       "«foo»Variable «\t»Plain «(»Punctuation «1»Constant «)»Punctuation"},
      {"a word at the end of the line is no call", &JS, "foo ", "«foo»Variable « »Plain"},
      {"a sigil and a word are one Function", &JS, "@Component x",
       "«@Component»Function « »Plain «x»Variable"},
      {"a lone sigil is an operator", &JS, "@ 1", "«@»Operator « »Plain «1»Constant"},
      {"an extra start character", &JS, "$el.x", "«$el»Variable «.»Operator «x»Variable"},
      {"capitalised words are types", &JS, "Foo Éa ßa",
       "«Foo»Type « »Plain «Éa»Type « »Plain «ßa»Variable"},
      {"a range", &JS, "1..5", "«1»Constant «.»Operator «.5»Constant"},
      {"a dot after a word", &JS, "x.5", "«x»Variable «.»Operator «5»Constant"},
      {"hexadecimal and exponent", &JS, "0x1F 1e10", "«0x1F»Constant « »Plain «1e10»Constant"},
      {"a signed exponent splits", &JS, "1e-5", "«1e»Constant «-»Operator «5»Constant"},
      {"a fraction", &JS, ".5+1.25", "«.5»Constant «+»Operator «1.25»Constant"},
      {"an escaped quote stays inside", &JS, R"('a\'b' c)",
       R"(«'a\'b'»String « »Plain «c»Variable)"},
      {"a backslash at the end of the line", &JS, R"("a\)", R"(«"a\»String)"},
      {"an unterminated string ends with its line", &JS, "'abc\nx", "«'abc»String ¶ «x»Variable"},
      {"brackets and separators", &JS, "{a[0]};",
       "«{»Punctuation «a»Variable «[»Punctuation «0»Constant «]»Punctuation «}»Punctuation "
       "«;»Punctuation"},
      {"letters beyond ASCII", &JS, "añoΩ = 2",
       "«añoΩ»Variable « »Plain «=»Operator « »Plain «2»Constant"},
      {"case-insensitive lists", &SQL, "SELECT select Select",
       "«SELECT»Keyword « »Plain «select»Keyword « »Plain «Select»Keyword"},
      {"a comment prefix compares exactly", &BATCH, "rem note\nREM note",
       "«rem note»Comment ¶ «REM»Variable « »Plain «note»Variable"},
      {"a triple-quoted string across lines", &SCALA, "s = \"\"\"a\nb\nc\"\"\" + x",
       "«s»Variable « »Plain «=»Operator « »Plain «\"\"\"a»String ¶ «b»String ¶ "
       "«c\"\"\"»String « »Plain «+»Operator « »Plain «x»Variable"},
      {"triple quotes ignore backslashes", &SCALA, R"("""a\""" x)",
       R"(«"""a\"""»String « »Plain «x»Variable)"},
      {"an empty string is no triple quote", &SCALA, "\"\" x", "«\"\"»String « »Plain «x»Variable"},
      {"without the switch three quotes are strings", &JS, "\"\"\"a\nb",
       "«\"\"»String «\"a»String ¶ «b»Variable"},
      {"a carriage return alone is whitespace", &JS, "a\rb", "«a»Variable «\r»Plain «b»Variable"},
  };
  expect_tokens(cases);
}

// Which characters may belong to a word decides whether a list entry can match at all: "$true",
// "v:true", "defn-" and "\section" have to arrive as one word before they are looked up. In the
// same way "is.na" stays whole because R's descriptor lets a dot continue a name.
TEST(Tokenizar, WordLists) {
  const TokenCase cases[] = {
      {"C serves C++", &C, "nullptr size_t template",
       "«nullptr»Constant « »Plain «size_t»Type « »Plain «template»Keyword"},
      {"commands are types in the shell", &SHELL, "grep echo fi $x",
       "«grep»Type « »Plain «echo»Type « »Plain «fi»Keyword « »Plain «$x»Variable"},
      {"PowerShell's constants begin with $", &POWERSHELL, "$true $TRUE",
       "«$true»Constant « »Plain «$TRUE»Constant"},
      {"Dockerfile instructions in any case", &DOCKERFILE, "from FROM",
       "«from»Keyword « »Plain «FROM»Keyword"},
      {"R's one-letter constants and dotted names", &ERRE, "T F is.na",
       "«T»Constant « »Plain «F»Constant « »Plain «is.na»Variable"},
      {"VimScript's scoped constants", &VIMSCRIPT, "v:true \"c",
       "«v:true»Constant « »Plain «\"c»Comment"},
      {"Clojure keywords with dashes", &CLOJURE, "(defn- f)",
       "«(»Punctuation «defn-»Keyword « »Plain «f»Variable «)»Punctuation"},
      {"TeX commands", &TEX, "\\section{A}",
       "«\\section»Keyword «{»Punctuation «A»Variable «}»Punctuation"},
      {"Go's predeclared types", &GO, "var n uint8",
       "«var»Keyword « »Plain «n»Variable « »Plain «uint8»Type"},
  };
  expect_tokens(cases);
}

TEST(JsonAndRon, KeysBeforeAColon) {
  // The gap after "d" is a real tab and must stay one. Only spaces are skipped in the search for
  // the colon, so "d" is a String while "a b" and "e" are keys, shown as Function; turning the tab
  // into spaces would change the result.
  const char* json_text = R"("a b" : 1, "c", "d"	: 2 "e":)";
  EXPECT_EQ(render(json_text, json(json_text)),
            "«\"a b\"»Function « »Plain «:»Operator « »Plain «1»Constant «,»Punctuation "
            "« »Plain «\"c\"»String «,»Punctuation « »Plain «\"d\"»String «\t»Plain "
            "«:»Operator « »Plain «2»Constant « »Plain «\"e\"»Function «:»Operator");
  // Here the keys are bare names: `name` becomes Function, but the capitalised `Point` stays a
  // Type before its colon, and the quoted 'c' stays a String.
  const char* ron_text = "(name: Some(1), Point: x, 'c' : true)";
  EXPECT_EQ(render(ron_text, ron(ron_text)),
            "«(»Punctuation «name»Function «:»Operator « »Plain «Some»Constant «(»Punctuation "
            "«1»Constant «)»Punctuation «,»Punctuation « »Plain «Point»Type «:»Operator "
            "« »Plain «x»Variable «,»Punctuation « »Plain «'c'»String « »Plain «:»Operator "
            "« »Plain «true»Constant «)»Punctuation");
}

// The sizes of every descriptor's lists; no list holds a word twice.
TEST(Descriptors, ListSizes) {
  struct Row {
    const char* name;
    const LexerSpec* spec;
    std::size_t keywords, types, constants;
  };
  // The counts are exact, so adding or removing a word in a descriptor means changing its number
  // here.
  const Row rows[] = {
      {"JS", &JS, 47, 17, 6},
      {"GO", &GO, 25, 21, 4},
      {"C", &C, 43, 20, 4},
      {"JAVA", &JAVA, 52, 23, 5},
      {"RUBY", &RUBY, 34, 8, 4},
      {"PHP", &PHP, 54, 10, 7},
      {"SWIFT", &SWIFT, 45, 11, 3},
      {"LUA", &LUA, 19, 7, 4},
      {"ZIG", &ZIG, 33, 21, 4},
      {"HASKELL", &HASKELL, 22, 10, 4},
      {"SHELL", &SHELL, 26, 24, 2},
      {"SQL", &SQL, 64, 22, 3},
      {"RHAI", &RHAI, 21, 8, 3},
      {"CSHARP", &CSHARP, 69, 18, 4},
      {"SCALA", &SCALA, 43, 20, 6},
      {"DART", &DART, 60, 15, 3},
      {"NIM", &NIM, 65, 21, 4},
      {"ELIXIR", &ELIXIR, 37, 10, 3},
      {"ERLANG", &ERLANG, 27, 10, 5},
      {"CLOJURE", &CLOJURE, 44, 0, 3},
      {"ERRE", &ERRE, 14, 9, 8},
      {"PERL", &PERL, 40, 4, 6},
      {"JULIA", &JULIA, 33, 20, 6},
      {"OCAML", &OCAML, 46, 10, 5},
      {"ELISP", &ELISP, 32, 0, 2},
      {"VIMSCRIPT", &VIMSCRIPT, 46, 7, 3},
      {"ASM", &ASM, 55, 36, 0},
      {"POWERSHELL", &POWERSHELL, 32, 13, 6},
      {"BATCH", &BATCH, 27, 0, 3},
      {"MAKE", &MAKE, 30, 0, 0},
      {"CMAKE", &CMAKE, 35, 8, 7},
      {"DOCKERFILE", &DOCKERFILE, 19, 0, 0},
      {"NIX", &NIX, 14, 0, 3},
      {"HCL", &HCL, 19, 9, 3},
      {"PROTO", &PROTO, 20, 15, 2},
      {"GRAPHQL", &GRAPHQL, 16, 5, 3},
      {"TEX", &TEX, 29, 0, 0},
      {"GROOVY", &GROOVY, 45, 15, 4},
      {"CRYSTAL", &CRYSTAL, 51, 19, 3},
      {"JSON", &JSON, 0, 0, 3},
      {"RON", &RON, 0, 0, 4},
  };
  // Holds descriptor addresses, which catches a row copied under a new name with its old pointer.
  std::set<const LexerSpec*> seen;
  for (const Row& r : rows) {
    EXPECT_TRUE(seen.insert(r.spec).second) << r.name << " listed twice";
    EXPECT_EQ(r.spec->keywords.size(), r.keywords) << r.name;
    EXPECT_EQ(r.spec->types.size(), r.types) << r.name;
    EXPECT_EQ(r.spec->constants.size(), r.constants) << r.name;
    for (auto list : {r.spec->keywords, r.spec->types, r.spec->constants}) {
      // Starts empty for each list, so a word may stand in two lists of one language but not twice
      // in the same one.
      std::set<std::u32string_view> words;
      for (std::u32string_view w : list) {
        EXPECT_FALSE(w.empty()) << r.name;
        EXPECT_TRUE(words.insert(w).second) << r.name << " repeats " << plat::unicode::to_utf8(w);
      }
    }
  }
  // Adding or dropping a row means changing this total as well.
  EXPECT_EQ(seen.size(), 41u);
}

TEST(Buscar, NeverReadsPastTheLine) {
  struct Case {
    std::u32string_view line;
    std::size_t start;
    std::u32string_view needle;
    std::optional<std::size_t> at;
  };
  // The SIZE_MAX row guards the bounds check against overflow: `start` plus the needle's length of
  // 1 wraps to 0, which would look like a position inside the line.
  const Case cases[] = {
      {U"a */ b */", 0, U"*/", 2},
      {U"a */ b */", 3, U"*/", 7},
      {U"*/", 0, U"*/", 0},
      {U"*/", 1, U"*/", std::nullopt},  // the needle would run past the end
      {U"*", 0, U"*/", std::nullopt},   // longer than the line
      {U"", 0, U"*/", std::nullopt},
      {U"abc", 0, U"", std::nullopt},   // an empty needle
      {U"abc", 7, U"c", std::nullopt},  // a start past the end
      {U"abc", SIZE_MAX, U"c", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(buscar(c.line, c.start, c.needle), c.at)
        << plat::unicode::to_utf8(c.line) << " from " << c.start;
}

// Digits of any script shown here continue a name but cannot start one. An accent written as its
// own character does neither, unlike the single character ñ.
TEST(IdentifierClasses, UnicodeLettersAndTheExtras) {
  struct Case {
    char32_t c;
    bool starts, continues;  // under JS ("$" starts, nothing else extra)
  };
  const Case cases[] = {
      {U'ñ', true, true},        {U'_', true, true},
      {U'$', true, true},        {U'Ⅻ', true, true},   // a letter number is Alphabetic
      {U'1', false, true},       {U'٣', false, true},  // an Arabic-Indic digit
      {U'\u0301', false, false},                       // a combining accent is not Alphabetic
      {U'-', false, false},      {U'@', false, false},
  };
  for (const Case& c : cases) {
    // Streamed as a number, because C++20 deletes the output of a char32_t to a narrow stream.
    EXPECT_EQ(inicio_ident(c.c, JS.ident_start_extra), c.starts) << static_cast<unsigned>(c.c);
    EXPECT_EQ(cuerpo_ident(c.c, JS), c.continues) << static_cast<unsigned>(c.c);
  }
  // The same dash is refused under JS above; accepting it here is what keeps Clojure's "defn-" one
  // word.
  EXPECT_TRUE(cuerpo_ident(U'-', CLOJURE));
}

}  // namespace
