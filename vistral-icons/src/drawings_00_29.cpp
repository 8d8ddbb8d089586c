// The drawings of icons 0 to 29, in value order.
#include <cmath>
#include <numbers>

#include "drawings.hpp"

namespace vistral_icons::detail {

// Builds drawings from literal grid coordinates, or from a little trigonometry for the turned
// chevron and the gear. Apart from path_chevron, the functions fill a local Trazo, where each m
// starts a new subpath, and done() moves the path out, leaving that builder spent. No state is
// shared, so calls may come in any order. The page outline built first is also the base of
// path_file_text, so moving its points changes that icon too.
BezPath path_file() {
  Trazo t;
  t.m(6, 3).l(14, 3).l(19, 8).l(19, 21).l(6, 21).z();
  t.m(14, 3).l(14, 8).l(19, 8);
  return t.done();
}

BezPath path_folder() {
  Trazo t;
  t.m(3, 8).l(3, 19).l(21, 19).l(21, 8).l(11, 8).l(9, 5).l(3, 5).z();
  return t.done();
}

BezPath path_folder_open() {
  Trazo t;
  t.m(3, 8).l(3, 19).l(21, 19).l(23, 11).l(7, 11).l(5, 19);
  t.m(3, 8).l(9, 8).l(11, 11).l(21, 11);
  return t.done();
}

BezPath path_save() {
  Trazo t;
  t.m(4, 4).l(17, 4).l(20, 7).l(20, 20).l(4, 20).z();
  t.m(8, 4).l(8, 9).l(15, 9).l(15, 4);
  t.m(7, 13).l(17, 13).l(17, 20).l(7, 20).z();
  return t.done();
}

BezPath path_open() {
  Trazo t;
  t.m(3, 19).l(3, 8).l(9, 8).l(11, 10).l(21, 10).l(21, 19).z();
  t.m(12, 2).l(12, 14);
  t.m(9, 11).l(12, 14).l(15, 11);
  return t.done();
}

BezPath path_plus() {
  Trazo t;
  t.m(12, 5).l(12, 19);
  t.m(5, 12).l(19, 12);
  return t.done();
}

BezPath path_minus() {
  Trazo t;
  t.m(5, 12).l(19, 12);
  return t.done();
}

BezPath path_x() {
  Trazo t;
  t.m(6, 6).l(18, 18);
  t.m(18, 6).l(6, 18);
  return t.done();
}

BezPath path_check() {
  Trazo t;
  t.m(5, 13).l(10, 18).l(20, 6);
  return t.done();
}

BezPath path_edit() {
  Trazo t;
  t.m(4, 20).l(8, 19).l(20, 7).l(17, 4).l(5, 16).z();
  // Both ends lie on the long edges of the shaft (x + y = 21 and x + y = 27), so shifting the
  // shaft means shifting this band with it.
  t.m(14, 7).l(17, 10);
  return t.done();
}

BezPath path_trash() {
  Trazo t;
  t.m(4, 6).l(20, 6);
  t.m(9, 6).l(9, 4).l(15, 4).l(15, 6);
  t.m(6, 6).l(7, 21).l(17, 21).l(18, 6);
  t.m(10, 10).l(10, 17);
  t.m(14, 10).l(14, 17);
  return t.done();
}

// Because y grows downwards, the usual rotation formula turns clockwise here. At 90 degrees the
// tip (12, 8) goes to (16, 12) and the ends to (10, 6) and (10, 18), which points right. Results
// are exact only up to rounding.
BezPath path_chevron(double degrees) {
  const double theta = degrees * std::numbers::pi / 180.0;
  const double cos = std::cos(theta);
  const double sin = std::sin(theta);
  const auto turned = [&](double x, double y) {
    return Point{12.0 + (x - 12.0) * cos - (y - 12.0) * sin,
                 12.0 + (x - 12.0) * sin + (y - 12.0) * cos};
  };
  BezPath path;
  path.move_to(turned(6, 14));
  path.line_to(turned(12, 8));
  path.line_to(turned(18, 14));
  return path;
}

BezPath path_home() {
  Trazo t;
  t.m(3, 12).l(12, 4).l(21, 12);
  t.m(5, 11).l(5, 20).l(19, 20).l(19, 11);
  t.m(10, 20).l(10, 14).l(14, 14).l(14, 20);
  return t.done();
}

BezPath path_search() {
  Trazo t;
  t.anillo(10.5, 10.5, 5.5, 24);
  t.m(14.5, 14.5).l(20, 20);
  return t.done();
}

BezPath path_info() {
  Trazo t;
  t.anillo(12, 12, 9, 32);
  // The dot is a short line, since icons are stroked and never filled; the round caps give it its
  // shape.
  t.m(12, 7).l(12, 8.5);
  t.m(12, 11).l(12, 17);
  return t.done();
}

BezPath path_warning() {
  Trazo t;
  t.m(12, 3).l(22, 21).l(2, 21).z();
  t.m(12, 10).l(12, 15);
  t.m(12, 17.5).l(12, 18.5);
  return t.done();
}

BezPath path_error() {
  Trazo t;
  t.anillo(12, 12, 9, 32);
  t.m(8.5, 8.5).l(15.5, 15.5);
  t.m(15.5, 8.5).l(8.5, 15.5);
  return t.done();
}

BezPath path_bell() {
  Trazo t;
  t.m(5, 17).c(5, 8, 8, 5, 12, 5).c(16, 5, 19, 8, 19, 17).z();
  t.m(3.5, 17).l(20.5, 17);
  t.m(10.5, 20).l(13.5, 20);
  return t.done();
}

BezPath path_settings() {
  // A 16-point star: vertex k at k × 2π / 16, radius 9.5 at even k and 6.5 at odd k.
  Trazo t;
  t.m(21.5, 12);
  // Vertex 0 is the move above, so the loop starts at 1; k = 1 gives about (18.0, 14.5). The close
  // draws the last edge, from vertex 15 back to the start.
  for (int k = 1; k < 16; ++k)
    t.l(en_circulo(12, 12, k % 2 == 0 ? 9.5 : 6.5, k * 2.0 * std::numbers::pi / 16.0));
  t.z();
  t.anillo(12, 12, 3, 16);
  return t.done();
}

BezPath path_more() {
  Trazo t;
  t.anillo(6, 12, 1.5, 12);
  t.anillo(12, 12, 1.5, 12);
  t.anillo(18, 12, 1.5, 12);
  return t.done();
}

BezPath path_play() {
  Trazo t;
  t.m(8, 5).l(8, 19).l(18, 12).z();
  return t.done();
}

BezPath path_pause() {
  Trazo t;
  t.m(9, 6).l(9, 18);
  t.m(15, 6).l(15, 18);
  return t.done();
}

BezPath path_stop() {
  Trazo t;
  t.m(7, 7).l(17, 7).l(17, 17).l(7, 17).z();
  return t.done();
}

// The two branches mirror each other about x = 12: the forward tip at 16 becomes 8 and the bar at
// 17 becomes 7. Edit both together.
BezPath path_skip(bool backwards) {
  Trazo t;
  if (backwards) {
    t.m(7, 6).l(7, 18);
    t.m(17, 6).l(17, 18).l(8, 12).z();
  } else {
    t.m(7, 6).l(7, 18).l(16, 12).z();
    t.m(17, 6).l(17, 18);
  }
  return t.done();
}

BezPath path_seek(bool backwards) {
  Trazo t;
  if (backwards) {
    t.m(11, 6).l(11, 18).l(4, 12).z();
    t.m(20, 6).l(20, 18).l(13, 12).z();
  } else {
    t.m(4, 6).l(4, 18).l(11, 12).z();
    t.m(13, 6).l(13, 18).l(20, 12).z();
  }
  return t.done();
}

}  // namespace vistral_icons::detail
