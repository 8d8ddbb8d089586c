// plat::json — the strict JSON reader and writer behind every file and wire format of korin.
//
// Contents
//   error.hpp   Error {message, position}; to_string gives "... at line L column C".
//   value.hpp   Value: null, bool, Integer (exact 64-bit), double, string, Array, Object
//               (member order kept, each key once); sort_keys.
//   number.hpp  format_f32 / format_f64: shortest round-trip text ("120.0", "1e+13", "1.5e-7").
//   source.hpp  Source: where typed reading pulls values from (TextSource, ValueSource).
//   sink.hpp    Sink: where typed writing puts them (TextWriter Pretty or Compact, ValueWriter).
//   codec.hpp   Codec<T> for scalars, lists, optionals, string maps and Value; the entry points
//               from_text, from_value, to_text, to_value and parse.
//   record.hpp  the tables a type declares once: Record (fields), Enum (names), Variants
//               (externally tagged std::variant), Transparent (a one-member wrapper).
//
// Reading rules every document gets: strict JSON only (no comments, no trailing commas); a record
// is an object in any key order or an array of its fields in declaration order; unknown keys are
// skipped (iteratively, not counted against the depth limit of 127 levels) and may repeat; a known
// key twice is "duplicate field `x`"; integers never come from floats ("60.0" is no u8); a float
// field reads text -> nearest double -> nearest float and refuses what rounds to infinity.
//
// Declaring a record (the table also gives the object key order when writing):
//
//   struct Point {
//     float x = 0.f;
//     float y = 0.f;
//     std::optional<std::string> label;
//     std::vector<std::string> tags;
//   };
//
//   template <>
//   struct plat::json::Record<Point> {
//     static constexpr std::string_view name = "Point";  // "expected struct Point"
//     static constexpr auto fields = std::tuple{
//         field("x", &Point::x),          // required
//         field("y", &Point::y, 0.f),     // 0.0 when the key is missing (null is still refused)
//         field("label", &Point::label),  // optional: missing or null is none
//         field("tags", &Point::tags, or_default).omit_empty(),  // written only when not empty
//         // made_by(fn): the value when missing is fn(), for texts, lists and maps
//     };
//   };
//
//   auto p = plat::json::from_text<Point>(R"({"x": 1.5})");   // or [1.5, 2.0, null]
//   std::string text = plat::json::to_text(*p);               // pretty, keys in table order
#pragma once

#include "plat/json/codec.hpp"
#include "plat/json/error.hpp"
#include "plat/json/number.hpp"
#include "plat/json/record.hpp"
#include "plat/json/sink.hpp"
#include "plat/json/source.hpp"
#include "plat/json/value.hpp"
