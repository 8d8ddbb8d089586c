// The instrument dialog: a track's oscillator sound made from a description in words, locally or
// through the language model.
//
//   MsgView dialog = instr::overlay(*model.instr, model.llm_backend, model.llm_model, theme);
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "korin_app_vistral/appmodel.hpp"
#include "korin_app_vistral/screens.hpp"
#include "vistral_theme/theme.hpp"

namespace korin_app_vistral::instr {

// The dialog: title, the description field ("Sonido"), the language-model rows for `backend` and
// `model`, then the seed with its new-variant button, and Cancelar / Generar. Its backdrop only
// ends a text drag in the field.
MsgView overlay(const appmodel::InstrForm& form, std::uint8_t backend,
                const std::optional<std::string>& model, const vistral_theme::Theme& theme);

}  // namespace korin_app_vistral::instr
