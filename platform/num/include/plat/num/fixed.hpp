// Fixed notation: a float written with a set number of digits after the point, as status lines
// and descriptions show numbers.
#pragma once

#include <fmt/format.h>

#include <string>

namespace plat::num {

// `digits` digits after the point, rounded from the float's exact value with ties to even
// (0.125 → "0.12", 0.5 → "0"); an ASCII "-" before every negative value, negative zero
// included ("-0.00"); "nan", "inf" and "-inf" for the rest. A negative count means 0.
std::string fixed(float x, int digits);

// A float in a format string: "{:.2}" writes it through fixed() with two digits, so a text
// keeps each precision next to its placeholder. The precision is required: a bad one such as
// "{:x}" fails to compile; a bare "{}" is only caught when formatted (fmt::format_error).
struct Fixed {
  float value = 0.f;
};

}  // namespace plat::num

template <>
struct fmt::formatter<plat::num::Fixed> {
  int digits = 0;

  constexpr auto parse(format_parse_context& ctx) -> format_parse_context::iterator {
    auto it = ctx.begin();
    if (it == ctx.end() || *it != '.') ctx.on_error("Fixed needs a precision, such as {:.2}");
    ++it;
    if (it == ctx.end() || *it < '0' || *it > '9') ctx.on_error("Fixed needs precision digits");
    for (; it != ctx.end() && *it >= '0' && *it <= '9'; ++it) {
      digits = digits * 10 + (*it - '0');
      if (digits > 30) ctx.on_error("Fixed precision above 30");
    }
    if (it != ctx.end() && *it != '}') ctx.on_error("Fixed takes only a precision");
    return it;
  }

  auto format(plat::num::Fixed f, format_context& ctx) const -> format_context::iterator {
    const std::string text = plat::num::fixed(f.value, digits);
    return std::copy(text.begin(), text.end(), ctx.out());
  }
};
