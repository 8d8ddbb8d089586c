// The drawings of icons 30 to 59, in value order.
#include <cmath>
#include <numbers>

#include "drawings.hpp"

namespace vistral_icons::detail {

// Builds each drawing as a set of separate subpaths: polylines, curves, and circles approximated
// by polygons with a chosen segment count. The functions depend on no shared state; path_file_text
// alone starts from another icon's finished path and appends to it. The muted flag here changes
// only what stands right of the speaker, so both variants keep the same body.
BezPath path_volume(bool muted) {
  Trazo t;
  t.m(3, 9).l(8, 9).l(12, 5).l(12, 19).l(8, 15).l(3, 15).z();
  if (muted) {  // a cross
    t.m(15, 9).l(21, 15);
    t.m(21, 9).l(15, 15);
  } else {  // two sound waves
    t.m(15, 9).q(17.5, 12, 15, 15);
    t.m(17.5, 7).q(21.5, 12, 17.5, 17);
  }
  return t.done();
}

BezPath path_repeat() {
  Trazo t;
  t.m(6, 9).l(16, 9);
  t.m(14, 7).l(17, 9).l(14, 11);
  // The lower arrow is the upper one turned half a circle about (12, 12): (6, 9) becomes (18, 15).
  t.m(18, 15).l(8, 15);
  t.m(10, 13).l(7, 15).l(10, 17);
  return t.done();
}

BezPath path_shuffle() {
  Trazo t;
  t.m(5, 8).l(19, 16);
  t.m(16, 15.5).l(20, 16.5).l(17.5, 13);
  t.m(5, 16).l(19, 8);
  t.m(17.5, 11).l(20, 7.5).l(16, 8.5);
  return t.done();
}

BezPath path_equalizer() {
  Trazo t;
  t.m(7, 5).l(7, 19);
  t.m(12, 5).l(12, 19);
  t.m(17, 5).l(17, 19);
  t.m(5, 9).l(9, 9);
  t.m(10, 14).l(14, 14);
  t.m(15, 8).l(19, 8);
  return t.done();
}

BezPath path_camera() {
  Trazo t;
  t.m(4, 8).l(7, 8).l(9, 6).l(15, 6).l(17, 8).l(20, 8).l(20, 18).l(4, 18).z();
  t.anillo(12, 13, 3.5, 16);
  return t.done();
}

BezPath path_gauge() {
  Trazo t;
  t.anillo(12, 13, 6, 20);
  t.m(12, 13).l(16, 9);
  return t.done();
}

BezPath path_image() {
  Trazo t;
  t.m(4, 5).l(20, 5).l(20, 19).l(4, 19).z();
  t.anillo(8.5, 9.5, 1.6, 12);
  t.m(4, 17).l(10, 12).l(14, 15).l(17, 12).l(20, 15);
  return t.done();
}

BezPath path_music() {
  Trazo t;
  t.m(9, 18).l(9, 6).l(19, 4).l(19, 16);
  // The ring's rightmost point, 7 + 2 = 9, is where the left stem starts; the right ring meets its
  // stem the same way at 17 + 2 = 19.
  t.anillo(7, 18, 2, 14);
  t.anillo(17, 16, 2, 14);
  return t.done();
}

BezPath path_film() {
  Trazo t;
  t.m(4, 5).l(20, 5).l(20, 19).l(4, 19).z();
  t.m(8, 5).l(8, 19);
  t.m(16, 5).l(16, 19);
  t.m(4, 7.5).l(8, 7.5);
  t.m(16, 7.5).l(20, 7.5);
  t.m(4, 11).l(8, 11);
  t.m(16, 11).l(20, 11);
  t.m(4, 14.5).l(8, 14.5);
  t.m(16, 14.5).l(20, 14.5);
  return t.done();
}

BezPath path_archive() {
  Trazo t;
  t.m(3, 5).l(21, 5).l(21, 9).l(3, 9).z();
  t.m(4.5, 9).l(4.5, 20).l(19.5, 20).l(19.5, 9);
  t.m(10, 12).l(14, 12);
  return t.done();
}

BezPath path_code() {
  Trazo t;
  t.m(9, 7).l(4, 12).l(9, 17);
  t.m(15, 7).l(20, 12).l(15, 17);
  t.m(13, 6).l(11, 18);
  return t.done();
}

BezPath path_file_text() {
  Trazo t;
  // The page comes first and the text lines follow as new subpaths, starting at y = 12 to stay
  // clear of the fold, which ends at y = 8.
  t.mas(path_file());
  t.m(8.5, 12).l(16.5, 12);
  t.m(8.5, 15).l(16.5, 15);
  t.m(8.5, 18).l(13.5, 18);
  return t.done();
}

BezPath path_link() {
  Trazo t;
  t.m(10, 14).l(7, 11).c(5, 9, 5, 7, 7, 5).c(9, 3, 11, 3, 13, 5).l(15, 7);
  // This half is the first turned by 180 degrees about (12, 12), so each point is 24 minus its
  // partner: (10, 14) gives (14, 10).
  t.m(14, 10).l(17, 13).c(19, 15, 19, 17, 17, 19).c(15, 21, 13, 21, 11, 19).l(9, 17);
  return t.done();
}

BezPath path_font() {
  Trazo t;
  t.m(6, 20).l(12, 4).l(18, 20);
  t.m(8.5, 14).l(15.5, 14);
  t.m(4.5, 20).l(7.5, 20);
  t.m(16.5, 20).l(19.5, 20);
  return t.done();
}

BezPath path_grid() {
  Trazo t;
  t.m(4, 4).l(11, 4).l(11, 11).l(4, 11).z();
  t.m(13, 4).l(20, 4).l(20, 11).l(13, 11).z();
  t.m(4, 13).l(11, 13).l(11, 20).l(4, 20).z();
  t.m(13, 13).l(20, 13).l(20, 20).l(13, 20).z();
  return t.done();
}

BezPath path_rows() {
  Trazo t;
  t.m(4, 6).l(20, 6);
  t.m(4, 12).l(20, 12);
  t.m(4, 18).l(20, 18);
  return t.done();
}

BezPath path_table() {
  Trazo t;
  t.m(4, 5).l(20, 5).l(20, 19).l(4, 19).z();
  t.m(4, 9.5).l(20, 9.5);
  // The divider starts at y = 9.5, not at the frame's top, which leaves the header row undivided.
  t.m(11, 9.5).l(11, 19);
  return t.done();
}

BezPath path_columns() {
  Trazo t;
  t.m(4, 4).l(11, 4).l(11, 20).l(4, 20).z();
  t.m(13, 4).l(20, 4).l(20, 20).l(13, 20).z();
  return t.done();
}

BezPath path_globe() {
  Trazo t;
  t.anillo(12, 12, 9, 32);
  // A cubic does not reach its control points: with both at x = 6.5 the meridian bulges only to
  // (12 + 6 × 6.5 + 12) / 8 = 7.875.
  t.m(12, 3).c(6.5, 7, 6.5, 17, 12, 21);
  t.m(12, 3).c(17.5, 7, 17.5, 17, 12, 21);
  t.m(3.6, 9.3).l(20.4, 9.3);
  t.m(3.6, 14.7).l(20.4, 14.7);
  return t.done();
}

BezPath path_mountain() {
  Trazo t;
  t.m(2, 20).l(8.5, 8).l(13, 15).l(16, 11).l(22, 20).z();
  t.m(6.6, 11.5).l(8.5, 8).l(10.3, 11);
  return t.done();
}

BezPath path_leaf() {
  Trazo t;
  t.m(5, 19).c(5, 9, 12, 4, 19, 5).c(20, 12, 15, 19, 5, 19).z();
  t.m(7.5, 16.5).l(16.5, 7.5);
  return t.done();
}

BezPath path_user() {
  Trazo t;
  t.anillo(12, 8, 4, 24);
  t.m(4.5, 20).c(4.5, 14.5, 19.5, 14.5, 19.5, 20);
  return t.done();
}

BezPath path_droplet() {
  Trazo t;
  // The first control point coincides with the start and the last with the end, so the sides leave
  // the top at an angle and form a sharp tip instead of a rounded one.
  t.m(12, 3)
      .c(12, 3, 18.5, 11, 18.5, 15.5)
      .c(18.5, 19.5, 15.5, 21.5, 12, 21.5)
      .c(8.5, 21.5, 5.5, 19.5, 5.5, 15.5)
      .c(5.5, 11, 12, 3, 12, 3)
      .z();
  return t.done();
}

BezPath path_clock() {
  Trazo t;
  t.anillo(12, 12, 8.5, 28);
  t.m(12, 12).l(12, 6.5);
  t.m(12, 12).l(16, 13.5);
  return t.done();
}

BezPath path_power() {
  // The gap of 1.1 rad is centred on straight up, where the stroke passes.
  Trazo t;
  // The arc starts 0.55 rad clockwise of straight up, near (15.7, 7.0), and sweeps round to 0.55
  // rad short of it, near (8.3, 7.0). Changing the gap means changing both numbers: half of it in
  // the start, all of it in the sweep.
  t.arco(12, 13, 7, -(std::numbers::pi / 2.0 - 0.55), 2.0 * std::numbers::pi - 1.1, 28);
  t.m(12, 4).l(12, 12);
  return t.done();
}

BezPath path_mail() {
  Trazo t;
  t.m(3.5, 6).l(20.5, 6).l(20.5, 18).l(3.5, 18).z();
  t.m(3.5, 6.5).l(12, 13).l(20.5, 6.5);
  return t.done();
}

BezPath path_keyboard() {
  Trazo t;
  t.m(2.5, 7).l(21.5, 7).l(21.5, 17).l(2.5, 17).z();
  t.m(5.5, 10).l(7.1, 10);
  t.m(9, 10).l(10.6, 10);
  t.m(12.5, 10).l(14.1, 10);
  t.m(16, 10).l(17.6, 10);
  t.m(8, 13.8).l(16, 13.8);
  return t.done();
}

BezPath path_palette() {
  Trazo t;
  // A ring of n segments takes n + 1 elements, so this drawing has 29 + 13 + 3 × 11 = 75, exactly
  // the maximum icon.hpp promises. More segments here would break that limit.
  t.anillo(12, 12, 8.5, 28);
  t.anillo(12, 16.5, 1.8, 12);
  t.anillo(8.3, 9, 1, 10);
  t.anillo(12, 7.4, 1, 10);
  t.anillo(15.7, 9.4, 1, 10);
  return t.done();
}

}  // namespace vistral_icons::detail
