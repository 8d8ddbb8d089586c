// Markdown, and HTML and XML: each carries state from one line to the next within one call (an
// open fence; an open comment or tag).
#include <algorithm>
#include <string>
#include <vector>

#include "lexing.hpp"
#include "plat/unicode/text.hpp"
#include "text_editor_core/sintaxis.hpp"

namespace text_editor_core::sintaxis {

namespace {

using lexing::is_ascii_digit;
using plat::unicode::is_alphabetic;
using plat::unicode::is_alphanumeric;
using plat::unicode::is_white_space;

// A line whose every character after `v` is the one at `v` or whitespace, three at least.
bool is_rule(std::u32string_view line, std::size_t v) {
  // Counts from `v` and includes whitespace, so "- -" is long enough and "--" is not. `v` must lie
  // inside the line, or the subtraction would wrap and line[v] would be out of range.
  if (line.size() - v < 3) return false;
  for (std::size_t i = v + 1; i < line.size(); ++i)
    if (line[i] != line[v] && !is_white_space(line[i])) return false;
  return true;
}

// Emphasis, links, code and table bars from `p` to the end of the line.
void markdown_inline(std::u32string_view line, std::size_t p, std::vector<Span>& spans) {
  // Appends spans in ascending order without overlap, as fill_gaps needs. Coloured stretches are
  // jumped over whole, so markup nested inside one gets no span of its own.
  const std::size_t n = line.size();
  while (p < n) {
    const char32_t c = line[p];
    if (c == U'*' || c == U'_') {
      const std::size_t width = p + 1 < n && line[p + 1] == c ? 2 : 1;
      // The closer must repeat the opener. "**a**" has width 2 and closes at 3, giving 0 to 5. In
      // "**a*" no "**" follows, so p moves by one and the second star pairs with the last, giving
      // 1 to 4.
      const auto close = buscar(line, p + width, line.substr(p, width));
      if (!close) {
        ++p;
        continue;
      }
      spans.push_back({p, *close + width, HighlightKind::Type});
      p = *close + width;
    } else if (c == U'[') {
      const std::size_t close = line.find(U']', p + 1);
      if (close == std::u32string_view::npos) {
        ++p;
        continue;
      }
      spans.push_back({p, close + 1, HighlightKind::Function});
      p = close + 1;
      // A target counts only directly after the bracket: "[a](b)" gives Function 0 to 3 and String
      // 3 to 6. Without a closing parenthesis the rest of the line becomes String.
      if (p < n && line[p] == U'(') {
        const std::size_t end = line.find(U')', p);
        p = end == std::u32string_view::npos ? n : end + 1;
        spans.push_back({close + 1, p, HighlightKind::String});
      }
    } else if (c == U'`') {
      // Unlike emphasis, a backtick that is never closed colours the rest of the line.
      const std::size_t close = line.find(U'`', p + 1);
      const std::size_t end = close == std::u32string_view::npos ? n : close + 1;
      spans.push_back({p, end, HighlightKind::String});
      p = end;
    } else if (c == U'|') {
      spans.push_back({p, p + 1, HighlightKind::Punctuation});
      ++p;
    } else {
      ++p;
    }
  }
}

std::vector<Span> markdown_line(std::u32string_view line, bool& in_fence) {
  const std::size_t n = line.size();
  std::size_t v = 0;
  while (v < n && is_white_space(line[v]))
    ++v;
  // Tested before in_fence, or the line that closes a fence would be taken for its content and the
  // fence would never end.
  if (v + 2 < n && (line[v] == U'`' || line[v] == U'~') && line[v + 1] == line[v] &&
      line[v + 2] == line[v]) {
    in_fence = !in_fence;
    return lexing::whole_line(line, HighlightKind::Comment);
  }
  if (in_fence) return lexing::whole_line(line, HighlightKind::String);
  // Blank lines leave here, so line[v] can be read below.
  if (v == n) return lexing::whole_line(line, HighlightKind::Plain);
  const char32_t c = line[v];
  if (c == U'>') return lexing::whole_line(line, HighlightKind::Comment);
  if (c == U'#') return lexing::whole_line(line, HighlightKind::Keyword);
  // Comes before the bullet test, since "- - -" would otherwise be coloured as a list item.
  if (lexing::one_of(U"*-=_", c) && is_rule(line, v))
    return lexing::whole_line(line, HighlightKind::Punctuation);

  std::vector<Span> spans;
  std::size_t p = v;
  if (lexing::one_of(U"*+-", c) && v + 1 < n && line[v + 1] == U' ') {
    spans.push_back({v, v + 1, HighlightKind::Punctuation});
    p = v + 1;
  } else if (is_ascii_digit(c)) {
    std::size_t d = v;
    while (d < n && is_ascii_digit(line[d]))
      ++d;
    // "12. x" gives a marker from 0 to 3. In "2024 was" no dot or parenthesis follows the digits,
    // so p stays at v and they end up Plain.
    if (d < n && (line[d] == U'.' || line[d] == U')')) {  // "1." and "1)", no space needed
      spans.push_back({v, d + 1, HighlightKind::Punctuation});
      p = d + 1;
    }
  }
  markdown_inline(line, p, spans);
  return highlight::fill_gaps(spans, n);
}

// At most one flag is set at a time: a comment or a tag is entered only from plain text.
struct MarkupState {
  bool in_comment = false;
  bool in_tag = false;
};

bool is_name_char(char32_t c) {
  return is_alphanumeric(c) || c == U'-' || c == U':' || c == U'_';
}

// Walks the line once, with the state deciding what a character means. Each pass consumes at least
// one character, except the one that notices "<!--": it only sets the flag, and the next pass
// colours the comment from its "<".
std::vector<Span> marcado_line(std::u32string_view line, MarkupState& state) {
  const std::size_t n = line.size();
  std::vector<Span> spans;
  std::size_t j = 0;
  while (j < n) {
    const char32_t c = line[j];
    const std::size_t start = j;
    if (state.in_comment) {
      const auto close = buscar(line, j, U"-->");
      j = close ? *close + 3 : n;
      state.in_comment = !close;
      spans.push_back({start, j, HighlightKind::Comment});
    } else if (state.in_tag) {
      if (c == U'"' || c == U'\'') {
        // Takes the value whole, so a ">" inside quotes does not end the tag. A value left open
        // stops at the line's end, and the next line resumes inside the tag, not inside the
        // string.
        j = lexing::quoted_end(line, j);
        spans.push_back({start, j, HighlightKind::String});
      } else if (c == U'/' || c == U'=') {
        spans.push_back({j, j + 1, HighlightKind::Operator});
        ++j;
      } else if (c == U'>') {
        spans.push_back({j, j + 1, HighlightKind::Punctuation});
        ++j;
        state.in_tag = false;
      } else if (is_alphabetic(c) || c == U'_') {
        while (j < n && is_name_char(line[j]))
          ++j;
        spans.push_back({start, j, HighlightKind::Function});  // an attribute name
      } else {
        ++j;
      }
    } else if (c == U'&') {
      // An entity: ";" among the next 11 characters.
      const std::size_t window = std::min(n, j + 12);
      // The cut-off view bounds the search: in "&amp;" the semicolon at 4 gives a span from 0 to
      // 5, while the "&" of "AT&T" finds none and stays Plain.
      const std::size_t semi = line.substr(0, window).find(U';', j + 1);
      j = semi == std::u32string_view::npos ? j + 1 : semi + 1;
      if (semi != std::u32string_view::npos) spans.push_back({start, j, HighlightKind::Constant});
    } else if (c == U'<' && lexing::starts_at(line, j + 1, U"!--")) {
      state.in_comment = true;  // the comment's span starts at "<"
    } else if (c == U'<') {
      // For "</p>" the punctuation is 0 to 2 and the name 2 to 3; the ">" is then handled by the
      // tag branch, which clears the flag.
      j += j + 1 < n && lexing::one_of(U"/!?", line[j + 1]) ? 2 : 1;
      spans.push_back({start, j, HighlightKind::Punctuation});
      const std::size_t name = j;
      while (j < n && is_name_char(line[j]))
        ++j;
      if (j > name) spans.push_back({name, j, HighlightKind::Keyword});
      state.in_tag = true;
    } else {
      ++j;  // text
    }
  }
  return highlight::fill_gaps(spans, n);
}

}  // namespace

// The flag is captured by reference so that it survives from line to line. It starts clear on each
// call, so the text must be passed from its beginning.
LineSpans markdown(std::string_view text) {
  bool in_fence = false;
  return lexing::by_line(
      text, [&in_fence](std::u32string_view line) { return markdown_line(line, in_fence); });
}

LineSpans marcado(std::string_view text) {
  MarkupState state;
  return lexing::by_line(text,
                         [&state](std::u32string_view line) { return marcado_line(line, state); });
}

}  // namespace text_editor_core::sintaxis
