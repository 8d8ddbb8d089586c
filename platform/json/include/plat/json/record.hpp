// Typed records, enumerations and tagged variants: one table per type, declared once, serves
// reading (object or positional form) and writing (object form, declaration order).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

#include "plat/json/codec.hpp"

namespace plat::json {

// ---- Tables a type declares (specializations in namespace plat::json) ----
// Record<T>    name (for messages), fields = std::tuple{field(...), ...} in declaration order;
//              optionally keyed_only = true, which refuses the positional form.
// Enum<E>      name, variants = std::array{named("Name", E::Name), ...}; optionally
//              expecting = "enum X": a value that is neither a name nor a one-key object is then
//              "invalid type: ..., expected enum X" rather than "expected value".
// Variants<V>  name, alternatives = std::tuple{unit_variant<A>("Name"), ...} for a std::variant;
//              optionally expecting, as for Enum
template <class T>
struct Record;
template <class E>
struct Enum;
template <class V>
struct Variants;

// ---- Fields ----
// When a key is missing: a required field fails ("missing field `x`") unless it is a
// std::optional, which becomes none; a defaulted one takes its default. null is accepted only by
// std::optional fields, never in place of a default.
struct Required {};
struct OrDefault {};
inline constexpr OrDefault or_default{};  // the default is the value-initialized M{}

// A default made by a function each time, for values a constexpr table cannot hold (a text, a
// list or a map under g++ 12): field("lang", &S::lang, made_by(default_lang)).
template <class M>
struct MadeBy {
  M (*make)();
};
template <class M>
constexpr MadeBy<M> made_by(M (*make)()) {
  return {make};
}

// Every field is written unless it says otherwise: omit_empty() leaves it out while it is empty
// (an optional without a value, a list, map or text without elements), so that one table still
// serves reading and writing.
template <class T, class M, class Missing, bool OmitEmpty = false>
struct Field {
  std::string_view name;
  M T::*member;
  Missing missing;

