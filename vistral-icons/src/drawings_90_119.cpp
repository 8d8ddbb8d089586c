// The drawings of icons 90 to 119, in value order.
#include <cmath>
#include <numbers>

#include "drawings.hpp"

namespace vistral_icons::detail {

BezPath path_paste() {
  Trazo t;
  t.m(9, 5).l(5.5, 5).l(5.5, 20.5).l(18.5, 20.5).l(18.5, 5).l(15, 5);
  t.m(9, 7).l(9, 3.5).l(15, 3.5).l(15, 7).z();
  return t.done();
}

BezPath path_duplicate() {
  Trazo t;
  t.m(15, 7.5).l(15, 4).l(4, 4).l(4, 15).l(7.5, 15);
  t.m(7.5, 7.5).l(16.5, 7.5).l(16.5, 16.5).l(7.5, 16.5).z();
  t.m(19.5, 15.5).l(19.5, 21);
  // Centred on (19.5, 18.25), this bar ends at x = 22.2, which is why the grid test lists
  // duplicate among the icons allowed past 22.
  t.m(16.8, 18.25).l(22.2, 18.25);
  return t.done();
}

BezPath path_crop() {
  Trazo t;
  t.m(7, 2.5).l(7, 17).l(21.5, 17);
  t.m(2.5, 7).l(17, 7).l(17, 21.5);
  return t.done();
}

BezPath path_trim() {
  Trazo t;
  t.m(9, 9).l(15, 9).l(15, 15).l(9, 15).z();
  t.m(4, 7.5).l(4, 4).l(7.5, 4);
  t.m(16.5, 4).l(20, 4).l(20, 7.5);
  t.m(20, 16.5).l(20, 20).l(16.5, 20);
  t.m(7.5, 20).l(4, 20).l(4, 16.5);
  return t.done();
}

BezPath path_mask() {
  Trazo t;
  t.m(3.5, 4).l(14.5, 4).l(14.5, 15).l(3.5, 15).z();
  // The frame fills elements 0 to 4, so the ring starts at element 5, where the ring table in
  // icon_test.cpp looks for it.
  t.anillo(15.5, 15.5, 5, 28);
  return t.done();
}

BezPath path_invert() {
  Trazo t;
  t.anillo(12, 12, 8.5, 32);
  t.m(12, 3.5).l(12, 20.5);
  // At y = 8 the ring of radius 8.5 lies at x = 19.5, so this bar stops half a unit inside it. The
  // one at y = 12 can run on to 20.3.
  t.m(14, 8).l(19, 8);
  t.m(14, 12).l(20.3, 12);
  t.m(14, 16).l(19, 16);
  return t.done();
}

// The two branches are the same drawing with x and y swapped: the apex (12, 4) of one is (4, 12)
// in the other. With `vertical` the axis lies flat and the triangles sit above and below it.
BezPath path_mirror(bool vertical) {
  Trazo t;
  if (vertical) {
    t.m(3, 12).l(7, 12);
    t.m(10, 12).l(14, 12);
    t.m(17, 12).l(21, 12);
    t.m(7, 9.5).l(12, 4).l(17, 9.5).z();
    t.m(7, 14.5).l(12, 20).l(17, 14.5).z();
  } else {
    t.m(12, 3).l(12, 7);
    t.m(12, 10).l(12, 14);
    t.m(12, 17).l(12, 21);
    t.m(9.5, 7).l(4, 12).l(9.5, 17).z();
    t.m(14.5, 7).l(20, 12).l(14.5, 17).z();
  }
  return t.done();
}

BezPath path_square() {
  Trazo t;
  t.m(3.5, 6).l(20.5, 6).l(20.5, 18).l(3.5, 18).z();
  return t.done();
}

BezPath path_circulo() {
  Trazo t;
  // An ellipse with half-axes 8.5 and 6.5. The handles are about 0.552 of them, the usual cubic
  // fit to a quarter turn: 12 - 4.69 = 7.31 and 12 - 3.59 = 8.41.
  t.m(3.5, 12)
      .c(3.5, 8.41, 7.31, 5.5, 12, 5.5)
      .c(16.69, 5.5, 20.5, 8.41, 20.5, 12)
      .c(20.5, 15.59, 16.69, 18.5, 12, 18.5)
      .c(7.31, 18.5, 3.5, 15.59, 3.5, 12)
      .z();
  return t.done();
}

BezPath path_rounded_square() {
  Trazo t;
  // Corners of radius 4 with handles of 2.2, or 0.55 of the radius, so 16 + 2.2 gives 18.2.
  t.m(8, 4)
      .l(16, 4)
      .c(18.2, 4, 20, 5.8, 20, 8)
      .l(20, 16)
      .c(20, 18.2, 18.2, 20, 16, 20)
      .l(8, 20)
      .c(5.8, 20, 4, 18.2, 4, 16)
      .l(4, 8)
      .c(4, 5.8, 5.8, 4, 8, 4)
      .z();
  return t.done();
}

BezPath path_star() {
  Trazo t;
  // Ten vertices 36° apart about (12, 12), alternately 9 and 3.9 away: the second is 12 + 3.9 sin
  // 36° = 14.29 across.
  t.m(12, 3)
      .l(14.29, 8.85)
      .l(20.56, 9.22)
      .l(15.71, 13.21)
      .l(17.29, 19.28)
      .l(12, 15.9)
      .l(6.71, 19.28)
      .l(8.29, 13.21)
      .l(3.44, 9.22)
      .l(9.71, 8.85)
      .z();
  return t.done();
}

BezPath path_hexagon() {
  Trazo t;
  // Vertices 8.5 from (12, 12) every 60°: 8.5 cos 30° = 7.36 gives x = 19.36, and half of 8.5
  // gives y = 7.75.
  t.m(12, 3.5).l(19.36, 7.75).l(19.36, 16.25).l(12, 20.5).l(4.64, 16.25).l(4.64, 7.75).z();
  return t.done();
}

BezPath path_line() {
  Trazo t;
  t.m(6.5, 17.5).l(17.5, 6.5);
  t.m(3.5, 17).l(6.5, 17).l(6.5, 20).l(3.5, 20).z();
  t.m(17.5, 4).l(20.5, 4).l(20.5, 7).l(17.5, 7).z();
  return t.done();
}

BezPath path_flatten() {
  Trazo t;
  t.m(3.5, 12).l(20.5, 12);
  t.m(12, 3.5).l(12, 9);
  t.m(9, 6).l(12, 9).l(15, 6);
  t.m(12, 20.5).l(12, 15);
  t.m(9, 18).l(12, 15).l(15, 18);
  return t.done();
}

// Three quarters of a circle of radius 7 that ends at the top, (12, 5), with the arrowhead's tip
// 0.4 beyond. As y grows downwards, going from the right through the bottom is clockwise. The
// other branch mirrors each x to 24 - x.
BezPath path_rotate(bool clockwise) {
  Trazo t;
  if (clockwise) {
    t.m(19, 12)
        .c(19, 15.87, 15.87, 19, 12, 19)
        .c(8.13, 19, 5, 15.87, 5, 12)
        .c(5, 8.13, 8.13, 5, 12, 5);
    t.m(9.2, 2.3).l(12.4, 5).l(9.2, 7.7);
  } else {
    t.m(5, 12)
        .c(5, 15.87, 8.13, 19, 12, 19)
        .c(15.87, 19, 19, 15.87, 19, 12)
        .c(19, 8.13, 15.87, 5, 12, 5);
    t.m(14.8, 2.3).l(11.6, 5).l(14.8, 7.7);
  }
  return t.done();
}

BezPath path_shadow() {
  Trazo t;
  t.m(8.5, 8.5).l(20.5, 8.5).l(20.5, 20.5).l(8.5, 20.5).z();
  t.m(3.5, 3.5).l(15.5, 3.5).l(15.5, 15.5).l(3.5, 15.5).z();
  return t.done();
}

BezPath path_brightness() {
  Trazo t;
  t.anillo(12, 12, 4.5, 24);
  t.m(12, 2.5).l(12, 5.5);
  t.m(12, 18.5).l(12, 21.5);
  t.m(2.5, 12).l(5.5, 12);
  t.m(18.5, 12).l(21.5, 12);
  // The diagonal rays run from about 6.5 to 9.5 from the centre, like the upright and level ones.
  t.m(5.3, 5.3).l(7.4, 7.4);
  t.m(16.6, 16.6).l(18.7, 18.7);
  t.m(18.7, 5.3).l(16.6, 7.4);
  t.m(7.4, 16.6).l(5.3, 18.7);
  return t.done();
}

BezPath path_contrast() {
  Trazo t;
  t.m(4, 4).l(20, 4).l(20, 20).l(4, 20).z();
  t.m(20, 4).l(4, 20);
  t.m(11, 4).l(4, 11);
  t.m(16, 4).l(4, 16);
  return t.done();
}

BezPath path_color_wheel() {
  Trazo t;
  t.anillo(12, 12, 8.5, 32);
  t.m(12, 12).l(12, 3.5);
  // The spokes are 120° apart and end on the ring, at 8.5 from the centre.
  t.m(12, 12).l(19.36, 16.25);
  t.m(12, 12).l(4.64, 16.25);
  return t.done();
}

BezPath path_blur() {
  Trazo t;
  t.m(12, 4).l(4, 4).l(4, 20).l(12, 20);
  t.m(14.5, 5.5).l(14.5, 18.5);
  t.m(17.5, 7.5).l(17.5, 16.5);
  t.m(20, 9.5).l(20, 14.5);
  return t.done();
}

BezPath path_levels() {
  Trazo t;
  t.m(3.5, 20).l(20.5, 20);
  t.m(6, 20).l(6, 15);
  t.m(9, 20).l(9, 9);
  t.m(12, 20).l(12, 4.5);
  t.m(15, 20).l(15, 11);
  t.m(18, 20).l(18, 16);
  return t.done();
}

BezPath path_curve() {
  Trazo t;
  t.m(4, 4).l(20, 4).l(20, 20).l(4, 20).z();
  t.m(4, 20).c(15, 20.5, 9, 3.5, 20, 4);
  return t.done();
}

BezPath path_segment() {
  Trazo t;
  t.m(8, 18.5).c(5, 14, 7, 6.5, 12, 6.5).c(17, 6.5, 19, 14, 16, 18.5).z();
  t.m(3.5, 8).l(3.5, 12);
  t.m(3.5, 15).l(3.5, 19);
  t.m(20.5, 8).l(20.5, 12);
  t.m(20.5, 15).l(20.5, 19);
  return t.done();
}

BezPath path_heart() {
  Trazo t;
  // The right half mirrors the left about x = 12. The outer handles at x = 2 and 22 already touch
  // the limits of the grid test, which measures control points as well as the curve.
  t.m(12, 20.5)
      .c(3, 14.5, 2, 10.5, 3.5, 7.5)
      .c(5.5, 3.5, 10.5, 4, 12, 8)
      .c(13.5, 4, 18.5, 3.5, 20.5, 7.5)
      .c(22, 10.5, 21, 14.5, 12, 20.5)
      .z();
  return t.done();
}

BezPath path_upscale() {
  Trazo t;
  t.m(4, 13).l(11, 13).l(11, 20).l(4, 20).z();
  t.m(13, 11).l(20.5, 3.5);
  t.m(14.5, 3.5).l(20.5, 3.5).l(20.5, 9.5);
  return t.done();
}

// The second branch mirrors the first, x becoming 24 - x, but its elements come in another order.
BezPath path_list_skip(bool previous) {
  Trazo t;
  if (previous) {
    t.m(4, 6).l(4, 18);
    t.m(11, 7).l(11, 17).l(5, 12).z();
    t.m(14, 7.5).l(20, 7.5);
    t.m(14, 12).l(20, 12);
    t.m(14, 16.5).l(20, 16.5);
  } else {
    t.m(4, 7.5).l(10, 7.5);
    t.m(4, 12).l(10, 12);
    t.m(4, 16.5).l(10, 16.5);
    t.m(13, 7).l(13, 17).l(19, 12).z();
    t.m(20, 6).l(20, 18);
  }
  return t.done();
}

BezPath path_eye() {
  Trazo t;
  t.m(2, 12).q(12, 2.5, 22, 12).q(12, 21.5, 2, 12).z();
  // The outline takes four elements, so the ring begins at element 4, as the ring test expects.
  t.anillo(12, 12, 3.2, 20);
  return t.done();
}

}  // namespace vistral_icons::detail
