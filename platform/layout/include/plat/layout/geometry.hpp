// Geometry of the layout engine: sizes, points, per-side rectangles and available space.
// Everything is in logical pixels as 32-bit floats.
#pragma once

#include <cstdint>
#include <optional>

namespace plat::layout {

template <class T>
struct Size {
  T width{};
  T height{};
};

template <class T>
struct Point {
  T x{};
  T y{};
};

// What a side takes when an initialiser leaves it out: the type's own default.
template <class T>
struct ValueInitialized {
  static constexpr T value() { return T{}; }
};

// One value per side of a box, in CSS's order: top, right, bottom, left, so a positional and a
// designated initialiser mean the same box. A side left out takes `Unset::value()`.
template <class T, class Unset = ValueInitialized<T>>
struct Sides {
  T top = Unset::value();
  T right = Unset::value();
  T bottom = Unset::value();
  T left = Unset::value();

  // The same value on every side.
  static constexpr Sides all(T v) { return {.top = v, .right = v, .bottom = v, .left = v}; }
  // `horizontal` on the left and right, `vertical` on the top and bottom.
  static constexpr Sides axes(T horizontal, T vertical) {
    return {.top = vertical, .right = horizontal, .bottom = vertical, .left = horizontal};
  }
};

// A pair of values along one axis.
template <class T>
struct Line {
  T start{};
  T end{};
};

enum class AvailableKind : std::uint8_t { Definite, MinContent, MaxContent };

// The room a box may take along one axis: a definite amount, or the box's min-content or
// max-content size.
struct AvailableSpace {
  AvailableKind kind = AvailableKind::MaxContent;
  float value = 0.0f;  // only meaningful when kind is Definite

  static constexpr AvailableSpace definite(float v) { return {AvailableKind::Definite, v}; }
  static constexpr AvailableSpace min_content() { return {AvailableKind::MinContent, 0.0f}; }
  static constexpr AvailableSpace max_content() { return {AvailableKind::MaxContent, 0.0f}; }
  constexpr bool is_definite() const { return kind == AvailableKind::Definite; }
  constexpr std::optional<float> as_option() const {
    return is_definite() ? std::optional<float>(value) : std::nullopt;
  }
};

}  // namespace plat::layout
