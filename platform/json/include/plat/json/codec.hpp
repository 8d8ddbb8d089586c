// Codec<T>: how one C++ type is read from a Source and written to a Sink, plus the whole-document
// entry points. Scalars, lists, optionals, string maps and Value are here; records, enumerations
// and tagged variants declare their tables in record.hpp.
#pragma once

#include <concepts>
#include <cstdint>
#include <expected>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plat/json/error.hpp"
#include "plat/json/sink.hpp"
#include "plat/json/source.hpp"
#include "plat/json/value.hpp"

namespace plat::json {

// static bool read(Source&, T& out);  false once the source holds the error
// static void write(Sink&, const T&);  never fails
template <class T>
struct Codec;

// The value a reading starts from: T{}, or Codec<T>::blank() for a type without a default.
template <class T>
T blank() {
  if constexpr (requires { Codec<T>::blank(); }) {
    return Codec<T>::blank();
  } else {
    return T{};
  }
}

// What a record or variant is called in messages: "struct Score", "struct variant WaveOp::Gain",
// "unit variant TrackView::Onda".
struct Description {
  std::string_view kind;
  std::string_view name;
  std::string_view member = {};

  std::string text() const;
  std::string with_elements(std::size_t count) const;  // "struct Score with 6 elements"
};

// ---- Messages shared by the codecs (each stores the error and returns false) ----
bool fail_missing_field(Source& in, std::string_view key);
bool fail_duplicate_field(Source& in, std::string_view key);
bool fail_invalid_length(Source& in, std::size_t position, const Description& what,
                         std::size_t fields);
bool fail_trailing_element(Source& in);
bool fail_unknown_variant(Source& in, At at, std::string_view name,
                          std::span<const std::string_view> expected);
bool fail_expected_value(Source& in, At at);
bool fail_unit_variant(Source& in, std::string_view expected_kind);  // a bare string for it

// ---- Scalars ----
// An integer within [min, max], written without fraction or exponent; `name` is "u8", "i32", ...
bool read_integer(Source& in, Integer& out, std::int64_t min, std::uint64_t max,
                  std::string_view name);
// Text → nearest double → nearest float; beyond the float range "number out of range".
bool read_f32(Source& in, float& out);
bool read_f64(Source& in, double& out);

template <>
struct Codec<bool> {
  static bool read(Source& in, bool& out);
  static void write(Sink& s, bool v) { s.boolean(v); }
};

template <>
struct Codec<std::string> {
  static bool read(Source& in, std::string& out);
  static void write(Sink& s, const std::string& v) { s.string(v); }
};

template <>
struct Codec<float> {
  static bool read(Source& in, float& out) { return read_f32(in, out); }
  static void write(Sink& s, float v) { s.f32(v); }
};

template <>
struct Codec<double> {
  static bool read(Source& in, double& out) { return read_f64(in, out); }
  static void write(Sink& s, double v) { s.f64(v); }
};

template <class T>
concept JsonInteger = std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char>;

template <JsonInteger T>
struct Codec<T> {
  static constexpr std::string_view name() {
    constexpr int bits = std::numeric_limits<T>::digits + (std::is_signed_v<T> ? 1 : 0);
    if constexpr (std::is_signed_v<T>) {
      return bits == 8 ? "i8" : bits == 16 ? "i16" : bits == 32 ? "i32" : "i64";
    } else {
      return bits == 8 ? "u8" : bits == 16 ? "u16" : bits == 32 ? "u32" : "u64";
    }
  }
  static bool read(Source& in, T& out) {
    Integer i;
    if (!read_integer(in, i, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), name()))
      return false;
    if constexpr (std::is_signed_v<T>) {
      out = static_cast<T>(*i.as_i64());
    } else {
      out = static_cast<T>(i.magnitude);
    }
    return true;
  }
  static void write(Sink& s, T v) {
    if constexpr (std::is_signed_v<T>) {
      s.integer(Integer::of(static_cast<std::int64_t>(v)));
    } else {
      s.integer(Integer::of(static_cast<std::uint64_t>(v)));
    }
  }
};

