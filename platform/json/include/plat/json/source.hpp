// Where typed reading takes its values from: JSON text, or a Value already parsed. Codecs pull
// values through this one interface; a failure stores the first error and returns false.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plat/json/error.hpp"
#include "plat/json/value.hpp"

namespace plat::json {

// Levels of arrays and objects a reader enters; the next one is "recursion limit exceeded".
inline constexpr std::size_t kMaxDepth = 127;

// One JSON number as read, before any field decides what it may be.
struct Number {
  bool integer = true;  // written without fraction or exponent
  bool negative = false;
  bool exact = true;            // an integer whose magnitude fits 64 bits
  std::uint64_t magnitude = 0;  // when integer && exact
  double value = 0;             // the nearest double (infinite only for a huge integer literal)
  std::string literal;          // the integer's digits as written when !exact
};

enum class Step : std::uint8_t { Item, End, Failed };

// Where a value error points (text only): the value last peeked, the key last read, or the
// closing bracket or brace last consumed.
enum class At : std::uint8_t { Value, Key, Close };

class Source {
 public:
  virtual ~Source() = default;

  // The kind of the next value, without consuming it. Fails where no value starts.
  virtual bool peek(Kind& kind) = 0;
  virtual bool null() = 0;
  virtual bool boolean(bool& out) = 0;
  virtual bool number(Number& out) = 0;
  virtual bool string(std::string& out) = 0;

  // Containers: begin_* enters a level; next_* gives Item while an element (or a key, with its
  // colon consumed) follows and End once the container has closed.
  virtual bool begin_array() = 0;
  virtual Step next_element() = 0;
  virtual bool begin_object() = 0;
  virtual Step next_key(std::string& key) = 0;
  // After the value of a one-key variant object: the object must close here ("expected value").
  virtual bool end_variant() = 0;

  // Consumes one well-formed value of any depth without counting levels and without recursion.
  virtual bool skip() = 0;

  // Stores the error (the first one wins) and returns false.
  virtual bool fail(At at, std::string message) = 0;

  // "invalid type: {what was found}, expected {expected}" at the next value, which is consumed
  // to describe it.
  bool invalid_type(std::string_view expected);

  const std::optional<Error>& error() const { return error_; }

 protected:
  std::optional<Error> error_;
};

// Reads JSON text in one pass; errors carry line and column.
class TextSource final : public Source {
 public:
  explicit TextSource(std::string_view text) : text_(text) {}

  bool peek(Kind& kind) override;
  bool null() override;
  bool boolean(bool& out) override;
  bool number(Number& out) override;
  bool string(std::string& out) override;
  bool begin_array() override;
  Step next_element() override;
  bool begin_object() override;
  Step next_key(std::string& key) override;
  bool end_variant() override;
  bool skip() override;
  bool fail(At at, std::string message) override;

  // After the document's value: only whitespace may follow ("trailing characters").
  bool finish();

 private:
  void skip_whitespace();
  bool at_end() const { return pos_ >= text_.size(); }
  bool fail_at(std::size_t offset, std::string message);
  bool literal(std::string_view word);
  bool scan_number(Number* value);
  bool scan_string(std::string& out);
  bool scan_escape(std::string& out);
  bool scan_hex4(std::uint32_t& out);
  Step array_step();
  Step object_step(std::string& key);

  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t depth_ = 0;
  bool first_ = true;  // the innermost open container has had no element yet
  std::size_t value_at_ = 0, key_at_ = 0, close_at_ = 0;
};

// Reads a Value as if it were the text it stands for; errors carry no position. A Value holds
// each key once, so duplicate keys never reach a record.
class ValueSource final : public Source {
 public:
  explicit ValueSource(const Value& root) : next_(&root) {}

  bool peek(Kind& kind) override;
  bool null() override;
  bool boolean(bool& out) override;
  bool number(Number& out) override;
  bool string(std::string& out) override;
  bool begin_array() override;
  Step next_element() override;
  bool begin_object() override;
  Step next_key(std::string& key) override;
  bool end_variant() override;
  bool skip() override;
  bool fail(At at, std::string message) override;

 private:
  struct Frame {
    const Value* container;
    std::size_t index;
  };
  bool enter(const Value& container);
  const Value* next_;
  std::vector<Frame> stack_;
};

}  // namespace plat::json
