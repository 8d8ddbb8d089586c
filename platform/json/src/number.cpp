#include "plat/json/number.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace plat::json {
namespace {

// Lays out the shortest digits that std::to_chars gives in scientific form ("1.5e-07").
template <class F>
std::string format_shortest(F v) {
  if (v == 0) return std::signbit(v) ? "-0.0" : "0.0";
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  const std::string_view sci(buf, static_cast<std::size_t>(r.ptr - buf));

  std::string out;
  std::size_t i = 0;
  if (sci[0] == '-') {
    out += '-';
    i = 1;
  }
  const std::size_t e_pos = sci.find('e');
  std::string digits;
  for (std::size_t k = i; k < e_pos; ++k)
    if (sci[k] != '.') digits += sci[k];
  int exp = 0;
  std::from_chars(sci.data() + e_pos + (sci[e_pos + 1] == '+' ? 2 : 1), sci.data() + sci.size(),
                  exp);

  if (exp >= -6 && exp <= 12) {
    if (exp >= 0) {
      const auto int_len = static_cast<std::size_t>(exp) + 1;
      if (digits.size() <= int_len) {
        out += digits;
        out.append(int_len - digits.size(), '0');
        out += ".0";
      } else {
        out.append(digits, 0, int_len);
        out += '.';
        out.append(digits, int_len);
      }
    } else {
      out += "0.";
      out.append(static_cast<std::size_t>(-exp - 1), '0');
      out += digits;
    }
    return out;
  }
  out += digits[0];
  if (digits.size() > 1) {
    out += '.';
    out.append(digits, 1);
  }
  out += exp < 0 ? "e-" : "e+";
  out += std::to_string(std::abs(exp));
  return out;
}

}  // namespace

std::string format_f32(float v) {
  return format_shortest(v);
}

std::string format_f64(double v) {
  return format_shortest(v);
}

std::optional<double> literal_to_double(std::string_view literal) {
  double d = 0;
  const auto r = std::from_chars(literal.data(), literal.data() + literal.size(), d);
  if (r.ec == std::errc{}) return d;
  // Out of range: decide overflow from underflow by the power of ten of the first non-zero
  // digit, counted from the literal's digits and its (possibly huge) exponent.
  const bool negative = literal.front() == '-';
  long long lead = 0;  // power of ten of the first significant digit, before the exponent
  bool seen_point = false, seen_digit = false;
  long long int_digits = 0, zeros_after_point = 0;
  std::size_t k = negative ? 1 : 0;
  for (; k < literal.size() && literal[k] != 'e' && literal[k] != 'E'; ++k) {
    const char c = literal[k];
    if (c == '.') {
      seen_point = true;
    } else if (!seen_digit && c == '0') {
      if (seen_point) ++zeros_after_point;
    } else {
      if (!seen_digit && seen_point) lead = -zeros_after_point - 1;
      seen_digit = true;
      if (!seen_point) ++int_digits;
    }
  }
  if (!seen_digit) return negative ? -0.0 : 0.0;
  if (int_digits > 0) lead = int_digits - 1;
  long long exp = 0;
  if (k < literal.size()) {
    ++k;
    bool exp_negative = false;
    if (literal[k] == '+' || literal[k] == '-') exp_negative = literal[k++] == '-';
    for (; k < literal.size(); ++k) {
      if (exp < 1'000'000'000) exp = exp * 10 + (literal[k] - '0');
    }
    if (exp_negative) exp = -exp;
  }
  if (lead + exp > 0) return std::nullopt;
  return negative ? -0.0 : 0.0;
}

std::optional<float> narrow_to_f32(double d) {
  // Halfway between FLT_MAX and 2^128: from there on (ties to even) the float is infinite.
  constexpr double limit = 0x1.ffffffp+127;
  if (std::isnan(d)) return std::numeric_limits<float>::quiet_NaN();
  if (std::fabs(d) >= limit) return std::nullopt;
  return static_cast<float>(d);
}

}  // namespace plat::json
