// TOML and INI, YAML and unified diffs: each line is coloured from its own characters only.
#include <string>
#include <vector>

#include "lexing.hpp"
#include "plat/unicode/text.hpp"
#include "text_editor_core/sintaxis.hpp"

namespace text_editor_core::sintaxis {

namespace {

using lexing::is_ascii_digit;
using lexing::is_ascii_letter;
using plat::unicode::is_alphabetic;
using plat::unicode::is_alphanumeric;
using plat::unicode::is_white_space;

std::size_t first_non_space(std::u32string_view line) {
  std::size_t i = 0;
  while (i < line.size() && is_white_space(line[i]))
    ++i;
  return i;
}

// The end of the run from `at` whose characters pass `keep`.
template <class Keep>
std::size_t run_end(std::u32string_view line, std::size_t at, Keep keep) {
  while (at < line.size() && keep(line[at]))
    ++at;
  return at;
}

std::vector<Span> toml_line(std::u32string_view line, bool ini) {
  const std::size_t i = first_non_space(line);
  // Also guards the reads of line[i] below: on a blank line i is the length.
  if (i == line.size()) return lexing::whole_line(line, HighlightKind::Plain);
  if (line[i] == U'#' || (ini && line[i] == U';'))
    return highlight::fill_gaps(std::vector<Span>{{i, line.size(), HighlightKind::Comment}},
                                line.size());
  std::vector<Span> spans;
  // Stays 0 when the line has neither a header nor "=", so a continuation line of a longer array
  // is coloured as values from its start.
  std::size_t value = 0;
  if (line[i] == U'[') {
    const std::size_t close = line.find(U']', i + 1);
    // An unclosed header takes the rest of the line.
    value = close == std::u32string_view::npos ? line.size() : close + 1;
    spans.push_back({i, value, HighlightKind::Type});
  } else if (const std::size_t eq = line.find(U'='); eq != std::u32string_view::npos) {
    spans.push_back({0, eq, HighlightKind::Function});  // with its indentation and spaces
    spans.push_back({eq, eq + 1, HighlightKind::Operator});
    value = eq + 1;
  }
  const std::vector<Span> rest = valor_toml(line, value);
  spans.insert(spans.end(), rest.begin(), rest.end());
  return highlight::fill_gaps(spans, line.size());
}

std::vector<Span> yaml_line(std::u32string_view line) {
  const std::size_t n = line.size();
  std::size_t p = first_non_space(line);
  if (p == n) return lexing::whole_line(line, HighlightKind::Plain);
  std::vector<Span> spans;
  // Captures spans by reference, so an early return sees what has been pushed so far.
  const auto done = [&] { return highlight::fill_gaps(spans, n); };
  if (line[p] == U'#') {
    spans.push_back({p, n, HighlightKind::Comment});
    return done();
  }
  // Sequence markers, nested ones too ("- - item").
  while (p < n && line[p] == U'-' && (p + 1 == n || line[p + 1] == U' ')) {
    spans.push_back({p, p + 1, HighlightKind::Punctuation});
    p = run_end(line, p + 1, [](char32_t c) { return c == U' '; });
  }
  if (p == n) return done();
  // The length test has to come before the two reads ahead.
  if ((line[p] == U'-' || line[p] == U'.') && p + 2 < n && line[p + 1] == line[p] &&
      line[p + 2] == line[p]) {
    spans.push_back({p, n, HighlightKind::Punctuation});  // "---", "..."
    return done();
  }
  for (std::size_t k = p; k < n; ++k) {
    // A colon inside a value is no separator: in "host: x:1" only the one at 4 qualifies, and in
    // "x:1" alone none does, which leaves p at the start for the value scan.
    if (line[k] == U':' && (k + 1 == n || line[k + 1] == U' ' || line[k + 1] == U'\t')) {
      spans.push_back({p, k, HighlightKind::Function});
      spans.push_back({k, k + 1, HighlightKind::Operator});
      p = k + 1;
      break;
    }
  }
  while (p < n) {
    const char32_t c = line[p];
    const std::size_t start = p;
    if (c == U'"' || c == U'\'') {
      p = lexing::quoted_end(line, p);
      spans.push_back({start, p, HighlightKind::String});
    } else if (c == U'#') {
      if (p == 0 || is_white_space(line[p - 1])) {
        spans.push_back({p, n, HighlightKind::Comment});
        break;
      }
      ++p;  // "b#c" is no comment
    } else if (c == U'&' || c == U'*') {
      // Starts past the marker: the predicate refuses "&" and "*", so a run from p would be empty
      // and the loop would never advance.
      p = run_end(line, p + 1,
                  [](char32_t ch) { return is_alphanumeric(ch) || ch == U'_' || ch == U'-'; });
      spans.push_back({start, p, HighlightKind::Type});
    } else if (is_ascii_digit(c)) {
      // Letters and separators belong to the token, so "12:30", "0x1F" and "1.2.3" stay whole.
      p = run_end(line, p, [](char32_t ch) {
        return is_ascii_digit(ch) || is_ascii_letter(ch) || ch == U'-' || ch == U'.' || ch == U':';
      });
      spans.push_back({start, p, HighlightKind::Constant});
    } else if (is_alphabetic(c)) {
      p = run_end(line, p, [](char32_t ch) {
        return is_alphanumeric(ch) || ch == U'-' || ch == U'.' || ch == U'_';
      });
      // Compared as a whole run: "on-call" is one plain word, not the constant "on" with a tail.
      const std::u32string_view word = line.substr(start, p - start);
      const bool constant = word == U"true" || word == U"false" || word == U"null" ||
                            word == U"yes" || word == U"no" || word == U"on" || word == U"off";
      spans.push_back({start, p, constant ? HighlightKind::Constant : HighlightKind::Plain});
    } else {
      ++p;
    }
  }
  return done();
}

// The longer prefixes are tested first; otherwise "+++" and "---" would be caught by the single
// "+" and "-".
HighlightKind diff_kind(std::string_view line) {
  if (line.starts_with("+++") || line.starts_with("---")) return HighlightKind::Keyword;
  if (line.starts_with("@@")) return HighlightKind::Function;
  if (line.starts_with("+")) return HighlightKind::String;
  if (line.starts_with("-")) return HighlightKind::Constant;
  if (line.starts_with("diff ") || line.starts_with("index ")) return HighlightKind::Type;
  return HighlightKind::Plain;
}

}  // namespace

// The flag adds ";" as a comment opener; the rest is shared.
LineSpans toml(std::string_view text, bool ini) {
  return lexing::by_line(text, [ini](std::u32string_view line) { return toml_line(line, ini); });
}

// Colours values from start to the end of the line and returns no spans for the gaps, nor for
// anything before start; toml_line fills them afterwards.
std::vector<Span> valor_toml(std::u32string_view line, std::size_t start) {
  std::vector<Span> spans;
  std::size_t p = start;
  while (p < line.size()) {
    const char32_t c = line[p];
    const std::size_t from = p;
    if (c == U'"' || c == U'\'') {
      p = lexing::quoted_end(line, p);
      spans.push_back({from, p, HighlightKind::String});
    } else if (c == U'#') {
      spans.push_back({p, line.size(), HighlightKind::Comment});
      break;
    } else if (is_ascii_digit(c)) {
      // Dates, times, hexadecimal and exponents are one token.
      p = run_end(line, p, [](char32_t ch) {
        // A sign counts within the token, as in "1e-5"; the minus of "-5" comes before the digit
        // and falls to the last branch.
        return is_ascii_digit(ch) || is_ascii_letter(ch) || ch == U'+' || ch == U'-' ||
               ch == U'.' || ch == U':';
      });
      spans.push_back({from, p, HighlightKind::Constant});
    } else if (is_alphabetic(c)) {
      p = run_end(line, p,
                  [](char32_t ch) { return is_alphanumeric(ch) || ch == U'_' || ch == U'-'; });
      const std::u32string_view word = line.substr(from, p - from);
      spans.push_back({from, p,
                       word == U"true" || word == U"false" ? HighlightKind::Constant
                                                           : HighlightKind::Variable});
    } else if (lexing::one_of(U"[]{},", c)) {
      ++p;
      spans.push_back({from, p, HighlightKind::Punctuation});
    } else {
      ++p;  // spaces, ".", "=" and the rest get no span of their own
    }
  }
  return spans;
}

LineSpans yaml(std::string_view text) {
  return lexing::by_line(text, yaml_line);
}

// One span covers the whole line, since its first characters alone choose the colour. The line is
// decoded for its length: spans count characters, while the view counts bytes, so "+é" is 2 long,
// not 3.
LineSpans diff(std::string_view text) {
  LineSpans out;
  for (std::string_view line : highlight::iterate_lines(text))
    out.push_back({Span{0, plat::unicode::to_utf32(line).size(), diff_kind(line)}});
  return out;
}

}  // namespace text_editor_core::sintaxis
