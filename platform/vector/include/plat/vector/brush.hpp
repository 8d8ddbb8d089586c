// What fills and strokes paint with: solid colours, gradients (linear, radial, sweep) and
// images, and how layers combine with what lies under them.
#pragma once

#include <cstdint>
#include <variant>
#include <vector>

#include "plat/vector/blob.hpp"
#include "plat/vector/geometry.hpp"

namespace plat::vector {

// sRGB channels in 0..1, not premultiplied.
struct Color {
  float r = 0.f;
  float g = 0.f;
  float b = 0.f;
  float a = 1.f;

  Color with_alpha_factor(float f) const { return {r, g, b, a * f}; }
  bool operator==(const Color&) const = default;
};

enum class FillRule : std::uint8_t { NonZero, EvenOdd };

// What a gradient or image shows outside its 0..1 range.
enum class Extend : std::uint8_t { Pad, Repeat, Reflect };

struct ColorStop {
  float offset = 0.f;
  Color color;
  bool operator==(const ColorStop&) const = default;
};

struct LinearGradient {
  Point start;
  Point end;
};

// Two-point conical: circles from (start_center, start_radius) to (end_center, end_radius).
struct RadialGradient {
  Point start_center;
  float start_radius = 0.f;
  Point end_center;
  float end_radius = 0.f;
};

// Around `center`, from start_angle to end_angle in radians; angles grow clockwise on a
// y-down screen, 0 pointing right.
struct SweepGradient {
  Point center;
  float start_angle = 0.f;
  float end_angle = 0.f;
};

// Colours are interpolated in sRGB, then premultiplied.
struct Gradient {
  std::variant<LinearGradient, RadialGradient, SweepGradient> kind;
  Extend extend = Extend::Pad;
  std::vector<ColorStop> stops;
};

enum class ImageFormat : std::uint8_t { Rgba8, Bgra8 };
enum class ImageAlphaType : std::uint8_t { Alpha, AlphaPremultiplied };

// Pixels by data identity: rows of width × 4 bytes in `format`.
struct Image {
  Blob data;
  ImageFormat format = ImageFormat::Rgba8;
  ImageAlphaType alpha_type = ImageAlphaType::Alpha;
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  bool operator==(const Image&) const = default;
};

enum class ImageQuality : std::uint8_t { Low, Medium, High };

// An image as a brush: pixel (i, j) covers the unit square at (i, j) of brush space.
struct ImageBrush {
  Image image;
  Extend x_extend = Extend::Pad;
  Extend y_extend = Extend::Pad;
  ImageQuality quality = ImageQuality::Medium;
  float alpha = 1.f;
};

using Brush = std::variant<Color, Gradient, ImageBrush>;

// How a layer's colours mix with the backdrop (the separable and non-separable blend modes).
enum class Mix : std::uint8_t {
  Normal,
  Multiply,
  Screen,
  Overlay,
  Darken,
  Lighten,
  ColorDodge,
  ColorBurn,
  HardLight,
  SoftLight,
  Difference,
  Exclusion,
  Hue,
  Saturation,
  Color,
  Luminosity,
};

// How a layer is composited onto the backdrop (Porter-Duff).
enum class Compose : std::uint8_t { SrcOver, DestIn, SrcIn, SrcOut, Xor };

struct BlendMode {
  Mix mix = Mix::Normal;
  Compose compose = Compose::SrcOver;
  bool operator==(const BlendMode&) const = default;
};

}  // namespace plat::vector
