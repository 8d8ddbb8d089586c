/*
 * Implements the in-memory JSON value: integers as a sign and a 64-bit magnitude, and objects as a
 * sequence of members in insertion order. Lookup by find scans the members in whatever order they
 * stand, while find_sorted is a binary search that needs sort_keys to have run, with no new key
 * set since.
 */
#include "plat/json/value.hpp"

#include <algorithm>
#include <limits>
#include <utility>

namespace plat::json {

Integer Integer::of(std::int64_t v) {
  if (v >= 0) return {false, static_cast<std::uint64_t>(v)};
  // Negate in unsigned arithmetic: -INT64_MIN does not fit in an int64.
  return {true, 0 - static_cast<std::uint64_t>(v)};
}

std::optional<std::int64_t> Integer::as_i64() const {
  constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (!negative) {
    if (magnitude > max) return std::nullopt;
    return static_cast<std::int64_t>(magnitude);
  }
  if (magnitude > max + 1) return std::nullopt;
  // Magnitude 2^63 is INT64_MIN; it is returned here because the cast and negation below cannot
  // represent +2^63.
  if (magnitude == max + 1) return std::numeric_limits<std::int64_t>::min();
  return -static_cast<std::int64_t>(magnitude);
}

std::optional<std::uint64_t> Integer::as_u64() const {
  // Negative zero still reads as 0.
  if (negative && magnitude != 0) return std::nullopt;
  return magnitude;
}

double Integer::as_double() const {
  const auto d = static_cast<double>(magnitude);  // rounds to nearest, like reading the digits
  return negative ? -d : d;
}

bool Integer::operator==(const Integer& o) const {
  return magnitude == o.magnitude && (negative == o.negative || magnitude == 0);
}

const Value* Object::find(std::string_view key) const {
  for (const Member& m : members_)
    if (m.key == key) return &m.value;
  return nullptr;
}

Value* Object::find(std::string_view key) {
  for (Member& m : members_)
    if (m.key == key) return &m.value;
  return nullptr;
}

const Value* Object::find_sorted(std::string_view key) const {
  const auto at = std::lower_bound(
      members_.begin(), members_.end(), key,
      [](const Member& m, std::string_view k) { return std::string_view(m.key) < k; });
  // lower_bound stops at the first key not less than the wanted one, which may be a different key.
  return at != members_.end() && at->key == key ? &at->value : nullptr;
}

Value* Object::find_sorted(std::string_view key) {
  return const_cast<Value*>(std::as_const(*this).find_sorted(key));
}

Value& Object::set(std::string key, Value value) {
  // A repeated key keeps its first position and takes the later value. The returned reference may
  // dangle once another key is added.
  if (Value* existing = find(key)) return *existing = std::move(value);
  members_.push_back({std::move(key), std::move(value)});
  return members_.back().value;
}

bool Object::operator==(const Object& o) const {
  // Member order counts: the same members in another order compare unequal.
  return members_ == o.members_;
}

Kind Value::kind() const {
  // Indexed by the stored alternative, so it must follow their order; integers and floating-point
  // numbers both report Number.
  static constexpr Kind kinds[] = {Kind::Null,   Kind::Bool,  Kind::Number, Kind::Number,
                                   Kind::String, Kind::Array, Kind::Object};
  return kinds[data_.index()];
}

void sort_keys(Value& value) {
  if (Array* a = value.array()) {
    for (Value& v : *a)
      sort_keys(v);
  } else if (Object* o = value.object()) {
    auto& members = o->members();
    std::sort(members.begin(), members.end(),
              [](const Member& x, const Member& y) { return x.key < y.key; });
    for (Member& m : members)
      sort_keys(m.value);
  }
}

}  // namespace plat::json
