/*
 * Turns SVG path text into a BezPath, or into an error holding a kind and the byte offset where
 * reading stopped. A Parser serves one call: its loop finds or infers a command letter, then
 * command() reads one set of operands and appends the matching elements, with elliptical arcs
 * converted to cubics through Arc. The current point, subpath start, last control point and
 * previous command carry over between commands, because relative and smooth forms depend on them.
 * The first error ends the parse, and the elements built so far are not returned.
 */
#include "plat/vector/svg_path.hpp"

#include <charconv>
#include <cmath>
#include <numbers>
#include <string>

namespace plat::vector {

namespace {

using Kind = SvgPathError::Kind;

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

class Parser {
 public:
  explicit Parser(std::string_view s) : s_(s) {}

  // Empty or blank text is a valid, empty path. The result is moved out of path_, so a Parser is
  // good for one run.
  std::expected<BezPath, SvgPathError> run() {
    skip_space();
    if (at_end()) return BezPath{};
    if (peek() != 'M' && peek() != 'm') return fail(Kind::MissingMoveTo);
    char cmd = 0;
    while (true) {
      skip_space();
      if (at_end()) break;
      const char c = peek();
      // cmd outlives the iteration, so "L1 2 3 4" draws two lines from one letter. Numbers
      // straight after Z are refused, since a close takes no operands to repeat.
      if (is_command(c)) {
        cmd = c;
        ++pos_;
      } else if (cmd == 0 || cmd == 'Z' || cmd == 'z' || !starts_number(c)) {
        return fail(Kind::ExpectedCommand);
      } else if (cmd == 'M') {
        cmd = 'L';  // coordinates after a move-to are implicit line-tos
      } else if (cmd == 'm') {
        cmd = 'l';
      }
      if (auto ok = command(cmd); !ok) return std::unexpected(ok.error());
    }
    return std::move(path_);
  }

 private:
  static bool is_command(char c) {
    switch (c) {
      case 'M':
      case 'm':
      case 'L':
      case 'l':
      case 'H':
      case 'h':
      case 'V':
      case 'v':
      case 'C':
      case 'c':
      case 'S':
      case 's':
      case 'Q':
      case 'q':
      case 'T':
      case 't':
      case 'A':
      case 'a':
      case 'Z':
      case 'z':
        return true;
      default:
        return false;
    }
  }
  static bool starts_number(char c) { return is_digit(c) || c == '-' || c == '+' || c == '.'; }

  bool at_end() const { return pos_ >= s_.size(); }
  char peek() const { return s_[pos_]; }
  void skip_space() {
    while (!at_end() && is_space(peek()))
      ++pos_;
  }
  // White space with at most one comma in it.
  void skip_separator() {
    skip_space();
    // A second comma stays unread, so in "1,,2" the next number() fails at the offset of that
    // second comma.
    if (!at_end() && peek() == ',') {
      ++pos_;
      skip_space();
    }
  }
  std::unexpected<SvgPathError> fail(Kind kind) const {
    return std::unexpected(SvgPathError{kind, pos_});
  }

