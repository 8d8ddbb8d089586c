// Arithmetic on the engine's values: optional floats, sizes, sides and available space, and
// the main and cross views of them along a flex axis.
#pragma once

#include <algorithm>
#include <cmath>

#include "opt_float.hpp"
#include "plat/layout/geometry.hpp"

namespace plat::layout::detail {

// --- optional arithmetic: an absent operand leaves the other value as it is ---
inline OptF add(OptF a, OptF b) {
  // The first operand decides presence: add(5, absent) is 5, but add(absent, 5) is absent. The
  // OptF overloads of sub, max_of and min_of follow the same rule.
  return a && b ? OptF(*a + *b) : a;
}
inline OptF sub(OptF a, OptF b) {
  return a && b ? OptF(*a - *b) : a;
}
inline OptF max_of(OptF a, OptF b) {
  return a && b ? OptF(std::max(*a, *b)) : a;
}
inline OptF min_of(OptF a, OptF b) {
  return a && b ? OptF(std::min(*a, *b)) : a;
}
// A plain float first operand always gives a plain float, so an absent bound simply has no effect.
inline float max_of(float a, OptF b) {
  return b ? std::max(a, *b) : a;
}
inline float min_of(float a, OptF b) {
  return b ? std::min(a, *b) : a;
}
// CSS clamping: the maximum applies first and the minimum wins over it.
inline float clamp(float v, OptF lo, OptF hi) {
  // With v 100, lo 80 and hi 60 the maximum gives 60 and the minimum then raises it to 80.
  // std::clamp could not stand in here, as it is undefined when lo exceeds hi.
  return max_of(min_of(v, hi), lo);
}
// An absent value stays absent: a minimum does not turn an unknown size into a known one.
inline OptF clamp(OptF v, OptF lo, OptF hi) {
  return v ? OptF(clamp(*v, lo, hi)) : v;
}

template <class T, class F>
Size<T> map(Size<T> s, F f) {
  return {f(s.width), f(s.height)};
}
inline Size<OptF> add(Size<OptF> a, Size<float> b) {
  return {add(a.width, b.width), add(a.height, b.height)};
}
inline Size<OptF> sub(Size<OptF> a, Size<float> b) {
  return {sub(a.width, b.width), sub(a.height, b.height)};
}
inline Size<OptF> clamp(Size<OptF> v, Size<OptF> lo, Size<OptF> hi) {
  return {clamp(v.width, lo.width, hi.width), clamp(v.height, lo.height, hi.height)};
}
inline Size<OptF> max_of(Size<OptF> a, Size<float> b) {
  return {max_of(a.width, b.width), max_of(a.height, b.height)};
}
// a where present, else b.
inline Size<OptF> or_else(Size<OptF> a, Size<OptF> b) {
  // Chosen per axis, so the result can take its width from a and its height from b.
  return {a.width ? a.width : b.width, a.height ? a.height : b.height};
}
inline Size<float> value_or(Size<OptF> a, Size<float> b) {
  return {a.width.value_or(b.width), a.height.value_or(b.height)};
}
// Both axes come out present, zeros included: 0 is a known size, not a missing one.
inline Size<OptF> some(Size<float> s) {
  return {s.width, s.height};
}
inline Size<float> max_of(Size<float> a, Size<float> b) {
  return {std::max(a.width, b.width), std::max(a.height, b.height)};
}

inline AvailableSpace sub(AvailableSpace a, float b) {
  // Only a definite space has a value to reduce; the other kinds pass through unchanged. The
  // difference is not held at zero here: 10 less 30 passes -20 on.
  return a.is_definite() ? AvailableSpace::definite(a.value - b) : a;
}
inline AvailableSpace clamp(AvailableSpace a, OptF lo, OptF hi) {
  return a.is_definite() ? AvailableSpace::definite(clamp(a.value, lo, hi)) : a;
}
// A known size turns the available space definite.
inline AvailableSpace set(AvailableSpace a, OptF v) {
  return v ? AvailableSpace::definite(*v) : a;
}
inline bool roughly_equal(AvailableSpace a, AvailableSpace b) {
  // Values are compared only when both spaces are definite. The tolerance is absolute, and above
  // 16 neighbouring floats lie further apart than 1e-6, so there it amounts to exact equality.
  if (a.kind != b.kind) return false;
  return a.kind != AvailableKind::Definite || std::abs(a.value - b.value) < 1e-6f;
}

inline float horizontal(const Sides<float>& s) {
  return s.left + s.right;
}
inline float vertical(const Sides<float>& s) {
  return s.top + s.bottom;
}
inline Size<float> sum_axes(const Sides<float>& s) {
  // Top 1, right 2, bottom 3 and left 4 give width 6 and height 4.
  return {horizontal(s), vertical(s)};
}
inline Sides<float> operator+(const Sides<float>& a, const Sides<float>& b) {
  return {.top = a.top + b.top,
          .right = a.right + b.right,
          .bottom = a.bottom + b.bottom,
          .left = a.left + b.left};
}

// --- axis helpers: row means the main axis is horizontal ---
template <class T>
T& main_of(Size<T>& s, bool row) {
  // Returns a reference so that callers can assign through it; a const size or a temporary picks
  // the by-value overload below instead.
  return row ? s.width : s.height;
}
template <class T>
T& cross_of(Size<T>& s, bool row) {
  return row ? s.height : s.width;
}
// Read by value, so that a size built in registers can stay there.
template <class T>
T main_of(const Size<T>& s, bool row) {
  return row ? s.width : s.height;
}
template <class T>
T cross_of(const Size<T>& s, bool row) {
  return row ? s.height : s.width;
}
template <class T>
Size<T> from_main_cross(T main, T cross, bool row) {
  // The inverse of main_of and cross_of: main 30 and cross 10 give width 10 and height 30 when row
  // is false.
  return row ? Size<T>{main, cross} : Size<T>{cross, main};
}
template <class T>
T& main_start(Sides<T>& s, bool row) {
  // Start means the physical left or top. A reversed flex direction is not considered here, so a
  // caller that handles one must swap start and end itself.
  return row ? s.left : s.top;
}
template <class T>
T& main_end(Sides<T>& s, bool row) {
  return row ? s.right : s.bottom;
}
template <class T>
T& cross_start(Sides<T>& s, bool row) {
  // The cross axis runs the other way: for a row it starts at the top, for a column at the left.
  return row ? s.top : s.left;
}
template <class T>
T& cross_end(Sides<T>& s, bool row) {
  return row ? s.bottom : s.right;
}
template <class T>
T main_start(const Sides<T>& s, bool row) {
  return row ? s.left : s.top;
}
template <class T>
T main_end(const Sides<T>& s, bool row) {
  return row ? s.right : s.bottom;
}
template <class T>
T cross_start(const Sides<T>& s, bool row) {
  return row ? s.top : s.left;
}
template <class T>
T cross_end(const Sides<T>& s, bool row) {
  return row ? s.bottom : s.right;
}
inline float main_sum(const Sides<float>& s, bool row) {
  // For left 4 and right 2 a row gives 6; a column adds top and bottom instead.
  return row ? horizontal(s) : vertical(s);
}
inline float cross_sum(const Sides<float>& s, bool row) {
  return row ? vertical(s) : horizontal(s);
}

}  // namespace plat::layout::detail