  static constexpr bool omits_empty = OmitEmpty;
  constexpr Field<T, M, Missing, true> omit_empty() const { return {name, member, missing}; }
};

template <class T, class M>
constexpr Field<T, M, Required> field(std::string_view name, M T::*member) {
  return {name, member, {}};
}
template <class T, class M>
constexpr Field<T, M, OrDefault> field(std::string_view name, M T::*member, OrDefault) {
  return {name, member, {}};
}
template <class T, class M>
constexpr Field<T, M, M> field(std::string_view name, M T::*member,
                               std::type_identity_t<M> when_missing) {
  return {name, member, when_missing};
}
template <class T, class M>
constexpr Field<T, M, MadeBy<M>> field(std::string_view name, M T::*member,
                                       MadeBy<M> when_missing) {
  return {name, member, when_missing};
}

// ---- Enumerations: a variant name as a string, or {"Name": null} ----
template <class E>
struct Named {
  std::string_view name;
  E value;
};
template <class E>
constexpr Named<E> named(std::string_view name, E value) {
  return {name, value};
}

// ---- Externally tagged variants of a std::variant ----
// unit: "Name" or {"Name": null}; newtype: {"Name": <payload as Codec<A>>}; struct:
// {"Name": <the fields of Record<A>, object or positional>}. Any other key: "expected value".
enum class Shape : std::uint8_t { Unit, Newtype, Struct };
template <class A, Shape S>
struct Alternative {
  using type = A;
  static constexpr Shape shape = S;
  std::string_view name;
};
template <class A>
constexpr Alternative<A, Shape::Unit> unit_variant(std::string_view name) {
  return {name};
}
template <class A>
constexpr Alternative<A, Shape::Newtype> newtype_variant(std::string_view name) {
  return {name};
}
template <class A>
constexpr Alternative<A, Shape::Struct> struct_variant(std::string_view name) {
  return {name};
}

// ---- A type written as one of its members alone ----
// template <> struct plat::json::Codec<Pitch> : Transparent<&Pitch::number> {};
template <class P>
struct MemberOf;
template <class T, class M>
struct MemberOf<M T::*> {
  using owner = T;
  using type = M;
};
template <auto Member>
struct Transparent {
  using T = typename MemberOf<decltype(Member)>::owner;
  using M = typename MemberOf<decltype(Member)>::type;
  static bool read(Source& in, T& out) { return Codec<M>::read(in, out.*Member); }
  static void write(Sink& s, const T& v) { Codec<M>::write(s, v.*Member); }
};

namespace detail {

template <class M>
inline constexpr bool is_optional = false;
template <class M>
inline constexpr bool is_optional<std::optional<M>> = true;

template <class Tuple>
constexpr auto names_of(const Tuple& entries) {
  return std::apply(
      [](const auto&... e) { return std::array<std::string_view, sizeof...(e)>{e.name...}; },
      entries);
}

template <std::size_t N>
constexpr std::size_t index_of(const std::array<std::string_view, N>& names,
                               std::string_view name) {
  std::size_t i = 0;
  while (i < N && names[i] != name)
    ++i;
  return i;
}

// Gives a field the input left out its value when missing; false for a required field.
template <class T, class M, class Missing, bool OmitEmpty>
bool settle(T& out, const Field<T, M, Missing, OmitEmpty>& f) {
  if constexpr (std::is_same_v<Missing, OrDefault>) {
    out.*f.member = M{};
  } else if constexpr (std::is_same_v<Missing, M>) {
    out.*f.member = f.missing;
  } else if constexpr (std::is_same_v<Missing, MadeBy<M>>) {
    out.*f.member = f.missing.make();
  } else if constexpr (is_optional<M>) {
    out.*f.member = std::nullopt;
  } else {
    return false;
  }
  return true;
}

template <class T, class Fields, std::size_t... I>
bool read_field(Source& in, T& out, const Fields& fields, std::size_t index,
                std::index_sequence<I...>) {
  bool ok = false;
  (void)((I == index
              ? (ok = Codec<std::remove_cvref_t<decltype(out.*std::get<I>(fields).member)>>::read(
                     in, out.*std::get<I>(fields).member),
                 true)
              : false) ||
         ...);
  return ok;
}

// Settles, in declaration order, every field not in `given`; the first required one is reported
// by `missing(position, name)`.
template <class T, class Fields, class OnMissing, std::size_t... I>
bool settle_rest(T& out, const Fields& fields, std::uint64_t given, OnMissing&& missing,
                 std::index_sequence<I...>) {
  bool ok = true;
  (void)((ok = ((given >> I) & 1) || settle(out, std::get<I>(fields)) ||
               missing(I, std::get<I>(fields).name)) &&
         ...);
  return ok;
}

template <class T, class Fields>
bool read_keyed(Source& in, T& out, const Fields& fields) {
  constexpr std::size_t n = std::tuple_size_v<Fields>;
  static_assert(n <= 64, "a record has at most 64 fields");
  constexpr auto seq = std::make_index_sequence<n>{};
  const auto names = names_of(fields);
  if (!in.begin_object()) return false;
  std::uint64_t given = 0;
  std::string key;
  for (;;) {
    const Step step = in.next_key(key);
    if (step == Step::Failed) return false;
    if (step == Step::End) break;
    const std::size_t index = index_of(names, key);
    if (index == n) {
      if (!in.skip()) return false;  // unknown keys may repeat; their values are dropped
      continue;
    }
    const std::uint64_t bit = std::uint64_t{1} << index;
    if (given & bit) return fail_duplicate_field(in, key);
    given |= bit;
    if (!read_field(in, out, fields, index, seq)) return false;
  }
  return settle_rest(
      out, fields, given,
      [&](std::size_t, std::string_view name) { return fail_missing_field(in, name); }, seq);
}

template <class T, class Fields>
bool read_positional(Source& in, T& out, const Fields& fields, const Description& what) {
  constexpr std::size_t n = std::tuple_size_v<Fields>;
  constexpr auto seq = std::make_index_sequence<n>{};
  if (!in.begin_array()) return false;
  std::size_t count = 0;
  bool closed = false;
  for (; count < n; ++count) {
    const Step step = in.next_element();
    if (step == Step::Failed) return false;
    if (step == Step::End) {
      closed = true;
      break;
    }
    if (!read_field(in, out, fields, count, seq)) return false;
  }
  if (!closed) {
    const Step step = in.next_element();
    if (step == Step::Failed) return false;
    if (step == Step::Item) return fail_trailing_element(in);
  }
  const std::uint64_t given = count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
  return settle_rest(
      out, fields, given,
      [&](std::size_t position, std::string_view) {
        return fail_invalid_length(in, position, what, n);
      },
      seq);
}

template <class T, class Fields>
bool read_record(Source& in, T& out, const Fields& fields, const Description& what,
                 bool positional = true) {
  Kind kind{};
  if (!in.peek(kind)) return false;
  if (kind == Kind::Object) return read_keyed(in, out, fields);
  if (kind == Kind::Array && positional) return read_positional(in, out, fields, what);
  return in.invalid_type(what.text());
}

template <class M>
bool is_empty(const M& v) {
  if constexpr (is_optional<M>) {
    return !v.has_value();
  } else {
    return v.empty();
  }
}

template <class T, class F>
void write_field(Sink& s, const T& v, const F& f) {
  using M = std::remove_cvref_t<decltype(v.*f.member)>;
  if constexpr (F::omits_empty) {
    if (is_empty(v.*f.member)) return;
  }
  s.key(f.name);
  Codec<M>::write(s, v.*f.member);
}

template <class T, class Fields>
void write_record(Sink& s, const T& v, const Fields& fields) {
  s.begin_object();
  std::apply([&](const auto&... f) { (write_field(s, v, f), ...); }, fields);
  s.end_object();
}

// Reads the key of a one-key variant object, or the bare string; `at` says which it was.
bool read_variant_name(Source& in, Kind kind, std::string& name, At& at);

}  // namespace detail

template <class T>
concept HasRecord = requires {
  Record<T>::name;
  Record<T>::fields;
};
template <class E>
concept HasEnum = requires {
  Enum<E>::name;
  Enum<E>::variants;
};
template <class V>
concept HasVariants = requires {
  Variants<V>::name;
  Variants<V>::alternatives;
};

template <HasRecord T>
struct Codec<T> {
  static bool read(Source& in, T& out) {
    constexpr bool positional = [] {
      if constexpr (requires { Record<T>::keyed_only; }) {
        return !Record<T>::keyed_only;
      } else {
        return true;
      }
    }();
    return detail::read_record(in, out, Record<T>::fields, {"struct", Record<T>::name}, positional);
  }
  static void write(Sink& s, const T& v) { detail::write_record(s, v, Record<T>::fields); }
};

template <HasEnum E>
struct Codec<E> {
  static bool read(Source& in, E& out) {
    constexpr auto& variants = Enum<E>::variants;
    constexpr auto names = detail::names_of(variants);
    Kind kind{};
    if (!in.peek(kind)) return false;
    // Some enums name themselves when given a value of another type ("expected enum Style");
    // the rest report it as a syntax problem ("expected value").
    if constexpr (requires { Enum<E>::expecting; }) {
      if (kind != Kind::String && kind != Kind::Object) return in.invalid_type(Enum<E>::expecting);
    }
    std::string name;
    At at = At::Value;
    if (!detail::read_variant_name(in, kind, name, at)) return false;
    const std::size_t index = detail::index_of(names, name);
    if (index == names.size()) return fail_unknown_variant(in, at, name, names);
    out = variants[index].value;
    if (kind == Kind::String) return true;
    Kind inner{};
    if (!in.peek(inner)) return false;
    if (inner != Kind::Null)
      return in.invalid_type(Description{"unit variant", Enum<E>::name, names[index]}.text());
    return in.null() && in.end_variant();
  }
  static void write(Sink& s, E v) {
    for (const auto& n : Enum<E>::variants) {
      if (n.value == v) return s.string(n.name);
    }
    s.null();  // a value outside the table has no name to write
  }
};

template <HasVariants V>
struct Codec<V> {
  static constexpr auto& alternatives = Variants<V>::alternatives;
  static constexpr std::size_t count =
      std::tuple_size_v<std::remove_cvref_t<decltype(alternatives)>>;

