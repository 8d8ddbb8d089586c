// Helpers shared by the rasterizer tests: render a scene, probe pixels within a tolerance,
// and write a PNG into the build folder for a person to look at.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "plat/vector/png.hpp"
#include "plat/vector/raster.hpp"

namespace raster_test {

using namespace plat::vector;

inline constexpr Color kWhite{1, 1, 1, 1};
inline constexpr Color kClear{0, 0, 0, 0};
inline constexpr Color kRed{1, 0, 0, 1};
inline constexpr Color kBlue{0, 0, 1, 1};
inline constexpr Color kBlack{0, 0, 0, 1};

inline Pixmap render(const Scene& scene, std::uint32_t w, std::uint32_t h, Color base = kWhite) {
  Rasterizer r;
  auto p = r.render(scene, w, h, base);
  EXPECT_TRUE(p) << (p ? "" : to_string(p.error()));
  return p ? *p : Pixmap{};
}

// One expected pixel: premultiplied R, G, B, A bytes.
struct Probe {
  const char* what;
  std::uint32_t x, y;
  std::array<int, 4> rgba;
};

inline void expect_probes(const Pixmap& p, std::initializer_list<Probe> probes, int tolerance = 1) {
  for (const Probe& probe : probes) {
    const auto px = p.pixel(probe.x, probe.y);
    for (int c = 0; c < 4; ++c) {
      EXPECT_NEAR(px[static_cast<std::size_t>(c)], probe.rgba[static_cast<std::size_t>(c)],
                  tolerance)
          << probe.what << " at (" << probe.x << ", " << probe.y << ") channel " << c;
    }
  }
}

inline BezPath rect(double x0, double y0, double x1, double y1) {
  return rect_path({x0, y0, x1, y1});
}

// Written next to the test executable (its build folder) whatever the current directory, never
// into the sources.
inline void keep_png(const std::string& name, const Pixmap& p) {
  const auto dir = std::filesystem::path(KORIN_TEST_OUTPUT_DIR) / "vector-png";
  std::filesystem::create_directories(dir);
  const auto written = write_png(dir / (name + ".png"), p);
  EXPECT_TRUE(written) << (written ? "" : to_string(written.error()));
}

}  // namespace raster_test
