// The colours of Rust and Python syntax tree leaves, by the leaf's kind, its parent's kind, the
// field it fills and its text. Kinds are the grammars' own names, compared exactly; the keyword
// lists hold the grammars' anonymous tokens, which are the keywords' own text.
#include <algorithm>
#include <initializer_list>
#include <span>
#include <string_view>

#include "text_editor_core/highlight.hpp"

namespace text_editor_core::highlight {

namespace {

using Names = std::initializer_list<std::string_view>;

// Keyword arrays bind to this overload, and the braced lists at the call sites to the one below,
// which wraps them in a span.
bool in(std::span<const std::string_view> names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}
bool in(Names names, std::string_view name) {
  return in(std::span(names.begin(), names.end()), name);
}

// A comment node's pieces ("//", a doc marker) are comment too, whatever their own kind.
bool under_comment(std::string_view parent) {
  return parent.size() >= 7 && parent.ends_with("comment");
}

// Punctuation leaves ("(", "+=", "::") are named by their text, which no list below holds: they
// go straight to simbolo.
bool punctuation_kind(std::string_view kind) {
  // Looks at the first character only: "+=" qualifies, while "macro_rules!" starts with a letter
  // and so still reaches the keyword list.
  return !kind.empty() && simbolo(kind.substr(0, 1)).has_value();
}

// The fallback when the tree position says nothing: "HashMap" and "MAX" become Type, "count"
// becomes Variable.
HighlightKind by_case(std::string_view text) {
  return empieza_en_mayuscula(text) ? HighlightKind::Type : HighlightKind::Variable;
}

// Matched against a leaf's kind, not its text, so a leaf of kind "identifier" that reads "union"
// is not coloured as a keyword.
constexpr std::string_view kRustKeywords[] = {
    "fn",     "if",     "as",     "in",      "let",      "mut",         "for",   "use",    "mod",
    "pub",    "ref",    "dyn",    "gen",     "box",      "try",         "else",  "loop",   "impl",
    "enum",   "type",   "move",   "self",    "Self",     "const",       "match", "while",  "break",
    "trait",  "where",  "crate",  "super",   "async",    "await",       "union", "static", "return",
    "struct", "unsafe", "extern", "default", "continue", "macro_rules!"};

// "True", "False" and "None" are here, and this list is tested before the constants, so they
// become Keyword; the lower-case kinds "true", "false" and "none" become Constant.
constexpr std::string_view kPythonKeywords[] = {
    "if",     "as",     "in",      "is",       "or",      "def",    "for",    "not",
    "and",    "try",    "del",     "elif",     "else",    "from",   "with",   "pass",
    "True",   "None",   "case",    "class",    "while",   "raise",  "yield",  "break",
    "False",  "async",  "await",   "match",    "return",  "import", "except", "global",
    "lambda", "assert", "finally", "continue", "nonlocal"};

// Position in the tree outranks spelling: in Some(x) the name fills the "function" field of a
// call_expression and becomes Function, although its capital alone would make it Type. An absent
// field equals no name, so those tests simply fail.
HighlightKind rust_identifier(std::string_view parent, std::optional<std::string_view> field,
                              std::string_view text) {
  using K = HighlightKind;
  if (parent == "lifetime") return K::Type;
  if (in({"attribute", "macro_invocation", "macro_definition"}, parent)) return K::Function;
  if (field == "name" && in({"function_item", "function_signature_item"}, parent))
    return K::Function;
  if (field == "function" && in({"call_expression", "generic_function"}, parent))
    return K::Function;
  return by_case(text);
}

// The tests on the parent and field come before the case rule, so in f(Key=1) the argument name is
// Variable despite its capital. A name filling the "attribute" field of an attribute node is
// Variable too, whatever its case.
HighlightKind python_identifier(std::string_view parent, std::optional<std::string_view> field,
                                std::string_view text) {
  using K = HighlightKind;
  if (parent == "type") return K::Type;
  if (parent == "decorator") return K::Function;
  if (parent == "call" && field == "function") return K::Function;
  if (parent == "function_definition" && field == "name") return K::Function;
  if (parent == "class_definition" && field == "name") return K::Type;
  if (parent == "attribute" && field == "attribute") return K::Variable;
  if (parent == "keyword_argument" && field == "name") return K::Variable;
  return by_case(text);
}

}  // namespace

// The order of tests matters. Parents come first so that the pieces of a literal or comment share
// its colour; the quote mark of a string literal would otherwise be classed by simbolo as
// Operator. Only the direct parent is looked at.
std::optional<HighlightKind> rust_kind(std::string_view kind, std::string_view parent,
                                       std::optional<std::string_view> field,
                                       std::string_view text) {
  using K = HighlightKind;
  if (in({"char_literal", "string_literal", "raw_string_literal", "byte_string_literal"}, parent))
    return K::String;
  if (under_comment(parent)) return K::Comment;
  if (punctuation_kind(kind)) return simbolo(kind);
  if (kind == "identifier") return rust_identifier(parent, field, text);
  if (in(kRustKeywords, kind)) return K::Keyword;
  if (in({"true", "false", "float_literal", "integer_literal", "boolean_literal"}, kind))
    return K::Constant;
  if (in({"primitive_type", "type_identifier"}, kind)) return K::Type;
  if (in({"doc_comment", "line_comment", "block_comment"}, kind)) return K::Comment;
  if (in({"char_literal", "string_literal", "string_content", "escape_sequence",
          "raw_string_literal", "byte_string_literal"},
         kind))
    return K::String;
  if (in({"field_identifier", "shorthand_field_identifier"}, kind)) return K::Variable;
  // Kinds that start with punctuation have already returned, so simbolo finds none here and the
  // result is no value: the mark of a kind that these rules do not know.
  return simbolo(kind);
}

std::optional<HighlightKind> python_kind(std::string_view kind, std::string_view parent,
                                         std::optional<std::string_view> field,
                                         std::string_view text) {
  using K = HighlightKind;
  // Only direct children of a string are caught here, so a leaf nested deeper, under some other
  // node, is still coloured by its own kind.
  if (parent == "concatenated_string" || parent == "string") return K::String;
  if (under_comment(parent)) return K::Comment;
  if (punctuation_kind(kind)) return simbolo(kind);
  if (kind == "identifier") return python_identifier(parent, field, text);
  if (in(kPythonKeywords, kind)) return K::Keyword;
  if (in({"true", "false", "none", "integer", "float"}, kind)) return K::Constant;
  if (in({"string", "string_start", "string_content", "string_end", "escape_sequence"}, kind))
    return K::String;
  if (kind == "comment") return K::Comment;
  if (kind == "type_conversion") return K::Type;
  // As in rust_kind, a kind that gets this far does not begin with punctuation, so the result is
  // no value.
  return simbolo(kind);
}

}  // namespace text_editor_core::highlight
