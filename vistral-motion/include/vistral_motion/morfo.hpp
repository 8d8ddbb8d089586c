// Polyline routines for morphing one shape into another, in double precision: points along an
// arc, the unit normals of a polyline's segments, and how many samples each edge of a closed
// polyline gets when it is resampled by length. Index ranges are half-open: [desde, hasta).
// An argument that breaks a routine's promise (an index past the end, no steps, no points) is a
// programming error and stops the process.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "plat/vector/geometry.hpp"

namespace vistral_motion::morfo {

using plat::vector::Point;

// The circle arc from angle `inicio` (radians, clockwise on screen from the rightmost point)
// sweeping `barrido`, in `pasos` steps (at least 1).
struct Arco {
  Point centro;
  double radio = 0.0;
  double inicio = 0.0;
  double barrido = 0.0;
  std::size_t pasos = 1;
};

// For each i of [desde, hasta): the point at angle inicio + (i / pasos) × barrido. Indices past
// `pasos` continue the arc beyond its end.
std::vector<Point> arco_entre(const Arco& arco, std::size_t desde, std::size_t hasta);

// For each i of [desde, hasta): the unit left normal (−dy, dx) / |d| of the segment
// d = linea[i + 1] − linea[i]; a segment of zero length gives a zero normal, never NaN.
std::vector<Point> banda(std::span<const Point> linea, std::size_t desde, std::size_t hasta);

// For each edge i → i + 1 of the closed polyline (the last edge back to the first point), the
// samples it gets out of `muestras`: max(floor(length × muestras / perimeter), 1), saturating.
std::vector<std::size_t> remuestrear(std::span<const Point> cerrada, std::size_t muestras);

}  // namespace vistral_motion::morfo
