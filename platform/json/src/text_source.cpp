// The JSON text reader. Where each kind of problem is noticed (the character its column counts):
// - syntax: the first character that cannot continue the text ("expected `:`", "key must be a
//   string", "expected ident", "trailing comma", "trailing characters", "invalid number");
// - the text ending early: the end of the last line ("EOF while parsing ...");
// - escapes: the character after the backslash ("invalid escape"), the first non-hex digit, the
//   byte where a trailing surrogate's "\u" should start ("unexpected end of hex escape"), or the
//   last hex digit of an escape whose value is refused;
// - a raw control character or ill-formed UTF-8 inside a string: its first byte;
// - a value refused by what reads it (type, range, unknown variant, float literal beyond the
//   double range): the value's first byte; a repeated key: the key's opening quote; a missing
//   field or a positional form too short: the closing brace or bracket; too deep: the opening one.
#include <cstring>
#include <limits>

#include "plat/json/number.hpp"
#include "plat/json/source.hpp"
#include "plat/unicode/text.hpp"

namespace plat::json {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Length of the well-formed UTF-8 sequence starting at s[i] (non-ASCII lead), or 0.
std::size_t utf8_sequence(std::string_view s, std::size_t i) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = b(i);
  std::size_t len = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    len = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    len = 3;
    if (lead == 0xE0) lo = 0xA0;  // no overlongs
    if (lead == 0xED) hi = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    len = 4;
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;  // nothing past U+10FFFF
  } else {
    return 0;
  }
  if (i + len > s.size()) return 0;
  if (b(i + 1) < lo || b(i + 1) > hi) return 0;
  for (std::size_t k = 2; k < len; ++k)
    if (b(i + k) < 0x80 || b(i + k) > 0xBF) return 0;
  return len;
}

}  // namespace

void TextSource::skip_whitespace() {
  while (pos_ < text_.size()) {
    const char c = text_[pos_];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
    ++pos_;
  }
}

bool TextSource::fail_at(std::size_t offset, std::string message) {
  if (!error_) error_ = Error{std::move(message), position_in(text_, offset)};
  return false;
}

bool TextSource::fail(At at, std::string message) {
  const std::size_t offset = at == At::Value ? value_at_ : at == At::Key ? key_at_ : close_at_;
  return fail_at(offset, std::move(message));
}

bool TextSource::peek(Kind& kind) {
  skip_whitespace();
  value_at_ = pos_;
  if (at_end()) return fail_at(pos_, "EOF while parsing a value");
  switch (text_[pos_]) {
    case 'n':
      kind = Kind::Null;
      return true;
    case 't':
    case 'f':
      kind = Kind::Bool;
      return true;
    case '"':
      kind = Kind::String;
      return true;
    case '[':
      kind = Kind::Array;
      return true;
    case '{':
      kind = Kind::Object;
      return true;
    default:
      if (text_[pos_] == '-' || is_digit(text_[pos_])) {
        kind = Kind::Number;
        return true;
      }
      return fail_at(pos_, "expected value");
  }
}

bool TextSource::literal(std::string_view word) {
  for (const char c : word) {
    if (at_end()) return fail_at(pos_, "EOF while parsing a value");
    if (text_[pos_] != c) return fail_at(pos_, "expected ident");
    ++pos_;
  }
  return true;
}

bool TextSource::null() {
  skip_whitespace();
  return literal("null");
}

bool TextSource::boolean(bool& out) {
  skip_whitespace();
  out = !at_end() && text_[pos_] == 't';
  return literal(out ? "true" : "false");
}

bool TextSource::number(Number& out) {
  skip_whitespace();
  return scan_number(&out);
}

