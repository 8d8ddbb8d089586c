#include "korin_app_vistral/paint.hpp"

namespace korin_app_vistral::paint {

TrackColour track_colour(std::size_t index) {
  static constexpr TrackColour kTable[6] = {{96, 174, 240},  {240, 170, 90},  {130, 220, 150},
                                            {220, 130, 200}, {240, 220, 120}, {180, 140, 240}};
  return kTable[index % 6];
}

plat::vector::Color rgba(TrackColour colour, std::uint8_t alpha) {
  return {static_cast<float>(colour.r) / 255.f, static_cast<float>(colour.g) / 255.f,
          static_cast<float>(colour.b) / 255.f, static_cast<float>(alpha) / 255.f};
}

}  // namespace korin_app_vistral::paint
