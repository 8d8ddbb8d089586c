// Start-up step 5: the synthesis engine.
#include "korin_app_vistral/appmodel.hpp"
#include "korin_app_vistral/audio.hpp"

namespace korin_app_vistral::appmodel {

StartSound start_sound(const Plataforma& plataforma, const korin_core::Score& score,
                       std::uint32_t sample_rate) {
  // One choice yields both the renderer and the engine, so the two come from the same load; both
  // are moved out and `choice` ends here.
  audio::SoundFontChoice choice = audio::load_sf2(score, sample_rate, plataforma.env);
  return StartSound{.sf2 = std::move(choice.renderer), .engine = std::move(choice.engine)};
}

}  // namespace korin_app_vistral::appmodel
