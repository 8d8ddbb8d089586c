// The builders of the 120 drawings on the 24 × 24 grid (origin top-left, y down), one per icon,
// named path_ and the icon's name; pairs of mirrored icons share one builder with a flag. Each
// call builds its path afresh.
#pragma once

#include <cmath>
#include <cstddef>
#include <utility>

#include "plat/vector/geometry.hpp"

namespace vistral_icons::detail {

using plat::vector::BezPath;
using plat::vector::Point;

// Writes a drawing the way its SVG path data reads: m(x, y) move, l line, q quadratic (control,
// end), c cubic (two controls, end), z close; anillo and arco append circle outlines as polygons.
class Trazo {
 public:
  Trazo& m(double x, double y) {
    path_.move_to({x, y});
    return *this;
  }
  Trazo& l(double x, double y) {
    path_.line_to({x, y});
    return *this;
  }
  Trazo& l(Point p) {
    path_.line_to(p);
    return *this;
  }
  Trazo& q(double cx, double cy, double x, double y) {
    path_.quad_to({cx, cy}, {x, y});
    return *this;
  }
  Trazo& c(double c1x, double c1y, double c2x, double c2y, double x, double y) {
    path_.curve_to({c1x, c1y}, {c2x, c2y}, {x, y});
    return *this;
  }
  Trazo& z() {
    path_.close_path();
    return *this;
  }
  // ring(cx, cy; r; n), element by element from path_circle.
  Trazo& anillo(double cx, double cy, double r, std::size_t n);
  // arc(cx, cy; r; from a by s; n).
  Trazo& arco(double cx, double cy, double r, double a, double s, std::size_t n);
  // The elements of `other`, after these.
  Trazo& mas(const BezPath& other) {
    path_.extend(other);
    return *this;
  }

  BezPath done() { return std::move(path_); }

 private:
  BezPath path_;
};

// The point at angle θ (radians, clockwise on screen from the rightmost point) of the circle.
inline Point en_circulo(double cx, double cy, double r, double angle) {
  return {cx + r * std::cos(angle), cy + r * std::sin(angle)};
}

// ring(cx, cy; r; n): move-to the point at angle 0, then line-to the points at 2π i / n for
// i = 1..n. The last point is the first again up to rounding; the outline is not closed.
BezPath path_circle(double cx, double cy, double r, std::size_t n);

// 0 – 29
BezPath path_file();
BezPath path_folder();
BezPath path_folder_open();
BezPath path_save();
BezPath path_open();
BezPath path_plus();
BezPath path_minus();
BezPath path_x();
BezPath path_check();
BezPath path_edit();
BezPath path_trash();
// The up chevron M 6 14 L 12 8 L 18 14 turned clockwise by `degrees` about (12, 12).
BezPath path_chevron(double degrees);
BezPath path_home();
BezPath path_search();
BezPath path_info();
BezPath path_warning();
BezPath path_error();
BezPath path_bell();
BezPath path_settings();
BezPath path_more();
BezPath path_play();
BezPath path_pause();
BezPath path_stop();
BezPath path_skip(bool backwards);
BezPath path_seek(bool backwards);
// 30 – 59
BezPath path_volume(bool muted);
BezPath path_repeat();
BezPath path_shuffle();
BezPath path_equalizer();
BezPath path_camera();
BezPath path_gauge();
BezPath path_image();
BezPath path_music();
BezPath path_film();
BezPath path_archive();
BezPath path_code();
BezPath path_file_text();
BezPath path_link();
BezPath path_font();
BezPath path_grid();
BezPath path_rows();
BezPath path_table();
BezPath path_columns();
BezPath path_globe();
BezPath path_mountain();
BezPath path_leaf();
BezPath path_user();
BezPath path_droplet();
BezPath path_clock();
BezPath path_power();
BezPath path_mail();
BezPath path_keyboard();
BezPath path_palette();
// 60 – 89
BezPath path_lock();
BezPath path_key();
BezPath path_monitor();
BezPath path_sparkle();
BezPath path_mic();
BezPath path_mouse();
BezPath path_cloud();
BezPath path_moon();
BezPath path_refresh();
BezPath path_puzzle();
BezPath path_copy();
BezPath path_move();
BezPath path_eyedropper();
BezPath path_marquee();
BezPath path_bucket();
BezPath path_brush();
BezPath path_eraser();
BezPath path_gradient();
BezPath path_wand();
BezPath path_lasso();
BezPath path_polygon();
BezPath path_type();
BezPath path_stamp();
BezPath path_bandage();
BezPath path_pen();
BezPath path_layers();
BezPath path_select_all();
BezPath path_expand();
BezPath path_contract();
BezPath path_scissors();
// 90 – 119
BezPath path_paste();
BezPath path_duplicate();
BezPath path_crop();
BezPath path_trim();
BezPath path_mask();
BezPath path_invert();
BezPath path_mirror(bool vertical);
BezPath path_square();
// The 17 × 13 ellipse of four cubic curves (`circle`); not a ring.
BezPath path_circulo();
BezPath path_rounded_square();
BezPath path_star();
BezPath path_hexagon();
BezPath path_line();
BezPath path_flatten();
BezPath path_rotate(bool clockwise);
BezPath path_shadow();
BezPath path_brightness();
BezPath path_contrast();
BezPath path_color_wheel();
BezPath path_blur();
BezPath path_levels();
BezPath path_curve();
BezPath path_segment();
BezPath path_heart();
BezPath path_upscale();
BezPath path_list_skip(bool previous);
BezPath path_eye();

}  // namespace vistral_icons::detail
