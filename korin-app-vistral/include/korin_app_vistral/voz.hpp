// The floating bar of a running microphone take: a red dot, "Grabando voz", the elapsed time, a
// level meter and "Detener". Not modal: it has no backdrop and the window stays usable.
//
//   MsgView bar = voz::overlay(model.voz->level, model.voz->seconds, model.theme);
#pragma once

#include "korin_app_vistral/screens.hpp"
#include "vistral_theme/theme.hpp"

namespace korin_app_vistral::voz {

// The bar, 44 high, centred 56 px below the layer's top. The time is the whole seconds (below 0
// or NaN as 0, saturating at the 32-bit limit) as "m:ss"; the meter's bar is 200 × the level
// clamped to 0..1 (NaN empty), accent up to 0.6, amber up to 0.9, red above.
MsgView overlay(float level, float seconds, const vistral_theme::Theme& theme);

}  // namespace korin_app_vistral::voz
