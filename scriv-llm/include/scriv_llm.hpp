// scriv_llm — one chat client from a choice of back end: explicit, from the environment or from
// the suite configuration.
//
// Contents
//   seleccion.hpp  BackendKind and its names, LlmConfig, BuildError, build_client, observar,
//                  build_client_para, from_env_para, from_env.
//   sistema.hpp    clave_creible, LlmConfig::from the suite's settings, del_sistema.
//
// Clients chosen from the environment or the configuration report each request to the
// AI-activity heartbeat; a client from build_client alone does not.
//
//   auto client = scriv_llm::from_env();  // SCRIV_LLM_BACKEND, else the first key variable set
//   if (!client) return to_string(client.error());
//   auto reply = (*client)->complete(ChatRequest::una_vuelta("Hola", 64));
#pragma once

#include "scriv_llm/seleccion.hpp"
#include "scriv_llm/sistema.hpp"
