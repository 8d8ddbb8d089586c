// The parser's view of the source: a position, a look-ahead offset from it, and the tests the
// grammar makes at them. CRLF reads as one "\n" but positions stay byte offsets into the source.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "plat/fluent/syntax.hpp"

namespace plat::fluent::detail {

inline constexpr int eof = -1;

// Thrown inside the parser only; parse() turns it into Junk.
struct SyntaxFault {
  ErrorKind kind;
  std::string detail;
};

class Cursor {
 public:
  explicit Cursor(std::string_view source) : s_(source) {}

  std::string_view source() const { return s_; }
  std::size_t index() const { return index_; }
  void set_index(std::size_t i) {
    index_ = i;
    peek_ = 0;
  }

  // The character at a position: a byte, "\n" for a CRLF pair, or eof.
  int char_at(std::size_t offset) const {
    if (offset >= s_.size()) return eof;
    if (is_crlf(offset)) return '\n';
    return static_cast<unsigned char>(s_[offset]);
  }
  int current() const { return char_at(index_); }
  int current_peek() const { return char_at(index_ + peek_); }

  // Both step over a CRLF pair at once and return the raw byte they land on.
  int next() {
    peek_ = 0;
    if (is_crlf(index_)) ++index_;
    ++index_;
    return raw_at(index_);
  }
  int peek() {
    if (is_crlf(index_ + peek_)) ++peek_;
    ++peek_;
    return raw_at(index_ + peek_);
  }
  std::size_t peek_offset() const { return peek_; }
  void reset_peek(std::size_t offset = 0) { peek_ = offset; }
  void skip_to_peek() {
    index_ += peek_;
    peek_ = 0;
  }

  // Blank runs: each returns how many spaces or line ends it passed.
  std::size_t peek_blank_inline() {
    const std::size_t start = index_ + peek_;
    while (current_peek() == ' ')
      peek();
    return index_ + peek_ - start;
  }
  std::size_t skip_blank_inline() {
    const std::size_t n = peek_blank_inline();
    skip_to_peek();
    return n;
  }
  // Lines holding only spaces; stops at the start of the first line with anything else.
  std::size_t peek_blank_block() {
    std::size_t lines = 0;
    for (;;) {
      const std::size_t line_start = peek_;
      peek_blank_inline();
      if (current_peek() == '\n') {
        ++lines;
        peek();
        continue;
      }
      if (current_peek() == eof) return lines;
      reset_peek(line_start);
      return lines;
    }
  }
  std::size_t skip_blank_block() {
    const std::size_t n = peek_blank_block();
    skip_to_peek();
    return n;
  }
  void peek_blank() {
    while (current_peek() == ' ' || current_peek() == '\n')
      peek();
  }
  void skip_blank() {
    peek_blank();
    skip_to_peek();
  }

  void expect_char(char c) {
    if (current() == c) {
      next();
      return;
    }
    throw SyntaxFault{ErrorKind::ExpectedToken, std::string(1, c)};
  }
  void expect_line_end() {
    if (current() == eof) return;
    if (current() == '\n') {
      next();
      return;
    }
    throw SyntaxFault{ErrorKind::ExpectedToken, "\n"};
  }

  static bool is_id_start(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
  static bool is_digit(int c) { return c >= '0' && c <= '9'; }
  static bool is_id_char(int c) { return is_id_start(c) || is_digit(c) || c == '_' || c == '-'; }
  static bool is_hex_digit(int c) {
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  }

  bool is_identifier_start() const { return is_id_start(current_peek()); }

  bool is_number_start() {
    const int c = current() == '-' ? peek() : current();
    reset_peek();
    return is_digit(c);
  }

  // At the start of a line (after its indent, for `indented`): may the pattern go on here?
  bool is_value_start() const {
    const int c = current_peek();
    return c != '\n' && c != eof;
  }
  bool is_value_continuation() {
    const std::size_t column1 = peek_;
    peek_blank_inline();
    if (current_peek() == '{') {
      reset_peek(column1);
      return true;
    }
    if (peek_ == column1) return false;
    const int c = current_peek();
    if (c != eof && c != '}' && c != '.' && c != '[' && c != '*') {
      reset_peek(column1);
      return true;
    }
    return false;
  }

  // Whether the next line is a comment of the given level (0..2), or of any level (-1).
  bool is_next_line_comment(int level) {
    if (current() != '\n') return false;
    int i = 0;
    while (i <= level || (level == -1 && i < 3)) {
      if (peek() != '#') {
        if (i <= level && level != -1) {
          reset_peek();
          return false;
        }
        break;
      }
      ++i;
    }
    const int c = peek();
    reset_peek();
    return c == ' ' || c == '\n';
  }

  bool is_variant_start() {
    const std::size_t at = peek_;
    if (current_peek() == '*') peek();
    const bool yes = current_peek() == '[';
    reset_peek(at);
    return yes;
  }
  bool is_attribute_start() const { return current_peek() == '.'; }

  // After an error: moves to the next line that starts like an entry (a letter, "-" or "#"),
  // never back before the line where the broken entry began.
  void skip_to_next_entry_start(std::size_t junk_start) {
    const std::size_t from = index_ < s_.size() ? index_ : s_.size() - 1;
    const std::size_t last_newline = s_.empty() ? std::string_view::npos : s_.rfind('\n', from);
    if (last_newline != std::string_view::npos && junk_start < last_newline) {
      set_index(last_newline);
    }
    while (current() != eof) {
      if (current() != '\n') {
        next();
        continue;
      }
      const int first = next();
      if (is_id_start(first) || first == '-' || first == '#') break;
    }
  }

  char take_id_start() {
    const int c = current();
    if (!is_id_start(c)) throw SyntaxFault{ErrorKind::ExpectedCharRange, "a-zA-Z"};
    next();
    return static_cast<char>(c);
  }
  // The current character when `pred` accepts it (and steps over it), else eof.
  template <class Pred>
  int take_char(Pred pred) {
    const int c = current();
    if (c == eof || !pred(c)) return eof;
    next();
    return c;
  }

 private:
  bool is_crlf(std::size_t offset) const {
    return offset + 1 < s_.size() && s_[offset] == '\r' && s_[offset + 1] == '\n';
  }
  int raw_at(std::size_t offset) const {
    return offset < s_.size() ? static_cast<unsigned char>(s_[offset]) : eof;
  }

  std::string_view s_;
  std::size_t index_ = 0;
  std::size_t peek_ = 0;
};

}  // namespace plat::fluent::detail
