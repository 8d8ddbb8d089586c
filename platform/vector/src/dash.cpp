// Dashing: a path is cut into its "on" pieces before it is stroked, curves cut at the
// parameters where the dash ends fall (found through a table of chord lengths).
#include <algorithm>
#include <array>
#include <cmath>

#include "plat/vector/geometry.hpp"

namespace plat::vector {

namespace {

Point lerp(Point a, Point b, double t) {
  return a + (b - a) * t;
}

// A segment of any degree as its control points (2, 3 or 4).
struct Segment {
  std::array<Point, 4> p;
  int n = 2;

  Point eval(double t) const { return blossom(t, t, t); }

  // The polar form: blossom(t, t, t) is the curve's point, and the control points of the
  // piece between u and v are blossom(u, u, u), blossom(u, u, v), blossom(u, v, v), ...
  Point blossom(double u, double v, double w) const {
    std::array<Point, 4> q = p;
    const double ts[3] = {u, v, w};
    for (int level = 0; level + 1 < n; ++level) {
      for (int i = 0; i + 1 < n - level; ++i)
        q[i] = lerp(q[i], q[i + 1], ts[level]);
    }
    return q[0];
  }
};

constexpr int kSamples = 32;

class Dasher {
 public:
  Dasher(std::span<const double> pattern, double offset)
      : pattern_(pattern.begin(), pattern.end()) {
    if (pattern_.size() % 2 == 1) pattern_.insert(pattern_.end(), pattern.begin(), pattern.end());
    for (double d : pattern_)
      total_ += d;
    phase0_ = std::fmod(offset, total_);
    if (phase0_ < 0) phase0_ += total_;
  }

  void start_subpath() {
    double phase = phase0_;
    idx_ = 0;
    while (phase >= pattern_[idx_]) {
      phase -= pattern_[idx_];
      idx_ = (idx_ + 1) % pattern_.size();
    }
    remaining_ = pattern_[idx_] - phase;
    open_ = false;
  }

  void segment(const Segment& s) {
    std::array<double, kSamples + 1> len{};
    Point prev = s.p[0];
    const int samples = s.n == 2 ? 1 : kSamples;
    for (int i = 1; i <= samples; ++i) {
      const Point q = s.eval(static_cast<double>(i) / samples);
      len[static_cast<std::size_t>(i)] =
          len[static_cast<std::size_t>(i - 1)] + std::hypot(q.x - prev.x, q.y - prev.y);
      prev = q;
    }
    const double total = len[static_cast<std::size_t>(samples)];
    auto t_at = [&](double d) {
      if (total <= 0) return 0.0;
      const auto it = std::lower_bound(len.begin() + 1, len.begin() + samples + 1, d);
      const auto i = static_cast<int>(std::min<std::ptrdiff_t>(it - len.begin(), samples));
      const double a = len[static_cast<std::size_t>(i - 1)];
      const double b = len[static_cast<std::size_t>(i)];
      const double f = b > a ? (d - a) / (b - a) : 0.0;
      return (i - 1 + std::clamp(f, 0.0, 1.0)) / samples;
    };
    double pos = 0.0;
    if (on() && !open_) begin(s.p[0]);
    while (true) {
      const double step = std::min(remaining_, total - pos);
      if (on() && step > 0) emit(s, t_at(pos), t_at(pos + step));
      pos += step;
      remaining_ -= step;
      if (remaining_ > 0) break;
      // The current dash entry is used up: move to the next one.
      if (on() && open_ && !drew_) {  // a dot: a zero-length dash still gets its caps
        out_.move_to(current_);
        out_.line_to(current_);
      }
      idx_ = (idx_ + 1) % pattern_.size();
      remaining_ = pattern_[idx_];
      open_ = false;
      if (on()) begin(s.eval(t_at(pos)));
    }
  }

  BezPath take() { return std::move(out_); }

 private:
  bool on() const { return idx_ % 2 == 0; }

  // The move-to waits for the first piece, so a dash starting at the very end of the path
  // leaves nothing behind.
  void begin(Point p) {
    current_ = p;
    open_ = true;
    drew_ = false;
  }

  void emit(const Segment& s, double t0, double t1) {
    if (!drew_) out_.move_to(current_);
    switch (s.n) {
      case 2:
        current_ = lerp(s.p[0], s.p[1], t1);
        out_.line_to(current_);
        break;
      case 3:
        current_ = s.blossom(t1, t1, t1);
        out_.quad_to(s.blossom(t0, t1, 0), current_);
        break;
      default:
        current_ = s.blossom(t1, t1, t1);
        out_.curve_to(s.blossom(t0, t0, t1), s.blossom(t0, t1, t1), current_);
        break;
    }
    drew_ = true;
  }

  std::vector<double> pattern_;
  double total_ = 0.0;
  double phase0_ = 0.0;
  std::size_t idx_ = 0;
  double remaining_ = 0.0;
  bool open_ = false;
  bool drew_ = false;
  Point current_;
  BezPath out_;
};

bool usable(std::span<const double> pattern) {
  if (pattern.empty()) return false;
  double sum = 0.0;
  for (double d : pattern) {
    if (!(d >= 0.0) || !std::isfinite(d)) return false;
    sum += d;
  }
  return sum > 0.0 && std::isfinite(sum);
}

}  // namespace

BezPath dash(const BezPath& path, std::span<const double> pattern, double offset) {
  if (!usable(pattern) || !std::isfinite(offset)) return path;
  Dasher dasher(pattern, offset);
  Point start, last;
  bool in_subpath = false;
  for (const PathEl& el : path.elements()) {
    using K = PathEl::Kind;
    if (el.kind == K::MoveTo) {
      start = last = el.p[0];
      in_subpath = false;
      continue;
    }
    if (!in_subpath) {
      dasher.start_subpath();
      in_subpath = true;
    }
    switch (el.kind) {
      case K::LineTo:
        dasher.segment({{last, el.p[0]}, 2});
        break;
      case K::QuadTo:
        dasher.segment({{last, el.p[0], el.p[1]}, 3});
        break;
      case K::CurveTo:
        dasher.segment({{last, el.p[0], el.p[1], el.p[2]}, 4});
        break;
      case K::ClosePath:
        dasher.segment({{last, start}, 2});
        in_subpath = false;  // the pattern starts afresh with the next subpath
        break;
      case K::MoveTo:
        break;
    }
    last = el.kind == K::ClosePath ? start : el.end();
  }
  return dasher.take();
}

}  // namespace plat::vector
