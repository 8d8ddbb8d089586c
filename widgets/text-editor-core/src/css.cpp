// CSS and its dialects (SCSS, Sass, Less, Stylus): an open comment and an open declaration block
// carry from one line to the next within one call.
#include <vector>

#include "lexing.hpp"
#include "plat/unicode/text.hpp"
#include "text_editor_core/sintaxis.hpp"

namespace text_editor_core::sintaxis {

namespace {

using plat::unicode::is_alphanumeric;

// Carried by reference through the lines of one css() call. in_block follows the latest brace
// seen; it is not a nesting depth.
struct StyleState {
  bool in_comment = false;
  bool in_block = false;
};

bool starts_style_word(char32_t c) {
  return plat::unicode::is_alphabetic(c) || lexing::one_of(U"#$-.", c);
}

bool continues_style_word(char32_t c) {
  return is_alphanumeric(c) || lexing::one_of(U"#$-._", c);
}

std::vector<Span> css_line(std::u32string_view line, StyleState& state) {
  const std::size_t n = line.size();
  std::vector<Span> spans;
  std::size_t h = 0;
  // Colours from start but looks for the close from search_at. With no close on this line the span
  // runs to its end and in_comment stays set for the next; otherwise h lands just past the two
  // closing characters.
  const auto comment_from = [&](std::size_t start, std::size_t search_at) {
    const auto close = buscar(line, search_at, U"*/");
    h = close ? *close + 2 : n;
    state.in_comment = !close;
    spans.push_back({start, h, HighlightKind::Comment});
  };
  while (h < n) {
    const char32_t c = line[h];
    const std::size_t start = h;
    const auto single = [&](HighlightKind kind) {
      spans.push_back({h, h + 1, kind});
      ++h;
    };
    if (state.in_comment) {
      comment_from(h, h);
    } else if (lexing::starts_at(line, h, U"/*")) {
      comment_from(h, h + 2);  // "/*/" does not close itself
    } else if (c == U'"' || c == U'\'') {
      h = lexing::quoted_end(line, h);
      spans.push_back({start, h, HighlightKind::String});
    } else if (c == U'#' && state.in_block && h + 1 < n && lexing::is_hex_digit(line[h + 1])) {
      for (++h; h < n && lexing::is_hex_digit(line[h]); ++h) {
      }
      spans.push_back({start, h, HighlightKind::Constant});  // a colour
    } else if (lexing::starts_at(line, h, U"//")) {
      spans.push_back({h, n, HighlightKind::Comment});
      break;
    } else if (c == U'@') {
      for (++h; h < n && (is_alphanumeric(line[h]) || line[h] == U'-'); ++h) {
      }
      spans.push_back({start, h, HighlightKind::Keyword});  // an at-rule
    } else if (c == U'{' || c == U'}') {
      single(HighlightKind::Punctuation);
      state.in_block = c == U'{';
    } else if (lexing::is_ascii_digit(c)) {
      // The unit belongs to the number: "12px", "1.5em" and "50%" are one token each.
      for (++h; h < n && (lexing::is_ascii_digit(line[h]) || lexing::is_ascii_letter(line[h]) ||
                          line[h] == U'%' || line[h] == U'.');
           ++h) {
      }
      spans.push_back({start, h, HighlightKind::Constant});
    } else if (starts_style_word(c)) {
      for (++h; h < n && continues_style_word(line[h]); ++h) {
      }
      HighlightKind kind = HighlightKind::Type;  // a selector
      if (state.in_block) {
        // Spaces before the colon are allowed, so inside a block "color : red" makes the first
        // word a Function and the second a Variable.
        std::size_t next = h;
        while (next < n && line[next] == U' ')
          ++next;
        kind = next < n && line[next] == U':' ? HighlightKind::Function : HighlightKind::Variable;
      }
      spans.push_back({start, h, kind});
    } else if (c == U':' || c == U';' || c == U',') {
      single(HighlightKind::Punctuation);
    } else {
      ++h;
    }
  }
  return highlight::fill_gaps(spans, n);
}

}  // namespace

LineSpans css(std::string_view text) {
  StyleState state;
  // The lambda shares one state between lines, so the result depends on by_line handing them over
  // in text order.
  return lexing::by_line(text,
                         [&state](std::u32string_view line) { return css_line(line, state); });
}

}  // namespace text_editor_core::sintaxis
