/*
 * Gives each track a colour by its position and converts between byte colours and the float
 * channels the scene uses.
 */
#include "korin_app_vistral/paint.hpp"

#include <algorithm>

#include "plat/num.hpp"

namespace korin_app_vistral::paint {

TrackColour track_colour(std::size_t index) {
  static constexpr TrackColour kTable[6] = {{96, 174, 240},  {240, 170, 90},  {130, 220, 150},
                                            {220, 130, 200}, {240, 220, 120}, {180, 140, 240}};
  // Colours repeat after six tracks, so index 7 gets the second entry.
  return kTable[index % 6];
}

plat::vector::Color rgba(TrackColour colour, std::uint8_t alpha) {
  return {static_cast<float>(colour.r) / 255.f, static_cast<float>(colour.g) / 255.f,
          static_cast<float>(colour.b) / 255.f, static_cast<float>(alpha) / 255.f};
}

// Drops the alpha and returns only the three colour channels.
std::array<std::uint8_t, 3> color_bytes(const plat::vector::Color& colour) {
  // std::clamp keeps a NaN, which the saturating cast then turns into 0.
  const auto byte = [](float channel) {
    // Out-of-range channels are clamped before the cast: 1.2 gives 306 and ends as 255.
    return plat::num::saturating_cast<std::uint8_t>(std::clamp(channel * 255.f, 0.f, 255.f));
  };
  return {byte(colour.r), byte(colour.g), byte(colour.b)};
}

}  // namespace korin_app_vistral::paint