  static bool read(Source& in, V& out) {
    constexpr auto names = detail::names_of(alternatives);
    Kind kind{};
    if (!in.peek(kind)) return false;
    if constexpr (requires { Variants<V>::expecting; }) {
      if (kind != Kind::String && kind != Kind::Object)
        return in.invalid_type(Variants<V>::expecting);
    }
    std::string name;
    At at = At::Value;
    if (!detail::read_variant_name(in, kind, name, at)) return false;
    const std::size_t index = detail::index_of(names, name);
    if (index == count) return fail_unknown_variant(in, at, name, names);
    return read_at(in, out, kind == Kind::String, index, std::make_index_sequence<count>{});
  }

  static void write(Sink& s, const V& v) {
    std::visit(
        [&](const auto& payload) {
          using A = std::remove_cvref_t<decltype(payload)>;
          std::apply([&](const auto&... alt) { (write_if<A>(s, payload, alt), ...); },
                     alternatives);
        },
        v);
  }

 private:
  template <std::size_t... I>
  static bool read_at(Source& in, V& out, bool bare, std::size_t index, std::index_sequence<I...>) {
    bool ok = false;
    (void)((I == index ? (ok = read_one(in, out, bare, std::get<I>(alternatives)), true) : false) ||
           ...);
    return ok;
  }

  template <class A, Shape S>
  static bool read_one(Source& in, V& out, bool bare, const Alternative<A, S>& alt) {
    if (bare) {
      if constexpr (S == Shape::Unit) {
        out = A{};
        return true;
      } else {
        return fail_unit_variant(in, S == Shape::Struct ? "struct" : "newtype");
      }
    }
    A payload{};
    if constexpr (S == Shape::Unit) {
      Kind inner{};
      if (!in.peek(inner)) return false;
      if (inner != Kind::Null)
        return in.invalid_type(Description{"unit variant", Variants<V>::name, alt.name}.text());
      if (!in.null()) return false;
    } else if constexpr (S == Shape::Newtype) {
      if (!Codec<A>::read(in, payload)) return false;
    } else {
      if (!detail::read_record(in, payload, Record<A>::fields,
                               {"struct variant", Variants<V>::name, alt.name}))
        return false;
    }
    out = std::move(payload);
    return in.end_variant();
  }

  template <class A, class Alt>
  static void write_if(Sink& s, const A& payload, const Alt& alt) {
    if constexpr (std::is_same_v<typename Alt::type, A>) {
      if constexpr (Alt::shape == Shape::Unit) {
        s.string(alt.name);
      } else {
        s.begin_object();
        s.key(alt.name);
        if constexpr (Alt::shape == Shape::Newtype) {
          Codec<A>::write(s, payload);
        } else {
          detail::write_record(s, payload, Record<A>::fields);
        }
        s.end_object();
      }
    }
  }
};

}  // namespace plat::json
