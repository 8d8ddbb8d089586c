/*
 * Moves settings between the dialogs' forms and the generator's Brief, in opposite directions: one
 * form is filled from a brief derived from its prompt and seed, the other is turned into a brief.
 */
#include <algorithm>

#include "korin_app_vistral/appmodel.hpp"

namespace korin_app_vistral::appmodel {

// Overwrites these fields whatever they held, so choices made by hand are lost; the prompt and the
// seed stay.
void GenesisForm::re_derive() {
  const korin_genesis::Brief b = korin_genesis::Brief::from_prompt(prompt.text(), seed);
  root = korin_core::pitch_class_of(b.root);
  scale = b.scale;
  mood = b.mood;
  style = b.style;
  tempo = b.tempo_bpm;
  bars = b.bars;
  parts = b.parts;
}

// Clamps instead of failing: 0 bars become 2, and style 9 becomes 5, which needs both tables to
// hold at least six entries. Root, scale and parts are constants here, not choices from the form.
korin_genesis::Brief EstiloForm::brief(std::uint64_t seed_) const {
  return korin_genesis::Brief{.root = 0,
                              .scale = korin_genesis::ScaleKind::Mayor,
                              .tempo_bpm = tempo,
                              .bars = std::max<std::size_t>(bars, 2),
                              .mood = korin_genesis::kMoods[std::min<std::size_t>(mood, 5)],
                              .style = korin_genesis::kStyles[std::min<std::size_t>(style, 5)],
                              .parts = {},
                              .seed = seed_};
}

}  // namespace korin_app_vistral::appmodel
