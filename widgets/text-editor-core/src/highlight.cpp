/*
 * Works out which language a text is in, then colours it line by line. A file name or a cell tag
 * is lowercased and looked up in a table of tags, and the resulting id picks the routine: a syntax
 * tree for Rust and Python, a routine of its own for formats such as Markdown and YAML, and a
 * shared tokenizer with a rule set for languages such as Go and C. The helpers at the end split
 * text into lines, fill uncoloured stretches and class symbols. No state is held here between
 * calls; a syntax tree to reuse is passed in by the caller.
 */
#include "text_editor_core/highlight.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "lexing.hpp"
#include "plat/unicode/text.hpp"
#include "text_editor_core/sintaxis.hpp"
#include "wat.hpp"

namespace text_editor_core::highlight {

namespace {

// Both views point at string literals, so they stay valid for the whole run. A row's position is
// its language's id, so rows and enumerators must be added or moved together.
struct LanguageRow {
  std::string_view label;
  std::string_view tags;  // lower case, separated by single spaces
};

// By value: row i describes Language i.
constexpr std::array<LanguageRow, Language::kCount> kLanguages = {{
    {"Text", ""},
    {"Rust", "rs rust"},
    {"Python", "py pyi pyw bzl gyp star bazel python"},
    {"WAT", "wat wasm"},
    {"JS", "js mjs cjs jsx javascript"},
    {"TS", "ts mts cts tsx typescript"},
    {"Go", "go"},
    {"C", "c h m mm"},
    {"C++", "cc hh cu cpp cxx hpp hxx c++ wgsl glsl hlsl vert frag comp metal"},
    {"Java", "java"},
    {"Kotlin", "kt kts kotlin gradle.kts"},
    {"Ruby", "rb ruby"},
    {"PHP", "php"},
    {"Swift", "swift"},
    {"Lua", "lua"},
    {"Zig", "zig"},
    {"Haskell", "hs haskell"},
    {"Shell", "sh nu zsh ksh bash fish shell"},
    {"SQL", "sql"},
    {"Rhai", "rhai"},
    {"JSON", "json jsonc"},
    {"RON", "ron"},
    {"TOML", "toml lock"},
    {"INI",
     "ini cfg env conf npmrc desktop service gitignore properties dockerignore editorconfig"},
    {"YAML", "yml yaml"},
    {"Markdown", "md mdx org adoc markdown asciidoc"},
    {"HTML", "j2 htm vue hbs ejs erb html tmpl twig astro jinja svelte jinja2 liquid mustache"},
    {"XML", "ui xml svg xaml xhtml plist csproj storyboard"},
    {"CSS", "css scss sass less styl"},
    {"Diff", "diff patch"},
    {"C#", "cs csx"},
    {"Scala", "sc scala"},
    {"Dart", "dart"},
    {"Nim", "nim nims nimble"},
    {"Elixir", "ex exs eex heex"},
    {"Erlang", "erl hrl"},
    {"Clojure", "clj edn cljs cljc"},
    {"R", "r"},
    {"Perl", "pl pm perl"},
    {"Julia", "jl"},
    {"OCaml", "ml mli"},
    {"Elisp", "el elisp"},
    {"VimScript", "vim vimrc"},
    {"Asm", "s asm nasm"},
    {"PowerShell", "ps1 psm1 psd1"},
    {"Batch", "bat cmd"},
    {"Make", "mk mak make just"},
    {"CMake", "cmake"},
    {"Dockerfile", "dockerfile containerfile"},
    {"Nix", "nix"},
    {"Terraform", "tf hcl tfvars"},
    {"Protobuf", "proto"},
    {"GraphQL", "gql graphql"},
    {"TeX", "tex sty cls bib"},
    {"Groovy", "groovy gradle"},
    {"Crystal", "cr"},
}};

// Changes only the bytes A to Z, whatever the locale. The bytes of a multi-byte UTF-8 character
// are all 0x80 or above, so they pass through intact.
std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Whether `tag` is one of the space-separated words of `tags`.
bool has_tag(std::string_view tags, std::string_view tag) {
  // Cuts one word off the front per pass. With tags "js mjs" and tag "mjs", the first pass
  // compares "js" and drops three bytes; the second finds no space and compares all that is left.
  // Whole words are compared, so "j" does not match "js".
  while (!tags.empty()) {
    const std::size_t space = tags.find(' ');
    if (tags.substr(0, space) == tag) return true;
    if (space == std::string_view::npos) break;
    tags.remove_prefix(space + 1);
  }
  return false;
}

bool any_of(std::initializer_list<std::string_view> names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

// Expects a bare file name, since a directory in front would defeat the whole-name tests. Those
// tests come before the extension lookup because the lookup would miss them: "CMakeLists.txt"
// would be looked up as "txt", which no row holds, and end as Text.
Language Language::from_file_name(std::string_view file_name) {
  const std::string name = ascii_lower(file_name);
  // Everything before the first dot, or the whole name when it has none. "Dockerfile.dev" gives
  // "dockerfile"; a name that starts with a dot gives an empty stem, which is in neither stem
  // list.
  const std::string_view stem = std::string_view(name).substr(0, name.find('.'));
  if (any_of({"gnumakefile", "makefile", "justfile", "rakefile"}, name) ||
      any_of({"gnumakefile", "makefile"}, stem))
    return Make;
  if (any_of({"containerfile", "dockerfile"}, name) ||
      any_of({"containerfile", "dockerfile"}, stem))
    return Dockerfile;
  // These keep their leading dot, while the table's tags have none, so the lookup at the end would
  // not find ".gitignore" under "gitignore".
  if (any_of({".env", ".npmrc", ".gitignore", ".gitconfig", ".gitmodules", ".dockerignore",
              ".editorconfig"},
             name))
    return Ini;
  if (any_of({".zshrc", ".bashrc", ".zshenv", ".profile", "pkgbuild", "apkbuild", ".bash_profile"},
             name))
    return Shell;
  if (name == "cmakelists.txt") return CMake;
  // The text after the last dot, unless that dot leads the name: then the whole name is the tag.
  const std::size_t dot = name.rfind('.');
  const std::string_view whole(name);
  // "main.test.cpp" is looked up as "cpp", a file called just "vimrc" by its whole name, and
  // "notes." by an empty tag, which gives Text.
  return from_cell_language(dot == std::string::npos || dot == 0 ? whole : whole.substr(dot + 1));
}

// Ignores ASCII case but trims nothing. "RS" becomes "rs", is found in row 1 and gives Rust. Rows
// are tried in order, so if a tag stood in two rows the earlier one would win; an unknown or empty
// tag gives Text.
Language Language::from_cell_language(std::string_view tag) {
  const std::string lower = ascii_lower(tag);
  if (lower.empty()) return Text;
  for (std::size_t i = 0; i < kCount; ++i)
    if (has_tag(kLanguages[i].tags, lower)) return Language(static_cast<Id>(i));
  return Text;
}

std::string_view Language::rotulo() const {
  return kLanguages[id_].label;
}

LineSpans Highlighter::highlight(std::string_view text) const {
  SyntaxTree none;  // called alone, a colouring has no earlier tree to reuse
  return highlight(text, none);
}

// Only the Rust and Python cases receive `tree`; the others leave it as it was. The switch has no
// default label, so a compiler can warn about an enumerator without a case, and an id that matches
// none falls through to plain lines.
LineSpans Highlighter::highlight(std::string_view text, SyntaxTree& tree) const {
  using namespace sintaxis;
  switch (language.id()) {
    case Language::Text:
      return plain_lines(text);
    case Language::Rust:
      return highlight_treesitter(Language::Rust, text, rust_kind, tree);
    case Language::Python:
      return highlight_treesitter(Language::Python, text, python_kind, tree);
    case Language::Wat:
      return wat(text);
    case Language::Toml:
      return toml(text, false);
    case Language::Ini:
      return toml(text, true);
    case Language::Yaml:
      return yaml(text);
    case Language::Markdown:
      return markdown(text);
    case Language::Html:
    case Language::Xml:
      return marcado(text);
    case Language::Css:
      return css(text);
    case Language::Diff:
      return diff(text);
    case Language::Json:
      return json(text);
    case Language::Ron:
      return ron(text);
    case Language::Js:
    case Language::Ts:
      return tokenizar(text, JS);
    case Language::Go:
      return tokenizar(text, GO);
    case Language::C:
    case Language::Cpp:
      return tokenizar(text, C);
    case Language::Java:
    case Language::Kotlin:
      return tokenizar(text, JAVA);
    case Language::Ruby:
      return tokenizar(text, RUBY);
    case Language::Php:
      return tokenizar(text, PHP);
    case Language::Swift:
      return tokenizar(text, SWIFT);
    case Language::Lua:
      return tokenizar(text, LUA);
    case Language::Zig:
      return tokenizar(text, ZIG);
    case Language::Haskell:
      return tokenizar(text, HASKELL);
    case Language::Shell:
      return tokenizar(text, SHELL);
    case Language::Sql:
      return tokenizar(text, SQL);
    case Language::Rhai:
      return tokenizar(text, RHAI);
    case Language::CSharp:
      return tokenizar(text, CSHARP);
    case Language::Scala:
      return tokenizar(text, SCALA);
    case Language::Dart:
      return tokenizar(text, DART);
    case Language::Nim:
      return tokenizar(text, NIM);
    case Language::Elixir:
      return tokenizar(text, ELIXIR);
    case Language::Erlang:
      return tokenizar(text, ERLANG);
    case Language::Clojure:
      return tokenizar(text, CLOJURE);
    case Language::R:
      return tokenizar(text, ERRE);
    case Language::Perl:
      return tokenizar(text, PERL);
    case Language::Julia:
      return tokenizar(text, JULIA);
    case Language::OCaml:
      return tokenizar(text, OCAML);
    case Language::Elisp:
      return tokenizar(text, ELISP);
    case Language::VimScript:
      return tokenizar(text, VIMSCRIPT);
    case Language::Asm:
      return tokenizar(text, ASM);
    case Language::PowerShell:
      return tokenizar(text, POWERSHELL);
    case Language::Batch:
      return tokenizar(text, BATCH);
    case Language::Make:
      return tokenizar(text, MAKE);
    case Language::CMake:
      return tokenizar(text, CMAKE);
    case Language::Dockerfile:
      return tokenizar(text, DOCKERFILE);
    case Language::Nix:
      return tokenizar(text, NIX);
    case Language::Terraform:
      return tokenizar(text, HCL);
    case Language::Protobuf:
      return tokenizar(text, PROTO);
    case Language::GraphQL:
      return tokenizar(text, GRAPHQL);
    case Language::TeX:
      return tokenizar(text, TEX);
    case Language::Groovy:
      return tokenizar(text, GROOVY);
    case Language::Crystal:
      return tokenizar(text, CRYSTAL);
  }
  return plain_lines(text);
}

// The views point into the caller's text, which must outlive them. "a\r\nb\n" gives "a", "b" and
// an empty last line; empty text gives one empty line. A carriage return with no line feed after
// it stays in its line.
std::vector<std::string_view> iterate_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (true) {
    const std::size_t lf = text.find('\n');
    if (lf == std::string_view::npos) break;
    const std::size_t end = lf > 0 && text[lf - 1] == '\r' ? lf - 1 : lf;
    lines.push_back(text.substr(0, end));
    text.remove_prefix(lf + 1);
  }
  lines.push_back(text);  // after the last line feed: empty when the text ends with one
  return lines;
}

LineSpans plain_lines(std::string_view text) {
  return lexing::by_line(text, [](std::u32string_view line) {
    return lexing::whole_line(line, HighlightKind::Plain);
  });
}

// Needs spans in ascending order of start. With length 6 and one Type span from 2 to 4, the result
// is Plain 0 to 2, Type 2 to 4 and Plain 4 to 6. Span ends are not clipped to `length`.
std::vector<Span> fill_gaps(std::span<const Span> spans, std::uint64_t length) {
  if (spans.empty()) return {Span{0, length, HighlightKind::Plain}};
  std::vector<Span> out;
  // Each span adds at most a gap and itself, and one tail may follow, so this is the upper bound.
  out.reserve(spans.size() * 2 + 1);
  std::uint64_t cursor = 0;
  for (const Span& s : spans) {
    // The gap moves the cursor too, so an empty span never shows up inside a line.
    if (cursor < s.start) {
      out.push_back({cursor, s.start, HighlightKind::Plain});
      cursor = s.start;
    }
    // Starting at the cursor resolves overlaps in favour of the earlier span: after 0 to 3, a span
    // from 2 to 5 is cut to 3 to 5, and one that ends by 3 is dropped.
    if (cursor < s.end) {
      out.push_back({cursor, s.end, s.kind});
      cursor = s.end;
    }
  }
  if (cursor < length) out.push_back({cursor, length, HighlightKind::Plain});
  return out;
}

// Gives no value unless the whole text is ASCII punctuation, so callers can also use it as a test.
// "(" and "->" are Punctuation; "+=" and a lone "_" are Operator.
std::optional<HighlightKind> simbolo(std::string_view text) {
  const auto ascii_punctuation = [](char c) {
    return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') ||
           (c >= '{' && c <= '~');
  };
  if (text.empty() || !std::all_of(text.begin(), text.end(), ascii_punctuation))
    return std::nullopt;
  if (text.size() == 1 && std::string_view("#(),.:;[]{}").find(text[0]) != std::string_view::npos)
    return HighlightKind::Punctuation;
  if (text == "::" || text == "->" || text == "=>") return HighlightKind::Punctuation;
  return HighlightKind::Operator;
}

bool empieza_en_mayuscula(std::string_view text) {
  const auto first = plat::unicode::first_scalar(text);
  return first && lexing::is_capital(first->value);
}

}  // namespace text_editor_core::highlight
