/*
 * Turns a sequence of write calls into JSON text appended to one string. A value first passes
 * through before_value, which either uses up the pending key or separates an array element from
 * the one before. A stack with one flag per open container tells whether a comma is due, and its
 * depth sets the Pretty indentation. Calls must nest correctly, and an object's value must follow
 * its key.
 */
#include <cmath>

#include "plat/json/number.hpp"
#include "plat/json/sink.hpp"

namespace plat::json {

void append_quoted(std::string& out, std::string_view s) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  for (const char ch : s) {
    // Unsigned, so that UTF-8 bytes from 0x80 up are copied unchanged; as negative chars they
    // would fall below 0x20.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += hex[c >> 4];
          out += hex[c & 0xF];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

void TextWriter::next_item() {
  if (has_items_.back()) out_ += ',';
  has_items_.back() = true;
  if (layout_ == Layout::Pretty) {
    out_ += '\n';
    out_.append(2 * has_items_.size(), ' ');
  }
}

void TextWriter::before_value() {
  if (after_key_) {
    after_key_ = false;
  } else if (!has_items_.empty()) {
    next_item();  // an array element
  }
}

void TextWriter::open(char bracket) {
  before_value();
  out_ += bracket;
  has_items_.push_back(false);
}

void TextWriter::close(char bracket) {
  // An empty container stays on one line, as [] or {}. After the pop the depth is the parent's, so
  // the bracket lines up with the line that opened it.
  const bool had_items = has_items_.back();
  has_items_.pop_back();
  if (had_items && layout_ == Layout::Pretty) {
    out_ += '\n';
    out_.append(2 * has_items_.size(), ' ');
  }
  out_ += bracket;
}

void TextWriter::null() {
  before_value();
  out_ += "null";
}

void TextWriter::boolean(bool b) {
  before_value();
  out_ += b ? "true" : "false";
}

void TextWriter::integer(Integer i) {
  before_value();
  if (i.negative) out_ += '-';
  out_ += std::to_string(i.magnitude);
}

void TextWriter::f32(float v) {
  before_value();
  // JSON has no spelling for NaN or infinity.
  out_ += std::isfinite(v) ? format_f32(v) : "null";
}

void TextWriter::f64(double v) {
  before_value();
  out_ += std::isfinite(v) ? format_f64(v) : "null";
}

void TextWriter::string(std::string_view s) {
  before_value();
  append_quoted(out_, s);
}

void TextWriter::begin_array() {
  open('[');
}

void TextWriter::end_array() {
  close(']');
}

void TextWriter::begin_object() {
  open('{');
}

void TextWriter::key(std::string_view k) {
  next_item();
  append_quoted(out_, k);
  out_ += layout_ == Layout::Pretty ? ": " : ":";
  after_key_ = true;
}

void TextWriter::end_object() {
  close('}');
}

}  // namespace plat::json
