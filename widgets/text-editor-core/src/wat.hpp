// The WebAssembly text format's lexer, one of Highlighter::highlight's routines.
#pragma once

#include <string_view>

#include "text_editor_core/highlight.hpp"

namespace text_editor_core::highlight {

// Line by line: strings, $identifiers (Variable), brackets, numbers, ";;" comments, keywords,
// value types (Type) and dotted instructions (Function).
LineSpans wat(std::string_view text);

}  // namespace text_editor_core::highlight