bool TextSource::scan_number(Number* value) {
  Number n;
  const std::size_t start = pos_;
  const auto digit_here = [&] { return !at_end() && is_digit(text_[pos_]); };
  if (text_[pos_] == '-') {
    n.negative = true;
    ++pos_;
  }
  if (!digit_here()) return fail_at(pos_, "invalid number");
  if (text_[pos_] == '0') {
    ++pos_;
    if (digit_here()) return fail_at(pos_, "invalid number");  // no leading zeros
  } else {
    constexpr auto max = std::numeric_limits<std::uint64_t>::max();
    while (digit_here()) {
      const auto d = static_cast<std::uint64_t>(text_[pos_] - '0');
      if (n.magnitude > (max - d) / 10) n.exact = false;
      if (n.exact) n.magnitude = n.magnitude * 10 + d;
      ++pos_;
    }
  }
  if (!at_end() && text_[pos_] == '.') {
    n.integer = false;
    ++pos_;
    if (!digit_here()) return fail_at(pos_, "invalid number");
    while (digit_here())
      ++pos_;
  }
  if (!at_end() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
    n.integer = false;
    ++pos_;
    if (!at_end() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
    if (!digit_here()) return fail_at(pos_, "invalid number");
    while (digit_here())
      ++pos_;
  }
  const std::string_view literal = text_.substr(start, pos_ - start);
  if (!value) {
    // A skipped number keeps the range of a read one (nothing that rounds to infinity), so a
    // text reads alike whether or not a record knows the key it stands under.
    if ((!n.integer || !n.exact) && !literal_to_double(literal))
      return fail_at(start, "number out of range");
    return true;
  }

  const std::optional<double> d = literal_to_double(literal);
  if (!n.integer) {
    if (!d) return fail_at(start, "number out of range");
    n.value = *d;
    n.exact = false;
  } else {
    constexpr double inf = std::numeric_limits<double>::infinity();
    n.value = d ? *d : (n.negative ? -inf : inf);
    constexpr auto i64_min_magnitude =
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1;
    if (n.negative && n.magnitude > i64_min_magnitude) n.exact = false;
    // Integers beyond 64 bits keep their digits, so that messages can quote them.
    if (!n.exact) n.literal = std::string(literal);
  }
  *value = std::move(n);
  return true;
}

bool TextSource::scan_hex4(std::uint32_t& out) {
  out = 0;
  for (int i = 0; i < 4; ++i) {
    if (at_end()) return fail_at(pos_, "EOF while parsing a string");
    const int h = hex_value(text_[pos_]);
    if (h < 0) return fail_at(pos_, "invalid escape");
    out = out * 16 + static_cast<std::uint32_t>(h);
    ++pos_;
  }
  return true;
}

bool TextSource::scan_escape(std::string& out) {
  if (at_end()) return fail_at(pos_, "EOF while parsing a string");
  const char c = text_[pos_++];
  switch (c) {
    case '"':
      out += '"';
      return true;
    case '\\':
      out += '\\';
      return true;
    case '/':
      out += '/';
      return true;
    case 'b':
      out += '\b';
      return true;
    case 'f':
      out += '\f';
      return true;
    case 'n':
      out += '\n';
      return true;
    case 'r':
      out += '\r';
      return true;
    case 't':
      out += '\t';
      return true;
    case 'u':
      break;
    default:
      return fail_at(pos_ - 1, "invalid escape");
  }
  std::uint32_t cp = 0;
  if (!scan_hex4(cp)) return false;
  if (cp >= 0xDC00 && cp <= 0xDFFF) return fail_at(pos_ - 1, "invalid unicode code point");
  if (cp >= 0xD800 && cp <= 0xDBFF) {
    for (const char expected : {'\\', 'u'}) {
      if (at_end()) return fail_at(pos_, "EOF while parsing a string");
      if (text_[pos_] != expected) return fail_at(pos_, "unexpected end of hex escape");
      ++pos_;
    }
    std::uint32_t low = 0;
    if (!scan_hex4(low)) return false;
    if (low < 0xDC00 || low > 0xDFFF)
      return fail_at(pos_ - 1, "lone leading surrogate in hex escape");
    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
  }
  plat::unicode::append_utf8(out, static_cast<char32_t>(cp));
  return true;
}

bool TextSource::scan_string(std::string& out) {
  out.clear();
  for (;;) {
    const std::size_t run = pos_;
    while (pos_ < text_.size()) {
      const auto c = static_cast<unsigned char>(text_[pos_]);
      if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') break;
      ++pos_;
    }
    out.append(text_.data() + run, pos_ - run);
    if (at_end()) return fail_at(pos_, "EOF while parsing a string");
    const auto c = static_cast<unsigned char>(text_[pos_]);
    if (c == '"') {
      ++pos_;
      return true;
    }
    if (c == '\\') {
      ++pos_;
      if (!scan_escape(out)) return false;
    } else if (c < 0x20) {
      return fail_at(pos_, "control character (\\u0000-\\u001F) found while parsing a string");
    } else {
      const std::size_t len = utf8_sequence(text_, pos_);
      if (len == 0) return fail_at(pos_, "invalid unicode code point");
      out.append(text_.data() + pos_, len);
      pos_ += len;
    }
  }
}

bool TextSource::string(std::string& out) {
  skip_whitespace();
  ++pos_;  // the opening quote, seen by peek
  return scan_string(out);
}

bool TextSource::begin_array() {
  skip_whitespace();
  if (depth_ >= kMaxDepth) return fail_at(pos_, "recursion limit exceeded");
  ++depth_;
  ++pos_;
  first_ = true;
  return true;
}

bool TextSource::begin_object() {
  return begin_array();  // the same bookkeeping; the brace itself was seen by peek
}

Step TextSource::array_step() {
  skip_whitespace();
  if (at_end()) return fail_at(pos_, "EOF while parsing a list"), Step::Failed;
  if (text_[pos_] == ']') {
    close_at_ = pos_++;
    first_ = false;  // the closed array was an element of whatever holds it
    return Step::End;
  }
  if (!first_) {
    if (text_[pos_] != ',') return fail_at(pos_, "expected `,` or `]`"), Step::Failed;
    ++pos_;
    skip_whitespace();
    if (!at_end() && text_[pos_] == ']') return fail_at(pos_, "trailing comma"), Step::Failed;
  }
  first_ = false;
  return Step::Item;
}

Step TextSource::object_step(std::string& key) {
  skip_whitespace();
  if (at_end()) return fail_at(pos_, "EOF while parsing an object"), Step::Failed;
  if (text_[pos_] == '}') {
    close_at_ = pos_++;
    first_ = false;
    return Step::End;
  }
  if (!first_) {
    if (text_[pos_] != ',') return fail_at(pos_, "expected `,` or `}`"), Step::Failed;
    ++pos_;
    skip_whitespace();
    if (at_end()) return fail_at(pos_, "EOF while parsing a value"), Step::Failed;
    if (text_[pos_] == '}') return fail_at(pos_, "trailing comma"), Step::Failed;
  }
  if (text_[pos_] != '"') return fail_at(pos_, "key must be a string"), Step::Failed;
  key_at_ = pos_++;
  if (!scan_string(key)) return Step::Failed;
  skip_whitespace();
  if (at_end()) return fail_at(pos_, "EOF while parsing an object"), Step::Failed;
  if (text_[pos_] != ':') return fail_at(pos_, "expected `:`"), Step::Failed;
  ++pos_;
  first_ = false;
  return Step::Item;
}

Step TextSource::next_element() {
  const Step s = array_step();
  if (s == Step::End) --depth_;
  return s;
}

Step TextSource::next_key(std::string& key) {
  const Step s = object_step(key);
  if (s == Step::End) --depth_;
  return s;
}

bool TextSource::end_variant() {
  skip_whitespace();
  if (at_end()) return fail_at(pos_, "EOF while parsing an object");
  if (text_[pos_] != '}') return fail_at(pos_, "expected value");
  close_at_ = pos_++;
  --depth_;
  first_ = false;
  return true;
}

bool TextSource::skip() {
  // An explicit stack of open brackets: a deeply nested unknown value cannot exhaust the
  // call stack, and its levels do not count against the depth limit.
  std::string open;
  std::string scratch;
  for (;;) {
    Kind kind{};
    if (!peek(kind)) return false;
    switch (kind) {
      case Kind::Null:
        if (!null()) return false;
        break;
      case Kind::Bool: {
        bool b = false;
        if (!boolean(b)) return false;
        break;
      }
      case Kind::Number:
        if (!scan_number(nullptr)) return false;
        break;
      case Kind::String:
        ++pos_;
        if (!scan_string(scratch)) return false;
        break;
      case Kind::Array:
      case Kind::Object:
        open += text_[pos_++];
        first_ = true;
        break;
    }
    while (!open.empty()) {
      const Step s = open.back() == '[' ? array_step() : object_step(scratch);
      if (s == Step::Failed) return false;
      if (s == Step::Item) break;
      open.pop_back();
    }
    if (open.empty()) return true;
  }
}

bool TextSource::finish() {
  skip_whitespace();
  if (!at_end()) return fail_at(pos_, "trailing characters");
  return true;
}

}  // namespace plat::json
