// Messages of the typed reader, and the codecs that need no template.
//
// What was found, in "invalid type" and "invalid value" messages: null; boolean `true`; integer
// `-12` (beyond 64 bits, its digits as written); floating point `60.0` (the double read, in the
// file's number layout, so 6e1 is also `60.0` and 1e300 is `1e+300`); string "text" (decoded,
// unescaped); sequence; map. What the input spelled out (a text, digits, a variant's name) is
// quoted as plat::unicode::peer_text gives it: at most 1 KiB, controls replaced.
#include "plat/json/codec.hpp"

#include <fmt/format.h>

#include <unordered_map>

#include "plat/json/number.hpp"
#include "plat/unicode.hpp"

namespace plat::json {
namespace {

// Turns what a Source yields into integers, floats, booleans, strings and generic Values, and
// sends a generic Value back out through a Sink. The scalar readers peek at the kind first and
// read only when it fits; otherwise invalid_type describes what was found. The fail_ helpers word
// one message each and hand back the false that Source::fail returns, so a reader can return them
// directly. The error itself stays in the Source, where the first one wins, so a caller must stop
// at the first false.
std::string describe(const Number& n) {
  if (!n.integer) return fmt::format("floating point `{}`", format_f64(n.value));
  if (!n.exact) return fmt::format("integer `{}`", plat::unicode::peer_text(n.literal));
  return fmt::format("integer `{}{}`", n.negative ? "-" : "", n.magnitude);
}

}  // namespace

// Scalars are really read, so a malformed one such as `tru` reports its own syntax error, which
// then stands in place of the type error. Arrays and objects are named from the peeked kind alone
// and stay unconsumed.
bool Source::invalid_type(std::string_view expected) {
  Kind kind{};
  if (!peek(kind)) return false;
  std::string found;
  switch (kind) {
    case Kind::Null:
      if (!null()) return false;
      found = "null";
      break;
    case Kind::Bool: {
      bool b = false;
      if (!boolean(b)) return false;
      found = fmt::format("boolean `{}`", b);
      break;
    }
    case Kind::Number: {
      Number n;
      if (!number(n)) return false;
      found = describe(n);
      break;
    }
    case Kind::String: {
      std::string s;
      if (!string(s)) return false;
      found = fmt::format("string \"{}\"", plat::unicode::peer_text(s));
      break;
    }
    case Kind::Array:
      found = "sequence";
      break;
    case Kind::Object:
      found = "map";
      break;
  }
  return fail(At::Value, fmt::format("invalid type: {}, expected {}", found, expected));
}

std::string Description::text() const {
  if (member.empty()) return fmt::format("{} {}", kind, name);
  return fmt::format("{} {}::{}", kind, name, member);
}

std::string Description::with_elements(std::size_t count) const {
  return fmt::format("{} with {} element{}", text(), count, count == 1 ? "" : "s");
}

// Points at the bracket or brace last closed, so call it once next_key has returned End; earlier,
// that position would belong to some other container.
bool fail_missing_field(Source& in, std::string_view key) {
  return in.fail(At::Close, fmt::format("missing field `{}`", key));
}

// Call this before reading the repeated key's value: an object inside that value would move the
// key position to one of its own keys.
bool fail_duplicate_field(Source& in, std::string_view key) {
  return in.fail(At::Key, fmt::format("duplicate field `{}`", key));
}

bool fail_invalid_length(Source& in, std::size_t position, const Description& what,
                         std::size_t fields) {
  return in.fail(At::Close, fmt::format("invalid length {}, expected {}", position,
                                        what.with_elements(fields)));
}

bool fail_trailing_element(Source& in) {
  // The peek moves the value position onto the extra element; without it the error would point at
  // the element read before. If no value starts here, the peek's own error stands.
  Kind kind{};
  if (!in.peek(kind)) return false;
  return in.fail(At::Value, "trailing characters");
}

// Only `name` comes from the input and goes through peer_text; the expected names are printed as
// given. Three of them read "expected one of `a`, `b`, `c`".
bool fail_unknown_variant(Source& in, At at, std::string_view name,
                          std::span<const std::string_view> expected) {
  std::string list;
  if (expected.empty()) {
    return in.fail(at, fmt::format("unknown variant `{}`, there are no variants",
                                   plat::unicode::peer_text(name)));
  } else if (expected.size() == 1) {
    list = fmt::format("`{}`", expected[0]);
  } else if (expected.size() == 2) {
    list = fmt::format("`{}` or `{}`", expected[0], expected[1]);
  } else {
    list = "one of ";
    for (std::size_t i = 0; i < expected.size(); ++i)
      list += fmt::format("{}`{}`", i == 0 ? "" : ", ", expected[i]);
  }
  return in.fail(
      at, fmt::format("unknown variant `{}`, expected {}", plat::unicode::peer_text(name), list));
}

bool fail_expected_value(Source& in, At at) {
  return in.fail(at, "expected value");
}

bool fail_unit_variant(Source& in, std::string_view expected_kind) {
  return in.fail(At::Value,
                 fmt::format("invalid type: unit variant, expected {} variant", expected_kind));
}

// Both bounds are inclusive. `min` is signed and `max` unsigned so that one function can span the
// ranges of int64 and uint64.
bool read_integer(Source& in, Integer& out, std::int64_t min, std::uint64_t max,
                  std::string_view name) {
  Kind kind{};
  if (!in.peek(kind)) return false;
  if (kind != Kind::Number) return in.invalid_type(name);
  Number n;
  if (!in.number(n)) return false;
  // A fraction or exponent makes it the wrong type even when the value is whole: 60.0 and 6e1 are
  // both refused.
  if (!n.integer)
    return in.fail(At::Value, fmt::format("invalid type: {}, expected {}", describe(n), name));
  // Negated as unsigned because the lowest int64 has no positive counterpart. A min of -128 gives
  // 128; a min of 0 gives 0, which leaves -0 as the one negative accepted.
  const auto min_magnitude = min < 0 ? 0 - static_cast<std::uint64_t>(min) : 0;
  // With min -128, -128 passes (128 <= 128) and -129 does not. Positive numbers are checked
  // against max alone.
  const bool fits = n.exact && (n.negative ? n.magnitude <= min_magnitude || n.magnitude == 0
                                           : n.magnitude <= max);
  if (!fits)
    return in.fail(At::Value, fmt::format("invalid value: {}, expected {}", describe(n), name));
  // Drops the sign of -0, so integer fields hold a plain 0.
  out = Integer{n.negative && n.magnitude != 0, n.magnitude};
  return true;
}

bool read_f32(Source& in, float& out) {
  Kind kind{};
  if (!in.peek(kind)) return false;
  if (kind != Kind::Number) return in.invalid_type("f32");
  Number n;
  if (!in.number(n)) return false;
  // Integer literals are welcome too, even beyond 64 bits, since value holds their nearest double.
  // 1e39 is a fine double but too large for a float, so it fails here.
  const std::optional<float> f = narrow_to_f32(n.value);
  if (!f) return in.fail(At::Value, "number out of range");
  out = *f;
  return true;
}

bool read_f64(Source& in, double& out) {
  Kind kind{};
  if (!in.peek(kind)) return false;
  if (kind != Kind::Number) return in.invalid_type("f64");
  Number n;
  if (!in.number(n)) return false;
  // Catches an integer literal of several hundred digits, which number() delivers as infinity
  // instead of failing.
  if (std::isinf(n.value)) return in.fail(At::Value, "number out of range");
  out = n.value;
  return true;
}

bool Codec<bool>::read(Source& in, bool& out) {
  Kind kind{};
  if (!in.peek(kind)) return false;
  if (kind != Kind::Bool) return in.invalid_type("a boolean");
  return in.boolean(out);
}

bool Codec<std::string>::read(Source& in, std::string& out) {
  Kind kind{};
  if (!in.peek(kind)) return false;
  if (kind != Kind::String) return in.invalid_type("a string");
  return in.string(out);
}

// Recurses once per level, so the call depth is bounded by the limit the Source applies in
// begin_array and begin_object. `out` is meaningful only after true: the null case resets it
// before the literal is checked.
bool Codec<Value>::read(Source& in, Value& out) {
  Kind kind{};
  if (!in.peek(kind)) return false;
  switch (kind) {
    case Kind::Null:
      out = Value{};
      return in.null();
    case Kind::Bool: {
      bool b = false;
      if (!in.boolean(b)) return false;
      out = Value{b};
      return true;
    }
    case Kind::Number: {
      Number n;
      if (!in.number(n)) return false;
      if (n.integer && n.exact) {
        // Unlike read_integer, this keeps the sign of -0, so a generic Value can still give -0.0.
        out = Value{Integer{n.negative, n.magnitude}};
      } else {
        // Integers beyond 64 bits become the nearest double, as any float literal does.
        if (std::isinf(n.value)) return in.fail(At::Value, "number out of range");
        out = Value{n.value};
      }
      return true;
    }
    case Kind::String: {
      std::string s;
      if (!in.string(s)) return false;
      out = Value{std::move(s)};
      return true;
    }
    case Kind::Array: {
      if (!in.begin_array()) return false;
      Array items;
      for (;;) {
        const Step step = in.next_element();
        if (step == Step::Failed) return false;
        if (step == Step::End) break;
        Value item;
        if (!read(in, item)) return false;
        items.push_back(std::move(item));
      }
      out = Value{std::move(items)};
      return true;
    }
    case Kind::Object: {
      if (!in.begin_object()) return false;
      Object object;
      std::unordered_map<std::string, std::size_t> index;  // keeps repeated keys linear
      std::string key;
      for (;;) {
        const Step step = in.next_key(key);
        if (step == Step::Failed) return false;
        if (step == Step::End) break;
        Value item;
        if (!read(in, item)) return false;
        // Maps each key to its place in members; size() is taken before the append, so it is the
        // new member's index. For {"a":1,"b":2,"a":3} the result is a:3, b:2: the last value wins
        // in the first position.
        auto [it, fresh] = index.try_emplace(key, object.size());
        if (fresh) {
          object.members().push_back({key, std::move(item)});
        } else {
          object.members()[it->second].value = std::move(item);
        }
      }
      out = Value{std::move(object)};
      return true;
    }
  }
  // Every kind returns above; this serves only a value outside the enumeration.
  return false;
}

// Recurses as deep as the Value is nested and applies no limit of its own.
void Codec<Value>::write(Sink& s, const Value& v) {
  switch (v.kind()) {
    case Kind::Null:
      s.null();
      break;
    case Kind::Bool:
      s.boolean(*v.boolean());
      break;
    case Kind::Number:
      if (const Integer* i = v.integer()) {
        s.integer(*i);
      } else {
        // Kind::Number covers just Integer and double, so a number that is not an Integer must
        // hold a double.
        s.f64(*v.floating());
      }
      break;
    case Kind::String:
      s.string(*v.string());
      break;
    case Kind::Array:
      s.begin_array();
      for (const Value& item : *v.array())
        write(s, item);
      s.end_array();
      break;
    case Kind::Object:
      s.begin_object();
      for (const Member& m : v.object()->members()) {
        s.key(m.key);
        write(s, m.value);
      }
      s.end_object();
      break;
  }
}

}  // namespace plat::json

namespace plat::json::detail {

// Takes the kind the caller has already peeked. "A" is consumed whole, with `at` set to Value; for
// {"A":1} it stops after the colon with `at` set to Key, so the caller must still read the 1 and
// then call end_variant. `at` tells where an error about the name should point.
bool read_variant_name(Source& in, Kind kind, std::string& name, At& at) {
  if (kind == Kind::String) {
    at = At::Value;
    return in.string(name);
  }
  // Anything but a name or a one-key object is a syntax problem, as is an empty object.
  if (kind != Kind::Object) return fail_expected_value(in, At::Value);
  if (!in.begin_object()) return false;
  const Step step = in.next_key(name);
  if (step == Step::Failed) return false;
  if (step == Step::End) return fail_expected_value(in, At::Close);
  at = At::Key;
  return true;
}

}  // namespace plat::json::detail
