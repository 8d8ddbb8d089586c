/*
 * Measures how wide a prefix of a text is and turns an x position back into a character column.
 * Widths come from a vistral_text engine, either the caller's or the thread's own, unless a
 * MedidorEnAlcance has put a Medidor in the thread's slot for medir_crudo to ask first.
 * col_from_x_pad_m searches over those same widths, so its columns agree with prefix_width_m.
 */
#include <cmath>
#include <memory>

#include "plat/unicode/text.hpp"
#include "text_input/text_input.hpp"
#include "utf8.hpp"

namespace text_input {

namespace {

// This thread's engine, made on its first measurement and kept for the thread's life.
vistral_text::TypesetterProsa& measure_ts() {
  thread_local std::unique_ptr<vistral_text::TypesetterProsa> ts;
  if (!ts) ts = std::make_unique<vistral_text::TypesetterProsa>();
  return *ts;
}

Medidor& slot() {
  thread_local Medidor medidor;
  return medidor;
}

bool ends_in_white_space(std::string_view p) {
  std::size_t at = 0, last = 0;
  while (at < p.size()) {
    last = at;
    at += plat::unicode::next_scalar(p.substr(at)).length;
  }
  return !p.empty() &&
         plat::unicode::is_white_space(plat::unicode::next_scalar(p.substr(last)).value);
}

template <class Measure>
float prefix_with(std::string_view text, std::uint64_t k, Measure&& measure) {
  if (k == 0) return 0.f;
  const std::string_view p = text.substr(0, utf8::byte_of(text, k));
  if (!ends_in_white_space(p)) return measure(p);
  // A closing '0' puts the trailing white space inside the text, so its width counts even if the
  // measurer ignores space at the end; the '0' is then taken off. At 10 px a character, "ab "
  // gives 40 - 10 = 30.
  std::string with_zero(p);
  with_zero += '0';
  return measure(with_zero) - measure("0");
}

}  // namespace

// Scopes nest: each keeps the Medidor it displaced and puts it back. They must end in reverse
// order and on the thread that made them, since the slot is per thread.
MedidorEnAlcance::MedidorEnAlcance(Medidor medidor) : previous_(std::move(slot())) {
  slot() = std::move(medidor);
}

MedidorEnAlcance::~MedidorEnAlcance() {
  slot() = std::move(previous_);
}

float medir_con(vistral_text::TypesetterProsa& ts, std::string_view text, const Metricas& m) {
  if (text.empty()) return 0.f;
  const vistral_text::TextStyle style{.size = m.size,
                                      .align = vistral_text::TextAlign::Start,
                                      .line_height = 1.2f,
                                      .family = m.family,
                                      .weight = 400.f};
  // Read in the cache: a copy of the layout would cost more than the measurement.
  return ts.measure_clamped(text, style, {}).width;
}

float medir_crudo(std::string_view text, const Metricas& m) {
  if (const Medidor& medidor = slot()) return medidor(text, m);
  return medir_con(measure_ts(), text, m);
}

float ancho_con_ts(vistral_text::TypesetterProsa& ts, std::string_view text) {
  return medir_con(ts, text, Metricas{});
}

float prefix_width(std::string_view text, std::uint64_t k) {
  return prefix_width_m(text, k, Metricas{});
}

float prefix_width_m(std::string_view text, std::uint64_t k, const Metricas& m) {
  return prefix_with(text, k, [&](std::string_view s) { return medir_crudo(s, m); });
}

float measure_prefix(vistral_text::TypesetterProsa& ts, std::string_view text, std::uint64_t k,
                     const Metricas& m) {
  return prefix_with(text, k, [&](std::string_view s) { return medir_con(ts, s, m); });
}

std::uint64_t col_from_x_pad_m(std::string_view text, float x, float pad, const Metricas& m) {
  const std::uint64_t n = utf8::count(text);
  const float a = std::max(x - pad, 0.f);
  // Written as a negation so that a NaN x also gives column 0.
  if (!(a > 0.f) || n == 0) return 0;
  // The smallest k in 1..n whose prefix is wider than a.
  std::uint64_t lo = 1, hi = n + 1;
  // The halving needs widths that never shrink as k grows. lo ends at n + 1 when no prefix is
  // wider than a.
  while (lo < hi) {
    const std::uint64_t mid = lo + (hi - lo) / 2;
    if (prefix_width_m(text, mid, m) > a)
      hi = mid;
    else
      lo = mid + 1;
  }
  if (lo > n) return n;
  const float before = prefix_width_m(text, lo - 1, m);
  const float after = prefix_width_m(text, lo, m);
  // The nearer edge of the character wins. At 10 px a character, a = 24 gives lo = 3 and a
  // midpoint of 25, so column 2; a = 26 gives column 3.
  return a < (before + after) / 2.f ? lo - 1 : lo;
}

float float_target(bool focused, const TextInputState& state) {
  return !focused && state.is_empty() ? 0.f : 1.f;
}

}  // namespace text_input
