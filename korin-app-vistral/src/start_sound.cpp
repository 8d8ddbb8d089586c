// Start-up step 5: the synthesis engine.
#include "korin_app_vistral/appmodel.hpp"

namespace korin_app_vistral::appmodel {

StartSound start_sound(const Plataforma&, const korin_core::Score&, std::uint32_t) {
  return StartSound{.engine = "engine osc"};
}

}  // namespace korin_app_vistral::appmodel
