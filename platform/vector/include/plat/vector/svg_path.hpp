// SVG path data ("M 10 10 L 20 20 Z") to a Bézier path. Data that does not parse is an
// error, never a partial path.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "plat/vector/geometry.hpp"

namespace plat::vector {

struct SvgPathError {
  enum class Kind {
    MissingMoveTo,    // the first command is not M or m
    ExpectedCommand,  // neither a command letter nor a number that repeats the last command
    ExpectedNumber,   // a coordinate or radius is missing, malformed or out of range
    ExpectedFlag,     // an arc flag other than 0 or 1
  };
  Kind kind = Kind::ExpectedCommand;
  std::size_t offset = 0;  // byte position in the data where parsing stopped

  bool operator==(const SvgPathError&) const = default;
};

// Spanish display text naming the problem and its byte position.
std::string to_string(const SvgPathError& error);

// All commands of SVG path data, absolute and relative: M L H V C S Q T A Z. Empty data (or
// only white space) is an empty path. H and V become line-to, S and T become cubic and
// quadratic curves with the reflected control point, A becomes cubic curves ending exactly
// on the given point (a zero radius gives a line, an arc to its own start point nothing).
std::expected<BezPath, SvgPathError> parse_svg_path(std::string_view data);

}  // namespace plat::vector
