// FTL 1.0 parsing. An entry that does not parse becomes Junk, reaching to the next line that
// may start an entry, and carries the error found in it; parsing always goes on.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "plat/fluent/ast.hpp"

namespace plat::fluent {

// The error kinds of the FTL syntax, with their conventional codes, plus one limit of ours.
enum class ErrorKind {
  ExpectedEntry,               // E0002
  ExpectedToken,               // E0003, detail: the token ("\n" for a line end)
  ExpectedCharRange,           // E0004, detail: the range
  MessageWithoutValue,         // E0005, detail: the id
  TermWithoutValue,            // E0006, detail: the id
  CalleeNotUpperCase,          // E0008
  ArgumentNameNotIdentifier,   // E0009
  MissingDefaultVariant,       // E0010
  MissingVariants,             // E0011
  ExpectedValue,               // E0012
  ExpectedVariantKey,          // E0013
  ExpectedLiteral,             // E0014
  MultipleDefaultVariants,     // E0015
  MessageReferenceAsSelector,  // E0016
  TermAsSelector,              // E0017
  MessageAttributeAsSelector,  // E0018
  TermAttributeAsPlaceable,    // E0019
  UnterminatedString,          // E0020
  PositionalAfterNamed,        // E0021
  DuplicateNamedArgument,      // E0022
  UnknownEscape,               // E0025, detail: the escaped character
  InvalidUnicodeEscape,        // E0026, detail: the sequence
  UnbalancedClosingBrace,      // E0027
  ExpectedInlineExpression,    // E0028
  ExpectedSimpleSelector,      // E0029
  TooDeep,                     // K0001: expressions nested deeper than max_nesting
};

// Nesting of expressions beyond this is refused, so hostile input cannot exhaust the stack.
inline constexpr int max_nesting = 100;

struct ParseError {
  ErrorKind kind = ErrorKind::ExpectedEntry;
  std::string detail;
  std::size_t offset = 0;  // byte offset of the error
  std::size_t line = 1;    // 1-based
  std::size_t column = 1;  // 1-based, in code points

  // "E0003", ...
  std::string_view code() const;
  // "línea 3, columna 7: se esperaba «=» (E0003)"
  std::string to_string() const;
};

struct Junk {
  std::string content;  // the source text of the junk, line ends included
  Span span;
  ParseError error;
};

using Entry = std::variant<Message, Term, Comment, Junk>;

struct Resource {
  std::vector<Entry> body;

  // The error of every junk entry, in source order.
  std::vector<ParseError> errors() const;
};

// Parses UTF-8 FTL text (CRLF line ends allowed). Never fails: problems become Junk entries.
// Bytes that are not UTF-8 pass through text and comments unchanged.
Resource parse(std::string_view source);

}  // namespace plat::fluent
