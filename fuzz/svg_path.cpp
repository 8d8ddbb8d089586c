// SVG path data from outside (clip paths, drawings): any bytes either parse to a path or give
// an error at a position inside the data. A path with finite points, written back as absolute
// data in the shortest exact form of each number, parses to the same path.
#include "plat/vector/svg_path.hpp"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using plat::vector::BezPath;
using plat::vector::PathEl;

void check(bool ok) {
  if (!ok) std::abort();
}

bool finite(const BezPath& path) {
  for (const PathEl& el : path.elements()) {
    for (std::size_t i = 0; i < el.point_count(); ++i) {
      if (!std::isfinite(el.p[i].x) || !std::isfinite(el.p[i].y)) return false;
    }
  }
  return true;
}

std::string absolute_data(const BezPath& path) {
  std::string out;
  for (const PathEl& el : path.elements()) {
    switch (el.kind) {
      case PathEl::Kind::MoveTo:
        out += 'M';
        break;
      case PathEl::Kind::LineTo:
        out += 'L';
        break;
      case PathEl::Kind::QuadTo:
        out += 'Q';
        break;
      case PathEl::Kind::CurveTo:
        out += 'C';
        break;
      case PathEl::Kind::ClosePath:
        out += 'Z';
        break;
    }
    for (std::size_t i = 0; i < el.point_count(); ++i) {
      for (const double v : {el.p[i].x, el.p[i].y}) {
        char number[32];
        out += ' ';
        out.append(number, std::to_chars(number, number + sizeof number, v).ptr);
      }
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto path = plat::vector::parse_svg_path(text);
  if (!path) {
    check(path.error().offset <= size);
    return 0;
  }
  if (finite(*path)) {
    const auto again = plat::vector::parse_svg_path(absolute_data(*path));
    check(again.has_value() && *again == *path);
  }
  return 0;
}