  // Finds the extent of the number by hand and then converts exactly that range. pos_ moves past
  // the digits only on success, so an error points at the number's start, after any separator.
  std::expected<double, SvgPathError> number() {
    skip_separator();
    const std::size_t start = pos_;
    std::size_t i = pos_;
    // A sign or a second dot ends the number before it, so "10-5" reads as 10 and -5, and "1.5.5"
    // as 1.5 and .5.
    if (i < s_.size() && (s_[i] == '+' || s_[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < s_.size() && is_digit(s_[i]))
      ++i, ++digits;
    if (i < s_.size() && s_[i] == '.') {
      ++i;
      while (i < s_.size() && is_digit(s_[i]))
        ++i, ++digits;
    }
    if (digits == 0) return fail(Kind::ExpectedNumber);
    // The exponent is taken only when a digit follows it; otherwise the number ends before the
    // "e", which is left for the next read.
    if (i < s_.size() && (s_[i] == 'e' || s_[i] == 'E')) {
      std::size_t j = i + 1;
      if (j < s_.size() && (s_[j] == '+' || s_[j] == '-')) ++j;
      if (j < s_.size() && is_digit(s_[j])) {
        while (j < s_.size() && is_digit(s_[j]))
          ++j;
        i = j;
      }
    }
    std::size_t from = start;
    // std::from_chars does not accept a leading plus sign, so it is stepped over here.
    if (s_[from] == '+') ++from;
    double v = 0.0;
    const auto [end, ec] = std::from_chars(s_.data() + from, s_.data() + i, v);
    // Out-of-range values such as 1e999 are refused here, which keeps infinities out of the path.
    if (ec != std::errc{} || end != s_.data() + i || !std::isfinite(v))
      return fail(Kind::ExpectedNumber);
    pos_ = i;
    return v;
  }

  // Reads a single character, so flags may run into what follows: "0110" gives the flags 0 and 1
  // and then the number 10.
  std::expected<bool, SvgPathError> flag() {
    skip_separator();
    if (at_end() || (peek() != '0' && peek() != '1')) return fail(Kind::ExpectedFlag);
    return s_[pos_++] == '1';
  }

  // Relative points are measured from cur_, which command() updates only after the last operand.
  // The control points and end of one relative curve therefore share the same origin.
  std::expected<Point, SvgPathError> point(bool relative) {
    auto x = number();
    if (!x) return std::unexpected(x.error());
    auto y = number();
    if (!y) return std::unexpected(y.error());
    Point p{*x, *y};
    return relative ? cur_ + p : p;
  }

  // Consumes one set of operands for cmd. Each case reads its operands before it touches path_ or
  // cur_, so a failed command adds no element.
  std::expected<void, SvgPathError> command(char cmd) {
    const bool rel = cmd >= 'a' && cmd <= 'z';
    const char up = rel ? static_cast<char>(cmd - 'a' + 'A') : cmd;
    Point last_ctrl = cur_;
    // Saved before prev_ is overwritten, because S and T below must know which command came before
    // this one.
    const char prev = prev_;
    prev_ = up;
    switch (up) {
      case 'M': {
        auto p = point(rel);
        if (!p) return std::unexpected(p.error());
        path_.move_to(*p);
        cur_ = start_ = *p;
        break;
      }
      case 'L': {
        auto p = point(rel);
        if (!p) return std::unexpected(p.error());
        path_.line_to(*p);
        cur_ = *p;
        break;
      }
      case 'H':
      case 'V': {
        auto v = number();
        if (!v) return std::unexpected(v.error());
        // Starting from the current point keeps the coordinate that H or V does not give.
        Point p = cur_;
        (up == 'H' ? p.x : p.y) = rel ? (up == 'H' ? cur_.x : cur_.y) + *v : *v;
        path_.line_to(p);
        cur_ = p;
        break;
      }
      case 'C':
      case 'S': {
        // An S that does not follow C or S keeps this value, so its first control point is the
        // current point.
        Point c1 = cur_;
        if (up == 'C') {
          auto p = point(rel);
          if (!p) return std::unexpected(p.error());
          c1 = *p;
        } else if (prev == 'C' || prev == 'S') {
          // Mirrors the previous second control point through the current point: with cur_ (10, 0)
          // and ctrl_ (8, 3) it gives (12, -3).
          c1 = cur_ + (cur_ - ctrl_);
        }
        auto c2 = point(rel);
        if (!c2) return std::unexpected(c2.error());
        auto p = point(rel);
        if (!p) return std::unexpected(p.error());
        path_.curve_to(c1, *c2, *p);
        last_ctrl = *c2;
        cur_ = *p;
        break;
      }
      case 'Q':
      case 'T': {
        Point c = cur_;
        if (up == 'Q') {
          auto p = point(rel);
          if (!p) return std::unexpected(p.error());
          c = *p;
        } else if (prev == 'Q' || prev == 'T') {
          c = cur_ + (cur_ - ctrl_);
        }
        auto p = point(rel);
        if (!p) return std::unexpected(p.error());
        path_.quad_to(c, *p);
        // The control point is stored even when T derived it, so a chain of T commands mirrors
        // each point from the one before.
        last_ctrl = c;
        cur_ = *p;
        break;
      }
      case 'A': {
        auto rx = number();
        if (!rx) return std::unexpected(rx.error());
        auto ry = number();
        if (!ry) return std::unexpected(ry.error());
        auto rot = number();
        if (!rot) return std::unexpected(rot.error());
        auto large = flag();
        if (!large) return std::unexpected(large.error());
        auto sweep = flag();
        if (!sweep) return std::unexpected(sweep.error());
        auto p = point(rel);
        if (!p) return std::unexpected(p.error());
        // arc() takes its start from cur_, so it must run before cur_ moves to the end point.
        arc(*rx, *ry, *rot, *large, *sweep, *p);
        cur_ = *p;
        break;
      }
      case 'Z':
        path_.close_path();
        // The next command starts from the subpath's start: after "M5 5 L9 5 Z", a relative "l1 0"
        // goes to (6, 5).
        cur_ = start_;
        break;
      default:
        break;
    }
    ctrl_ = last_ctrl;
    return {};
  }

  // Endpoint to centre parameterization, radii scaled up when they cannot span the chord.
  void arc(double rx, double ry, double rotation_deg, bool large, bool sweep, Point end) {
    const Point from = cur_;
    // An arc that ends where it starts adds nothing, whatever its flags say.
    if (from == end) return;
    rx = std::abs(rx);
    ry = std::abs(ry);
    if (rx == 0.0 || ry == 0.0) {
      path_.line_to(end);
      return;
    }
    const double phi = rotation_deg * std::numbers::pi / 180.0;
    const double cs = std::cos(phi), sn = std::sin(phi);
    const double dx2 = (from.x - end.x) / 2.0, dy2 = (from.y - end.y) / 2.0;
    const double x1p = cs * dx2 + sn * dy2;
    const double y1p = -sn * dx2 + cs * dy2;
    // Above 1, the ellipse is too small to reach both ends. Radii of 1 over a chord of length 4
    // give 4, so both grow by √4 to 2, half the chord.
    const double lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
    if (lambda > 1.0) {
      rx *= std::sqrt(lambda);
      ry *= std::sqrt(lambda);
    }
    const double num = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p;
    const double den = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
    // After scaling, num should be zero but rounding can leave it slightly negative; the max keeps
    // the square root from returning NaN.
    double coef = den > 0.0 ? std::sqrt(std::max(0.0, num / den)) : 0.0;
    // Two centres fit the same ends and radii; the sign picks the one that matches the flags.
    if (large == sweep) coef = -coef;
    const double cxp = coef * rx * y1p / ry;
    const double cyp = -coef * ry * x1p / rx;
    const Point center{cs * cxp - sn * cyp + (from.x + end.x) / 2.0,
                       sn * cxp + cs * cyp + (from.y + end.y) / 2.0};
    const double theta1 = std::atan2((y1p - cyp) / ry, (x1p - cxp) / rx);
    const double theta2 = std::atan2((-y1p - cyp) / ry, (-x1p - cxp) / rx);
    double delta = theta2 - theta1;
    const double two_pi = 2.0 * std::numbers::pi;
    // Brings the turn into the direction asked for: from 3π/4 to -3π/4 the difference is -3π/2,
    // which a positive sweep turns into π/2.
    if (sweep && delta < 0) delta += two_pi;
    if (!sweep && delta > 0) delta -= two_pi;
    BezPath seg;
    Arc{center, {rx, ry}, theta1, delta, phi}.append_to(seg);
    // append_to() adds nothing for a zero or non-finite sweep, for instance when huge radii make
    // both angles equal; a line still reaches the end.
    if (seg.empty()) {
      path_.line_to(end);
      return;
    }
    for (std::size_t i = 0; i < seg.size(); ++i) {
      PathEl el = seg[i];
      if (i + 1 == seg.size()) el.p[2] = end;  // exactly the given end, whatever the rounding
      path_.push(el);
    }
  }

  std::string_view s_;
  std::size_t pos_ = 0;
  BezPath path_;
  // The current point, the start of the open subpath, and the control point that a following S or
  // T mirrors.
  Point cur_, start_, ctrl_;
  // Upper-case letter of the last command, whether it was relative or absolute; 0 before the
  // first.
  char prev_ = 0;
};

}  // namespace

std::string to_string(const SvgPathError& error) {
  const std::string at = " (posición " + std::to_string(error.offset) + ")";
  switch (error.kind) {
    case Kind::MissingMoveTo:
      return "datos de trazado SVG: deben empezar por M o m" + at;
    case Kind::ExpectedCommand:
      return "datos de trazado SVG: se esperaba una orden" + at;
    case Kind::ExpectedNumber:
      return "datos de trazado SVG: se esperaba un número" + at;
    case Kind::ExpectedFlag:
      return "datos de trazado SVG: se esperaba una bandera 0 o 1" + at;
  }
  // Reached only if kind holds a value outside the four cases above.
  return "datos de trazado SVG no válidos" + at;
}

std::expected<BezPath, SvgPathError> parse_svg_path(std::string_view data) {
  return Parser(data).run();
}

}  // namespace plat::vector
