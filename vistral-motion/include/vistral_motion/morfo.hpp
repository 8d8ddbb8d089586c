// Polyline routines for morphing one shape into another, in double precision: points along an
// arc, the unit normals of a polyline's segments, and how many samples each edge of a closed
// polyline gets when it is resampled by length. Index ranges are half-open: [from, to).
// An argument that breaks a routine's promise (an index past the end, no steps, no points) is a
// programming error and stops the process.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "plat/vector/geometry.hpp"

namespace vistral_motion::morfo {

using plat::vector::Point;

// The circle arc from angle `start` (radians, clockwise on screen from the rightmost point)
// sweeping `sweep`, in `steps` steps (at least 1).
struct Arc {
  Point center;
  double radius = 0.0;
  double start = 0.0;
  double sweep = 0.0;
  std::size_t steps = 1;
};

// For each i of [from, to): the point at angle start + (i / steps) × sweep. Indices past
// `steps` continue the arc beyond its end.
std::vector<Point> arco_entre(const Arc& arc, std::size_t from, std::size_t to);

// For each i of [from, to): the unit left normal (−dy, dx) / |d| of the segment
// d = line[i + 1] − line[i]; a segment of zero length gives a zero normal, never NaN.
std::vector<Point> banda(std::span<const Point> line, std::size_t from, std::size_t to);

// For each edge i → i + 1 of the closed polyline (the last edge back to the first point), the
// samples it gets out of `samples`: max(floor(length × samples / perimeter), 1), saturating.
std::vector<std::size_t> remuestrear(std::span<const Point> closed, std::size_t samples);

}  // namespace vistral_motion::morfo
