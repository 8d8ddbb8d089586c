// The generic JSON value: what a document holds when no record describes it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace plat::json {

class Value;
struct Member;

// A JSON integer, exact over -2^63 .. 2^64-1. "-0" keeps its sign so that a float read from it is
// -0.0; as an integer it equals 0.
struct Integer {
  bool negative = false;
  std::uint64_t magnitude = 0;

  static Integer of(std::int64_t v);
  static Integer of(std::uint64_t v) { return {false, v}; }
  std::optional<std::int64_t> as_i64() const;
  std::optional<std::uint64_t> as_u64() const;
  double as_double() const;  // the nearest double
  bool operator==(const Integer& o) const;
};

using Array = std::vector<Value>;

// Members in document (or insertion) order; a key appears at most once.
class Object {
 public:
  const Value* find(std::string_view key) const;
  Value* find(std::string_view key);
  // The same for members in byte order of their keys (as sort_keys leaves them), by binary
  // search: what merges of large objects use.
  const Value* find_sorted(std::string_view key) const;
  Value* find_sorted(std::string_view key);
  // Replaces the value of an existing key in place, else appends the member.
  Value& set(std::string key, Value value);
  const std::vector<Member>& members() const { return members_; }
  std::vector<Member>& members() { return members_; }
  std::size_t size() const;
  bool empty() const;
  bool operator==(const Object&) const;

 private:
  std::vector<Member> members_;
};

enum class Kind : std::uint8_t { Null, Bool, Number, String, Array, Object };

// Integers and floats stay apart: 60 is an Integer, 60.0 and 6e1 are doubles.
class Value {
 public:
  Value();
  Value(std::nullptr_t);
  Value(bool b);
  Value(Integer i);
  Value(std::int64_t i);
  Value(std::uint64_t i);
  Value(int i);
  Value(double d);
  Value(std::string s);
  Value(const char* s);
  Value(Array a);
  Value(Object o);

  Kind kind() const;
  bool is_null() const { return data_.index() == 0; }
  const bool* boolean() const { return std::get_if<bool>(&data_); }
  const Integer* integer() const { return std::get_if<Integer>(&data_); }
  const double* floating() const { return std::get_if<double>(&data_); }
  const std::string* string() const { return std::get_if<std::string>(&data_); }
  const Array* array() const { return std::get_if<Array>(&data_); }
  Array* array() { return std::get_if<Array>(&data_); }
  const Object* object() const { return std::get_if<Object>(&data_); }
  Object* object() { return std::get_if<Object>(&data_); }

  bool operator==(const Value&) const = default;  // floats by value: NaN is unequal to itself

 private:
  std::variant<std::monostate, bool, Integer, double, std::string, Array, Object> data_;
};

struct Member {
  std::string key;
  Value value;
  bool operator==(const Member&) const = default;
};

// Defined here, where Member is complete: the containers need it.
inline std::size_t Object::size() const {
  return members_.size();
}
inline bool Object::empty() const {
  return members_.empty();
}
inline Value::Value() = default;
inline Value::Value(std::nullptr_t) {}
inline Value::Value(bool b) : data_(b) {}
inline Value::Value(Integer i) : data_(i) {}
inline Value::Value(std::int64_t i) : data_(Integer::of(i)) {}
inline Value::Value(std::uint64_t i) : data_(Integer::of(i)) {}
inline Value::Value(int i) : data_(Integer::of(std::int64_t{i})) {}
inline Value::Value(double d) : data_(d) {}
inline Value::Value(std::string s) : data_(std::move(s)) {}
inline Value::Value(const char* s) : data_(std::string(s)) {}
inline Value::Value(Array a) : data_(std::move(a)) {}
inline Value::Value(Object o) : data_(std::move(o)) {}

// Orders the members of every object in `value`, at every depth, by key in byte order.
void sort_keys(Value& value);

}  // namespace plat::json
