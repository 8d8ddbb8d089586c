// The listening panel: it listens to the active track and continues its melody (mode 0) or
// deciphers the piece's chords and groove (mode 1), adding the answer as new tracks. Local
// analysis runs inside the update; with the panel's switch on it goes to the language model on a
// worker and its result lands later, only in the project it was asked for.
//
//   update::fuente_activa(model);           // "pista «Melodía» (24 notas)"
//   update::correr_escucha(model, handle, appmodel::EscuchaForm{.mode = 1});
//   MsgView panel = escucha::overlay(*model.escucha, model.llm_backend, model.llm_model, theme);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "korin_app_vistral/appmodel.hpp"
#include "korin_app_vistral/screens.hpp"
#include "korin_escucha/records.hpp"
#include "vistral_theme/theme.hpp"

namespace korin_app_vistral::update {

using appmodel::Handle;
using appmodel::Model;

// Names what the panel will listen to: no active track, the track's hum (its clip's length, one
// decimal), its notes, or its emptiness.
std::string fuente_activa(const Model& model);

// Runs the form's mode on the active track (deciphering falls back to the whole score);
// nothing to continue becomes a status and an error toast.
void correr_escucha(Model& model, const Handle& handle, appmodel::EscuchaForm form);

// The deduced chords as an "Acordes" track (when any) and the groove as a drum track repeated
// over the score's length, on the overview, with status and toast.
void aplicar_deduccion(Model& model, const Handle& handle, korin_escucha::Deduccion d);

// The continuation's notes as a new active track "Melodía (IA)" and its chords (when any) as
// "Acordes (IA)" after it, on the overview, with status and toast.
void aplicar_continuacion(Model& model, const Handle& handle, korin_escucha::Continuacion c);

}  // namespace korin_app_vistral::update

namespace korin_app_vistral::escucha {

// One 16 px hint row of the panel: the text at size 10 in `Theme::fg_muted`.
MsgView hint(const vistral_theme::Theme& theme, std::string_view text);

// The panel on the dialog kit's modal: title, source, mode, the mode's rows, the language-model
// rows, and Cancelar / Escuchar. Its backdrop yields `EscuchaBackdrop`, which changes nothing.
MsgView overlay(const appmodel::EscuchaForm& form, std::uint8_t backend,
                const std::optional<std::string>& model, const vistral_theme::Theme& theme);

}  // namespace korin_app_vistral::escucha