// ---- Containers ----
// A list grows one element at a time: its length in the input reserves nothing.
template <class T>
struct Codec<std::vector<T>> {
  static bool read(Source& in, std::vector<T>& out) {
    Kind kind{};
    if (!in.peek(kind)) return false;
    if (kind != Kind::Array) return in.invalid_type("a sequence");
    if (!in.begin_array()) return false;
    out.clear();
    for (;;) {
      const Step step = in.next_element();
      if (step != Step::Item) return step == Step::End;
      T item = blank<T>();
      if (!Codec<T>::read(in, item)) return false;
      out.push_back(std::move(item));
    }
  }
  static void write(Sink& s, const std::vector<T>& v) {
    s.begin_array();
    for (const T& item : v)
      Codec<T>::write(s, item);
    s.end_array();
  }
};

// A pair is an array of its two values.
template <class A, class B>
struct Codec<std::pair<A, B>> {
  static bool read(Source& in, std::pair<A, B>& out) {
    Kind kind{};
    if (!in.peek(kind)) return false;
    if (kind != Kind::Array) return in.invalid_type("a tuple of size 2");
    if (!in.begin_array()) return false;
    if (!element<A>(in, out.first, 0) || !element<B>(in, out.second, 1)) return false;
    const Step step = in.next_element();
    if (step == Step::Failed) return false;
    return step == Step::End || fail_trailing_element(in);
  }
  static void write(Sink& s, const std::pair<A, B>& v) {
    s.begin_array();
    Codec<A>::write(s, v.first);
    Codec<B>::write(s, v.second);
    s.end_array();
  }

 private:
  template <class T>
  static bool element(Source& in, T& out, std::size_t position) {
    const Step step = in.next_element();
    if (step == Step::Failed) return false;
    if (step == Step::End)
      return in.fail(At::Close,
                     "invalid length " + std::to_string(position) + ", expected a tuple of size 2");
    return Codec<T>::read(in, out);
  }
};

// null is none; anything else is read as T.
template <class T>
struct Codec<std::optional<T>> {
  static bool read(Source& in, std::optional<T>& out) {
    Kind kind{};
    if (!in.peek(kind)) return false;
    if (kind == Kind::Null) {
      out.reset();
      return in.null();
    }
    T v = blank<T>();
    if (!Codec<T>::read(in, v)) return false;
    out = std::move(v);
    return true;
  }
  static void write(Sink& s, const std::optional<T>& v) {
    if (v) {
      Codec<T>::write(s, *v);
    } else {
      s.null();
    }
  }
};

// An object of T values, ordered by key in byte order; a key given twice keeps the later value.
template <class T>
struct Codec<std::map<std::string, T>> {
  static bool read(Source& in, std::map<std::string, T>& out) {
    Kind kind{};
    if (!in.peek(kind)) return false;
    if (kind != Kind::Object) return in.invalid_type("a map");
    if (!in.begin_object()) return false;
    out.clear();
    std::string key;
    for (;;) {
      const Step step = in.next_key(key);
      if (step != Step::Item) return step == Step::End;
      T v = blank<T>();
      if (!Codec<T>::read(in, v)) return false;
      out.insert_or_assign(key, std::move(v));
    }
  }
  static void write(Sink& s, const std::map<std::string, T>& v) {
    s.begin_object();
    for (const auto& [k, item] : v) {
      s.key(k);
      Codec<T>::write(s, item);
    }
    s.end_object();
  }
};

// Any JSON value; in an object the later of two equal keys wins, at the first one's place.
template <>
struct Codec<Value> {
  static bool read(Source& in, Value& out);
  static void write(Sink& s, const Value& v);
};

// ---- Whole documents ----
// Text: optional whitespace, one value, optional whitespace; else "trailing characters".
template <class T>
std::expected<T, Error> from_text(std::string_view text) {
  TextSource in(text);
  T out = blank<T>();
  if (Codec<T>::read(in, out) && in.finish()) return out;
  return std::unexpected(in.error().value_or(Error{"invalid JSON", std::nullopt}));
}

template <class T>
std::expected<T, Error> from_value(const Value& value) {
  ValueSource in(value);
  T out = blank<T>();
  if (Codec<T>::read(in, out)) return out;
  return std::unexpected(in.error().value_or(Error{"invalid JSON", std::nullopt}));
}

template <class T>
std::string to_text(const T& value, Layout layout = Layout::Pretty) {
  TextWriter w(layout);
  Codec<T>::write(w, value);
  return w.take();
}

template <class T>
Value to_value(const T& value) {
  ValueWriter w;
  Codec<T>::write(w, value);
  return w.take();
}

// The generic reader: any JSON text as a Value.
inline std::expected<Value, Error> parse(std::string_view text) {
  return from_text<Value>(text);
}

}  // namespace plat::json
