// The drawings of icons 60 to 89, in value order.
#include <cmath>
#include <numbers>

#include "drawings.hpp"

namespace vistral_icons::detail {

// Builds drawings whose parts are placed to meet by coordinates alone: nothing computes an
// intersection, so moving one part usually means moving its neighbours. Since strokes hide nothing
// beneath them, overlapping shapes are drawn with their covered edges left out. path_select_all
// reuses the finished path_marquee; path_refresh computes its arrow tip from the arc's own
// numbers.
BezPath path_lock() {
  Trazo t;
  t.m(6, 11).l(18, 11).l(18, 20).l(6, 20).z();
  t.m(8.5, 11).l(8.5, 8).c(8.5, 5, 15.5, 5, 15.5, 8).l(15.5, 11);
  return t.done();
}

BezPath path_key() {
  Trazo t;
  t.anillo(8, 8, 3.5, 18);
  t.m(10.5, 10.5).l(19, 19);
  t.m(16.5, 16.5).l(19, 14);
  return t.done();
}

BezPath path_monitor() {
  Trazo t;
  t.m(3, 5).l(21, 5).l(21, 16).l(3, 16).z();
  t.m(9.5, 19).l(14.5, 19);
  t.m(12, 16).l(12, 19);
  return t.done();
}

BezPath path_sparkle() {
  Trazo t;
  t.m(12, 3)
      .l(13.7, 10.3)
      .l(21, 12)
      .l(13.7, 13.7)
      .l(12, 21)
      .l(10.3, 13.7)
      .l(3, 12)
      .l(10.3, 10.3)
      .z();
  return t.done();
}

BezPath path_mic() {
  Trazo t;
  t.m(9, 6).c(9, 3.5, 15, 3.5, 15, 6).l(15, 11).c(15, 13.5, 9, 13.5, 9, 11).z();
  t.m(6.5, 11).c(6.5, 16, 17.5, 16, 17.5, 11);
  t.m(12, 16).l(12, 20);
  t.m(8.5, 20).l(15.5, 20);
  return t.done();
}

BezPath path_mouse() {
  Trazo t;
  t.m(7, 8).c(7, 4, 17, 4, 17, 8).l(17, 16).c(17, 20, 7, 20, 7, 16).z();
  // The button line starts on the outline: the top curve peaks at (8 + 6 × 4 + 8) / 8 = 5.
  t.m(12, 5).l(12, 9);
  return t.done();
}

BezPath path_cloud() {
  Trazo t;
  t.m(7, 17)
      .c(3.5, 17, 3.5, 12, 7, 12)
      .c(7, 7.5, 13.5, 7, 14.5, 11)
      .c(18.5, 10.5, 20.5, 16, 17, 17)
      .z();
  return t.done();
}

BezPath path_moon() {
  Trazo t;
  t.m(15, 4.5).c(9, 6, 9, 18, 15, 19.5).c(10, 17, 10, 7, 15, 4.5).z();
  return t.done();
}

BezPath path_refresh() {
  // Clockwise from the upper left to the lower left; the arrowhead's tip is the arc's end T.
  Trazo t;
  t.arco(12, 12, 7, -2.2, 4.4, 24);
  // Centre, radius and angle repeat the arc's: it starts at -2.2 and sweeps 4.4, ending at 2.2,
  // near (7.9, 17.7). Change them together or the arrowhead leaves the arc.
  const Point tip = en_circulo(12, 12, 7, 2.2);
  t.m(tip.x - 1.6, tip.y - 1.9).l(tip).l(tip.x + 2.2, tip.y - 0.7);
  return t.done();
}

BezPath path_puzzle() {
  Trazo t;
  t.m(5, 9).l(9.5, 9).c(9.5, 6, 14.5, 6, 14.5, 9).l(19, 9).l(19, 19).l(5, 19).z();
  return t.done();
}

BezPath path_copy() {
  Trazo t;
  // The back sheet is left open and stops at (16, 8) and (8, 16), on the front sheet's edges,
  // because an unfilled front sheet would not cover the rest.
  t.m(16, 8).l(16, 4).l(4, 4).l(4, 16).l(8, 16);
  t.m(8, 8).l(20, 8).l(20, 20).l(8, 20).z();
  return t.done();
}

BezPath path_move() {
  Trazo t;
  t.m(12, 2.5).l(12, 21.5);
  t.m(2.5, 12).l(21.5, 12);
  t.m(9, 5.5).l(12, 2.5).l(15, 5.5);
  t.m(9, 18.5).l(12, 21.5).l(15, 18.5);
  t.m(5.5, 9).l(2.5, 12).l(5.5, 15);
  t.m(18.5, 9).l(21.5, 12).l(18.5, 15);
  return t.done();
}

BezPath path_eyedropper() {
  Trazo t;
  t.m(3.5, 20.5).l(5.5, 15.5).l(13, 8).l(16, 11).l(8.5, 18.5).z();
  t.m(14.5, 4).l(20, 9.5).l(17, 12.5).l(11.5, 7).z();
  return t.done();
}

BezPath path_marquee() {
  Trazo t;
  // The dashes are separate subpaths because icons are stroked without a dash pattern. Along each
  // side a 3.5 corner arm, a gap of 3, a dash of 3 and another gap of 3 lead to the next corner
  // arm. path_select_all shares this frame.
  t.m(4, 7.5).l(4, 4).l(7.5, 4);
  t.m(10.5, 4).l(13.5, 4);
  t.m(16.5, 4).l(20, 4).l(20, 7.5);
  t.m(20, 10.5).l(20, 13.5);
  t.m(20, 16.5).l(20, 20).l(16.5, 20);
  t.m(13.5, 20).l(10.5, 20);
  t.m(7.5, 20).l(4, 20).l(4, 16.5);
  t.m(4, 13.5).l(4, 10.5);
  return t.done();
}

BezPath path_bucket() {
  Trazo t;
  t.m(4, 7.5).l(16, 7.5).l(14, 20).l(6, 20).z();
  t.m(6.5, 7.5).c(6.5, 3, 13.5, 3, 13.5, 7.5);
  t.m(19.5, 11).c(21.5, 14, 21.5, 16.5, 19.5, 16.5).c(17.5, 16.5, 17.5, 14, 19.5, 11).z();
  return t.done();
}

BezPath path_brush() {
  Trazo t;
  t.m(20.5, 3.5).l(13, 11);
  // The handle's end (13, 11) is the midpoint of this crossbar, which runs at a right angle to it.
  t.m(10.5, 8.5).l(15.5, 13.5);
  t.m(9, 10)
      .l(14, 15)
      .l(10.5, 18.5)
      .c(8.5, 20.5, 6, 20, 3.5, 20.5)
      .c(4, 18, 3.5, 15.5, 5.5, 13.5)
      .z();
  return t.done();
}

BezPath path_eraser() {
  Trazo t;
  t.m(9.5, 3.5).l(20.5, 14.5).l(15, 20).l(4, 9).z();
  // Joins the midpoints of the two long edges: (9.5, 3.5) and (20.5, 14.5) average to (15, 9).
  t.m(15, 9).l(9.5, 14.5);
  t.m(10, 20).l(21, 20);
  return t.done();
}

BezPath path_gradient() {
  Trazo t;
  t.m(4, 4).l(20, 4).l(20, 20).l(4, 20).z();
  t.m(5, 19).l(19, 5);
  t.m(9, 19).l(19, 9);
  t.m(13.5, 19).l(19, 13.5);
  return t.done();
}

BezPath path_wand() {
  Trazo t;
  t.m(3.5, 20.5).l(13, 11);
  t.m(17.5, 3).l(17.5, 9);
  t.m(14.5, 6).l(20.5, 6);
  t.m(8, 3.5).l(8, 7.5);
  t.m(6, 5.5).l(10, 5.5);
  return t.done();
}

BezPath path_lasso() {
  Trazo t;
  t.m(12, 4)
      .c(17.5, 4, 21, 7, 21, 10.5)
      .c(21, 14, 17.5, 17, 12, 17)
      .c(6.5, 17, 3, 14, 3, 10.5)
      .c(3, 7, 6.5, 4, 12, 4)
      .z();
  t.m(7, 15.8).c(6, 18.5, 7.5, 20, 9.5, 20.5);
  return t.done();
}

BezPath path_polygon() {
  Trazo t;
  t.m(4, 9).l(11, 3.5).l(20, 8).l(17, 19.5).l(7, 20.5).z();
  return t.done();
}

BezPath path_type() {
  Trazo t;
  t.m(5, 6.5).l(5, 4).l(19, 4).l(19, 6.5);
  t.m(12, 4).l(12, 20);
  t.m(8.5, 20).l(15.5, 20);
  return t.done();
}

BezPath path_stamp() {
  Trazo t;
  t.m(3.5, 20.5).l(20.5, 20.5);
  t.m(5.5, 18).l(18.5, 18).l(18.5, 15).l(5.5, 15).z();
  t.m(8, 15).l(9.5, 9.5).l(14.5, 9.5).l(16, 15);
  t.m(9.5, 9.5).l(9.5, 6).c(9.5, 3, 14.5, 3, 14.5, 6).l(14.5, 9.5);
  return t.done();
}

BezPath path_bandage() {
  Trazo t;
  // The first control point of each end cap continues the straight edge before it, so the corners
  // stay smooth. The control points reach 1.8 and 22.2, the limits icon.hpp states for control
  // points too, although the curves themselves stay further in. Pushing them outwards would break
  // that promise.
  t.m(3.9, 15.9)
      .l(15.9, 3.9)
      .c(18, 1.8, 22.2, 6, 20.1, 8.1)
      .l(8.1, 20.1)
      .c(6, 22.2, 1.8, 18, 3.9, 15.9)
      .z();
  // Both pad lines run exactly from edge to edge, from x + y = 19.8 to x + y = 28.2.
  t.m(11.3, 8.5).l(15.5, 12.7);
  t.m(8.5, 11.3).l(12.7, 15.5);
  return t.done();
}

BezPath path_pen() {
  Trazo t;
  t.m(20.5, 3.5).l(10, 8).l(4.5, 19.5).l(16, 14).z();
  t.m(4.5, 19.5).l(13, 11);
  return t.done();
}

BezPath path_layers() {
  Trazo t;
  t.m(12, 3).l(21, 8).l(12, 13).l(3, 8).z();
  // The lower sheets show only their front edges; full diamonds would show through the sheets
  // above.
  t.m(3, 12).l(12, 17).l(21, 12);
  t.m(3, 16).l(12, 21).l(21, 16);
  return t.done();
}

BezPath path_select_all() {
  Trazo t;
  t.mas(path_marquee());
  // The tick stays well inside the frame's 4 to 20 square, so it touches none of the dashes.
  t.m(8, 12).l(11, 15).l(16.5, 8.5);
  return t.done();
}

BezPath path_expand() {
  Trazo t;
  t.m(9, 9).l(15, 9).l(15, 15).l(9, 15).z();
  t.m(7, 7).l(3.5, 3.5);
  t.m(3.5, 7).l(3.5, 3.5).l(7, 3.5);
  t.m(17, 7).l(20.5, 3.5);
  t.m(17, 3.5).l(20.5, 3.5).l(20.5, 7);
  t.m(7, 17).l(3.5, 20.5);
  t.m(3.5, 17).l(3.5, 20.5).l(7, 20.5);
  t.m(17, 17).l(20.5, 20.5);
  t.m(17, 20.5).l(20.5, 20.5).l(20.5, 17);
  return t.done();
}

BezPath path_contract() {
  Trazo t;
  t.m(3.5, 3.5).l(20.5, 3.5).l(20.5, 20.5).l(3.5, 20.5).z();
  // Unlike path_expand, the arrows point inwards: their tips stop at 10.5 and 13.5, keeping a gap
  // of 3 in the middle.
  t.m(6.5, 6.5).l(10.5, 10.5);
  t.m(10.5, 7).l(10.5, 10.5).l(7, 10.5);
  t.m(17.5, 6.5).l(13.5, 10.5);
  t.m(13.5, 7).l(13.5, 10.5).l(17, 10.5);
  t.m(6.5, 17.5).l(10.5, 13.5);
  t.m(7, 13.5).l(10.5, 13.5).l(10.5, 17);
  t.m(17.5, 17.5).l(13.5, 13.5);
  t.m(17, 13.5).l(13.5, 13.5).l(13.5, 17);
  return t.done();
}

BezPath path_scissors() {
  Trazo t;
  t.anillo(7.5, 18, 2.6, 20);
  t.anillo(16.5, 18, 2.6, 20);
  // Each blade ends at the ring on the opposite side, so the two cross at x = 12, near y = 11.5.
  // The end lies about 2.4 from that ring's centre, just within its radius of 2.6, so the strokes
  // join.
  t.m(5.5, 3.5).l(15.5, 15.8);
  t.m(18.5, 3.5).l(8.5, 15.8);
  return t.done();
}

}  // namespace vistral_icons::detail
