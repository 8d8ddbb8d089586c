// Making music from a few choices: the generation dialog opens a composed piece as a new project,
// the instrument dialog and the right dock's presets set a track's oscillator patch, and the
// style dialog re-dresses the piece. Generation and the instrument may go through the language
// model; the presets and the re-dress are always local.
//
//   update::aplicar_instrumento(model, 1, korin_genesis::instrument::pad());  // "instrumento: …"
#pragma once

#include <cstddef>

#include "korin_app_vistral/appmodel.hpp"
#include "korin_core/instrument.hpp"

namespace korin_app_vistral::update {

// The track's instrument becomes `patch`, with the status "instrumento: {name}"; a track that
// does not exist drops the patch and nothing changes. No undo step, nothing saved.
void aplicar_instrumento(appmodel::Model& model, std::size_t track, korin_core::Patch patch);

}  // namespace korin_app_vistral::update
