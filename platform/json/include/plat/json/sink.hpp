// Where typed writing puts its values: JSON text in one of two layouts, or a Value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "plat/json/value.hpp"

namespace plat::json {

class Sink {
 public:
  virtual ~Sink() = default;
  virtual void null() = 0;
  virtual void boolean(bool b) = 0;
  virtual void integer(Integer i) = 0;
  virtual void f32(float v) = 0;   // NaN and the infinities become null
  virtual void f64(double v) = 0;  // likewise
  virtual void string(std::string_view s) = 0;
  virtual void begin_array() = 0;
  virtual void end_array() = 0;
  virtual void begin_object() = 0;
  virtual void key(std::string_view k) = 0;  // then exactly one value
  virtual void end_object() = 0;
};

// Pretty: each member and element on a line of its own, two spaces per level, ": " after keys,
// "[]" and "{}" when empty, no line feed at the end. Compact: no insignificant whitespace.
enum class Layout : std::uint8_t { Pretty, Compact };

class TextWriter final : public Sink {
 public:
  explicit TextWriter(Layout layout) : layout_(layout) {}

  void null() override;
  void boolean(bool b) override;
  void integer(Integer i) override;
  void f32(float v) override;
  void f64(double v) override;
  void string(std::string_view s) override;
  void begin_array() override;
  void end_array() override;
  void begin_object() override;
  void key(std::string_view k) override;
  void end_object() override;

  std::string take() { return std::move(out_); }

 private:
  void before_value();
  void next_item();
  void open(char bracket);
  void close(char bracket);

  Layout layout_;
  std::string out_;
  std::vector<bool> has_items_;  // one per open container
  bool after_key_ = false;
};

// Builds the Value the written text would parse to, except that floats keep their exact value
// (a float 0.2 becomes the double 0.20000000298023224).
class ValueWriter final : public Sink {
 public:
  void null() override;
  void boolean(bool b) override;
  void integer(Integer i) override;
  void f32(float v) override;
  void f64(double v) override;
  void string(std::string_view s) override;
  void begin_array() override;
  void end_array() override;
  void begin_object() override;
  void key(std::string_view k) override;
  void end_object() override;

  Value take() { return std::move(root_); }

 private:
  void put(Value v);
  void close();

  Value root_;
  std::vector<Value> open_;        // containers being filled, innermost last
  std::vector<std::string> keys_;  // the pending key of each open object
};

// The JSON string literal of `s`: \" \\ \b \t \n \f \r, \u00xx (lower-case) for the other
// characters below 0x20, every other byte unchanged.
void append_quoted(std::string& out, std::string_view s);

}  // namespace plat::json
