// The WAV import dialog: one path field and Cancelar / Importar. The path is free text; what
// "Importar" does with it is the update's.
//
//   MsgView dialog = wavimport::overlay(*model.wav_import, model.theme);
#pragma once

#include "korin_app_vistral/appmodel.hpp"
#include "korin_app_vistral/screens.hpp"
#include "vistral_theme/theme.hpp"

namespace korin_app_vistral::wavimport {

// "Importar WAV", the focused path field ("Ruta", placeholder "/ruta/al/archivo.wav"), and
// Cancelar / Importar; the texts are Spanish in every locale. Its backdrop only ends a text drag.
MsgView overlay(const appmodel::WavImportForm& form, const vistral_theme::Theme& theme);

}  // namespace korin_app_vistral::wavimport
