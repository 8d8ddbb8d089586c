// The syntax tree of one FTL resource. Nodes are plain values; expressions are shared and
// immutable, so copying a resource never copies its expressions.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace plat::fluent {

// Byte offsets into the parsed source, end exclusive.
struct Span {
  std::size_t start = 0;
  std::size_t end = 0;
  bool operator==(const Span&) const = default;
};

struct Expression;
using ExpressionPtr = std::shared_ptr<const Expression>;

struct TextElement {
  std::string value;
};

struct Placeable {
  ExpressionPtr expression;
};

using PatternElement = std::variant<TextElement, Placeable>;

// Text with placeables, common indentation removed, line ends as "\n", trailing blanks trimmed.
struct Pattern {
  std::vector<PatternElement> elements;
};

struct StringLiteral {
  std::string value;  // escapes resolved; surrogate code points became U+FFFD
};

struct NumberLiteral {
  std::string raw;  // as written: -?digits(.digits)?
  double value() const;
  int precision() const;  // digits after the point
};

struct VariableReference {
  std::string id;
};

struct MessageReference {
  std::string id;
  std::optional<std::string> attribute;
};

struct NamedArgument {
  std::string name;
  ExpressionPtr value;  // a string or number literal
};

struct CallArguments {
  std::vector<ExpressionPtr> positional;
  std::vector<NamedArgument> named;
};

struct TermReference {
  std::string id;  // without the leading "-"
  std::optional<std::string> attribute;
  std::optional<CallArguments> arguments;
};

struct FunctionReference {
  std::string id;
  CallArguments arguments;
};

struct VariantKey {
  enum class Kind { Identifier, Number };
  Kind kind = Kind::Identifier;
  std::string name;  // the identifier, or the number literal as written
};

struct Variant {
  VariantKey key;
  Pattern value;
  bool is_default = false;
};

struct SelectExpression {
  ExpressionPtr selector;
  std::vector<Variant> variants;  // exactly one is the default
};

struct Expression {
  std::variant<StringLiteral, NumberLiteral, VariableReference, MessageReference, TermReference,
               FunctionReference, Placeable, SelectExpression>
      node;
};

enum class CommentLevel { Comment, Group, Resource };  // "#", "##", "###"

struct Comment {
  CommentLevel level = CommentLevel::Comment;
  std::string content;  // lines joined by "\n", without the markers
  Span span;
};

struct Attribute {
  std::string id;
  Pattern value;
};

struct Message {
  std::string id;
  std::optional<Pattern> value;
  std::vector<Attribute> attributes;
  std::optional<Comment> comment;  // a comment directly above
  Span span;                       // from the attached comment, when there is one
};

struct Term {
  std::string id;  // without the leading "-"
  Pattern value;
  std::vector<Attribute> attributes;
  std::optional<Comment> comment;
  Span span;
};

}  // namespace plat::fluent
