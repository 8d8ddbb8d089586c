// ia_latido — the AI-activity heartbeat: small files through which the suite's programs tell
// each other who is talking to a language model right now and how each one's last request ended.
//
// Contents
//   raiz.hpp    Plataforma (environment, wall clock, /proc) and the folder everything lives in:
//               raiz, app_por_defecto, limpio.
//   lineas.hpp  the two one-line formats: Uso (a running request), Ultimo (a last result).
//   latido.hpp  the writer: anunciar_en / anunciar / anunciar_auto give a Latido guard, closed
//               by ok or fallo, whose destruction alone only withdraws the running request.
//   pulso.hpp   the reader: leer_en / leer give a Pulso and clean out stale running requests.
//
// Layout under the root (0700, owned by the user; anything else is neither written nor read):
//   uso/<app>-<pid>-<seq>   "app\tbackend\tmodel\tinicio_us\n" while the request runs
//   ultimo/<app>            "app\tok|err\tfin_us\tbackend\tmodel\tdur_ms\terror\n"
// Every file is 0600 and appears whole: it is written under a unique name in the root and renamed
// into place. No operation reports an error; what cannot be written or read is left out.
//
//   ia_latido::Latido latido = ia_latido::anunciar("notas", "deepseek", "deepseek-chat");
//   if (const auto reply = ask_the_model(); reply) {
//     std::move(latido).ok();
//   } else {
//     std::move(latido).fallo(describe(reply.error()));  // only its first line is kept
//   }
#pragma once

#include "ia_latido/latido.hpp"
#include "ia_latido/lineas.hpp"
#include "ia_latido/pulso.hpp"
#include "ia_latido/raiz.hpp"
