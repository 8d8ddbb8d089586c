// Rust and Python coloured from tree-sitter syntax trees: the grammars load, the leaves get their
// colours, and the names the colouring looks for exist in the pinned grammars.
#include <gtest/gtest.h>
#include <tree_sitter/api.h>

#include <fstream>
#include <map>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "plat/json/codec.hpp"
#include "span_text.hpp"
#include "support/span_lines.hpp"
#include "text_editor_core/highlight.hpp"

namespace {

using namespace text_editor_core::highlight;
using span_text::Row;

// Builds a new Highlighter for each call, so no parser or earlier tree carries over and a row's
// result does not depend on the rows before it.
LineSpans parsed_fresh(Language language, std::string_view text) {
  return Highlighter{language}.highlight(text);
}

TEST(TreeSitterGrammars, BothLoad) {
  for (const Language language : {Language::Rust, Language::Python}) {
    const TsParser parser = make_ts_parser(language);
    // A null parser ends the whole test here, because the next check hands the raw pointer to
    // tree-sitter.
    ASSERT_NE(parser, nullptr) << language.rotulo();
    // Tree-sitter refuses a grammar whose ABI version it does not support, and the parser is then
    // left without a language. A non-null parser alone would not show that the grammar loaded.
    EXPECT_NE(ts_parser_language(parser.get()), nullptr) << language.rotulo();
  }
  // Text and Js get no tree-sitter parser: the answer is null, so a caller has to test for it
  // before parsing.
  EXPECT_EQ(make_ts_parser(Language::Text), nullptr);
  EXPECT_EQ(make_ts_parser(Language::Js), nullptr);
}

// The expected strings hold the Plain spans between leaves too, and neighbours of the same kind
// stay separate: a string with one escape in the middle gives five String spans. In go(x) the
// identifier itself fills the call's function field and becomes Function; in Foo::new() the whole
// path fills that field, so new stays Variable.
TEST(TreeSitterRust, LeavesByKindParentAndField) {
  const Row rows[] = {
      {"a function item", "fn main() {}",
       "«fn»Keyword « »Plain «main»Function «(»Punctuation «)»Punctuation « »Plain «{»Punctuation "
       "«}»Punctuation"},
      {"a path: only a call's function field is Function", "Foo::new()",
       "«Foo»Type «::»Punctuation «new»Variable «(»Punctuation «)»Punctuation"},
      {"a called function", "go(x);",
       "«go»Function «(»Punctuation «x»Variable «)»Punctuation «;»Punctuation"},
      {"a block comment over three lines", "/* a\nb\n c */",
       "«/* a»Comment ¶ «b»Comment ¶ « c */»Comment"},
      {"the field past a comment names the function", "fn /* c */ name() {}",
       "«fn»Keyword « »Plain «/* c */»Comment « »Plain «name»Function «(»Punctuation "
       "«)»Punctuation « »Plain «{»Punctuation «}»Punctuation"},
      {"a line comment is comment to its end", "x; // note é",
       "«x»Variable «;»Punctuation « »Plain «// note é»Comment"},
      {"a doc comment", "/// doc\nfn f() {}",
       "«/// doc»Comment ¶ «fn»Keyword « »Plain «f»Function «(»Punctuation «)»Punctuation "
       "« »Plain «{»Punctuation «}»Punctuation"},
      {"a raw string with its delimiters", "r#\"q\"#;",
       "«r#\"»String «q»String «\"#»String «;»Punctuation"},
      {"a string with an escape", "\"a\\nb\"",
       "«\"»String «a»String «\\n»String «b»String «\"»String"},
      {"literals, types and lifetimes", "let x: &'a u8 = 1.5 + true as u8;",
       "«let»Keyword « »Plain «x»Variable «:»Punctuation « »Plain «&»Operator «'»Operator "
       "«a»Type « »Plain «u8»Type « »Plain «=»Operator « »Plain «1.5»Constant « »Plain "
       "«+»Operator « »Plain «true»Constant « »Plain «as»Keyword « »Plain «u8»Type «;»Punctuation"},
      {"a macro and an attribute", "#[derive(Debug)]\nprintln!(\"é\");",
       "«#»Punctuation «[»Punctuation «derive»Function «(»Punctuation «Debug»Type "
       "«)»Punctuation «]»Punctuation ¶ «println»Function «!»Operator «(»Punctuation "
       "«\"»String «é»String «\"»String «)»Punctuation «;»Punctuation"},
      {"a field access", "s.len", "«s»Variable «.»Punctuation «len»Variable"},
      {"a carriage return before the line feed is not in the line", "a;\r\nb;",
       "«a»Variable «;»Punctuation ¶ «b»Variable «;»Punctuation"},
      {"the empty text", "", "«»Plain"},
  };
  // expect_rows calls its routine with the text alone, so the lambda supplies the language. A row
  // that differs is reported and the remaining rows still run.
  span_text::expect_rows(rows, [](std::string_view t) { return parsed_fresh(Language::Rust, t); });
}

// Columns are character positions: in x = 'é' + y the closing quote is column 6 but byte 7, so
// byte offsets would shift everything after the é by one.
TEST(TreeSitterPython, LeavesByKindParentAndField) {
  const Row rows[] = {
      {"columns count characters, not bytes", "x = 'é' + y",
       "«x»Variable « »Plain «=»Operator « »Plain «'»String «é»String «'»String « »Plain "
       "«+»Operator « »Plain «y»Variable"},
      {"a function definition", "def f(a=1): pass",
       "«def»Keyword « »Plain «f»Function «(»Punctuation «a»Variable «=»Operator «1»Constant "
       "«)»Punctuation «:»Punctuation « »Plain «pass»Keyword"},
      {"a class, a decorator and a call", "@cache\nclass C(B): g(k=None)",
       "«@»Operator «cache»Function ¶ «class»Keyword « »Plain «C»Type «(»Punctuation «B»Type "
       "«)»Punctuation «:»Punctuation « »Plain «g»Function «(»Punctuation «k»Variable "
       "«=»Operator «None»Constant «)»Punctuation"},
      {"a string with escapes is string throughout", "s = 'a\\tb\\n'",
       "«s»Variable « »Plain «=»Operator « »Plain «'»String «a»String «\\t»String «b»String "
       "«\\n»String «'»String"},
      {"an f-string's expression is code", "f'{x!r}'",
       "«f'»String «{»Punctuation «x»Variable «!r»Type «}»Punctuation «'»String"},
      {"a comment, an attribute and a keyword argument", "o.a(n=2) # é",
       "«o»Variable «.»Punctuation «a»Variable «(»Punctuation «n»Variable «=»Operator "
       "«2»Constant «)»Punctuation « »Plain «# é»Comment"},
      {"a type annotation", "v: Dict = 0",
       "«v»Variable «:»Punctuation « »Plain «Dict»Type « »Plain «=»Operator « »Plain "
       "«0»Constant"},
      {"a string over lines", "'''a\nb'''", "«'''»String «a»String ¶ «b»String «'''»String"},
      {"the empty text", "", "«»Plain"},
  };
  span_text::expect_rows(rows,
                         [](std::string_view t) { return parsed_fresh(Language::Python, t); });
}

// The names a mapper looks for, each with the colour it gives: a leaf kind (under a neutral
// parent), a parent kind (for a leaf "x", or for an identifier where the parent decides), or a
// field of a parent (for an identifier, which without the field would be Variable).
struct Name {
  // The role decides which argument of the mapper carries `name`: the leaf's kind, its parent's
  // kind, or the field it sits in.
  enum Role { LeafKind, ParentKind, Field } role;
  std::string_view name;
  HighlightKind colour;
  // Left empty for the other two roles, where it serves failure messages alone.
  std::string_view parent = {};  // the node holding the field
};

// The kinds and the fields of each kind that a grammar's node-types.json describes.
struct NodeTypes {
  // Holds named nodes and literal tokens such as "fn" alike, since both appear as "type" strings;
  // the set absorbs the many repeats.
  std::set<std::string> kinds;
  // Keyed by node kind. std::less<> lets find take a string_view directly; the inner sets lack it,
  // so field names are converted to std::string before a lookup.
  std::map<std::string, std::set<std::string>, std::less<>> fields;
};

// Walks the whole JSON tree, so kinds mentioned only as children or subtypes of another node are
// gathered as well. Strings, numbers and other plain values end the recursion.
void collect_kinds(const plat::json::Value& value, std::set<std::string>& kinds) {
  if (const auto* array = value.array()) {
    for (const auto& item : *array)
      collect_kinds(item, kinds);
  } else if (const auto* object = value.object()) {
    for (const auto& member : object->members()) {
      // A node can have a field that is itself called "type". Its value is then an object, not a
      // string, so nothing is inserted for it, but the walk still goes down into it.
      if (member.key == "type" && member.value.string()) kinds.insert(*member.value.string());
      collect_kinds(member.value, kinds);
    }
  }
}

// Reads the file in one go and makes two passes over the parsed array: one for kinds at any depth,
// one for the fields of the top-level entries.
NodeTypes read_node_types(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  const auto parsed = plat::json::parse(text.str());
  NodeTypes out;
  if (!parsed || !parsed->array()) {
    // Marks the test as failed without stopping it. The empty result then makes the names expected
    // in the grammar fail too, so this message is the one to read first.
    ADD_FAILURE() << path << ": missing or unreadable (scripts/deps fetches the grammars)";
    return out;
  }
  collect_kinds(*parsed, out.kinds);
  for (const auto& entry : *parsed->array()) {
    const auto* fields = entry.object() ? entry.object()->find("fields") : nullptr;
    // Entries without fields, such as literal tokens, get no entry in the map;
    // expect_names_in_grammar treats a missing entry as "field absent".
    if (!fields || !fields->object()) continue;
    auto& names = out.fields[*entry.object()->find("type")->string()];
    for (const auto& member : fields->object()->members())
      names.insert(member.key);
  }
  return out;
}

// Makes two independent checks per name. The mapper is called directly, without parsing, and must
// give the listed colour; the name must be in the grammar exactly when it is not listed as absent.
// For Rust's "mut" the mapper gives Keyword, the grammar lacks the kind and the list names it, so
// both checks pass.
void expect_names_in_grammar(NodeMapper mapper, std::span<const Name> names, const char* node_types,
                             const std::set<std::string_view>& expected_absent) {
  const NodeTypes grammar = read_node_types(node_types);
  for (const Name& n : names) {
    // An empty value never equals a colour, so a name for which no colour is set fails the
    // comparison below.
    std::optional<HighlightKind> got;
    bool present = false;
    switch (n.role) {
      case Name::LeafKind:
        // The lower-case text "x" matters: python_kind turns a capitalised identifier into Type,
        // which would hide the colour the leaf kind gives.
        got = mapper(n.name, "block", std::nullopt, "x");
        present = grammar.kinds.contains(std::string(n.name));
        break;
      case Name::ParentKind:
        // A String parent colours its leaves whatever their kind, so the made-up kind "x" is
        // enough. The other parents are tried with an identifier, whose colour they change from
        // the usual Variable.
        got = n.colour == HighlightKind::String ? mapper("x", n.name, std::nullopt, "x")
                                                : mapper("identifier", n.name, std::nullopt, "x");
        present = grammar.kinds.contains(std::string(n.name));
        break;
      case Name::Field: {
        got = mapper("identifier", n.parent, n.name, "x");
        // The same parent with an unrelated field has to fall back to Variable; otherwise the
        // colour could come from the parent alone and the field would prove nothing.
        EXPECT_EQ(mapper("identifier", n.parent, "other", "x"), HighlightKind::Variable)
            << n.parent << "." << n.name << ": the field decides";
        const auto fields = grammar.fields.find(n.parent);
        // A parent without an entry counts as absent, and the test against end() must come first
        // because it guards the dereference.
        present = fields != grammar.fields.end() && fields->second.contains(std::string(n.name));
        break;
      }
    }
    EXPECT_EQ(got, n.colour) << n.name << " " << n.parent;
    // Fails in both directions, so when a grammar update adds a name listed as absent, the list
    // has to be shortened. Names are matched without their role or parent.
    EXPECT_EQ(present, !expected_absent.contains(n.name))
        << n.name << " " << n.parent
        << (present ? ": in the grammar, though listed as absent" : ": not in the grammar");
  }
}

TEST(TreeSitterRust, EveryNameTheMapperSeeksIsInTheGrammar) {
  using K = HighlightKind;
  std::vector<Name> names;
  for (std::string_view keyword :
       {"fn",     "if",     "as",     "in",     "let",     "mut",      "for",
        "use",    "mod",    "pub",    "ref",    "dyn",     "gen",      "box",
        "try",    "else",   "loop",   "impl",   "enum",    "type",     "move",
        "self",   "Self",   "const",  "match",  "while",   "break",    "trait",
        "where",  "crate",  "super",  "async",  "await",   "union",    "static",
        "return", "struct", "unsafe", "extern", "default", "continue", "macro_rules!"})
    names.push_back({Name::LeafKind, keyword, K::Keyword});
  for (std::string_view constant :
       {"true", "false", "float_literal", "integer_literal", "boolean_literal"})
    names.push_back({Name::LeafKind, constant, K::Constant});
  for (std::string_view type : {"primitive_type", "type_identifier"})
    names.push_back({Name::LeafKind, type, K::Type});
  for (std::string_view comment : {"doc_comment", "line_comment", "block_comment"})
    names.push_back({Name::LeafKind, comment, K::Comment});
  for (std::string_view string : {"char_literal", "string_literal", "string_content",
                                  "escape_sequence", "raw_string_literal", "byte_string_literal"})
    names.push_back({Name::LeafKind, string, K::String});
  for (std::string_view variable : {"field_identifier", "shorthand_field_identifier", "identifier"})
    names.push_back({Name::LeafKind, variable, K::Variable});
  for (std::string_view parent : {"char_literal", "string_literal", "raw_string_literal"})
    names.push_back({Name::ParentKind, parent, K::String});
  // For 'a the grammar has a lifetime node around an identifier; the parent turns that identifier
  // into Type, while the quote is coloured on its own as Operator.
  names.push_back({Name::ParentKind, "lifetime", K::Type});
  for (std::string_view parent : {"attribute", "macro_invocation", "macro_definition"})
    names.push_back({Name::ParentKind, parent, K::Function});
  names.push_back({Name::Field, "name", K::Function, "function_item"});
  // A function declared without a body, as in a trait, is a node kind of its own, so function_item
  // does not cover it.
  names.push_back({Name::Field, "name", K::Function, "function_signature_item"});
  names.push_back({Name::Field, "function", K::Function, "call_expression"});
  // In go::<u8>() the call's function field holds a generic_function, and the identifier sits in
  // that node's own function field, so the call_expression rule does not reach it.
  names.push_back({Name::Field, "function", K::Function, "generic_function"});
  // Other grammars' names for what the pinned one calls otherwise: they fall through.
  expect_names_in_grammar(rust_kind, names, KORIN_RUST_NODE_TYPES,
                          {"byte_string_literal", "mut", "box", "Self"});
}

TEST(TreeSitterPython, EveryNameTheMapperSeeksIsInTheGrammar) {
  using K = HighlightKind;
  std::vector<Name> names;
  for (std::string_view keyword :
       {"if",     "as",     "in",      "is",       "or",      "def",    "for",    "not",
        "and",    "try",    "del",     "elif",     "else",    "from",   "with",   "pass",
        "True",   "None",   "case",    "class",    "while",   "raise",  "yield",  "break",
        "False",  "async",  "await",   "match",    "return",  "import", "except", "global",
        "lambda", "assert", "finally", "continue", "nonlocal"})
    names.push_back({Name::LeafKind, keyword, K::Keyword});
  // These lower-case names are the kinds the grammar gives the literals, which is why None in
  // parsed code comes out as Constant and not as the Keyword listed for "None" above.
  for (std::string_view constant : {"true", "false", "none", "integer", "float"})
    names.push_back({Name::LeafKind, constant, K::Constant});
  for (std::string_view string :
       {"string", "string_start", "string_content", "string_end", "escape_sequence"})
    names.push_back({Name::LeafKind, string, K::String});
  names.push_back({Name::LeafKind, "comment", K::Comment});
  names.push_back({Name::LeafKind, "type_conversion", K::Type});
  names.push_back({Name::LeafKind, "identifier", K::Variable});
  for (std::string_view parent : {"concatenated_string", "string"})
    names.push_back({Name::ParentKind, parent, K::String});
  names.push_back({Name::ParentKind, "type", K::Type});
  names.push_back({Name::ParentKind, "decorator", K::Function});
  names.push_back({Name::Field, "function", K::Function, "call"});
  names.push_back({Name::Field, "name", K::Function, "function_definition"});
  names.push_back({Name::Field, "name", K::Type, "class_definition"});
  // The fields that keep an identifier Variable even when it starts with a capital.
  for (const auto& [field, parent] :
       {std::pair{"attribute", "attribute"}, std::pair{"name", "keyword_argument"}}) {
    // With the text "x" this entry cannot show what the field does, since Variable is also the
    // fallback. The two checks below use "Big" for that.
    names.push_back({Name::Field, field, K::Variable, parent});
    EXPECT_EQ(python_kind("identifier", parent, field, "Big"), K::Variable) << parent;
    // Without the field the capital makes the same identifier Type, so the Variable above comes
    // from the field: in o.Big, Big stays Variable.
    EXPECT_EQ(python_kind("identifier", parent, std::nullopt, "Big"), K::Type) << parent;
  }
  // The mapper accepts the capitalised spellings, but the grammar's kinds for these literals are
  // lower-case, so they are expected to be missing.
  expect_names_in_grammar(python_kind, names, KORIN_PYTHON_NODE_TYPES, {"True", "False", "None"});
}

}  // namespace
