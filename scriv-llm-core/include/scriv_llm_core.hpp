// scriv_llm_core — the provider-neutral vocabulary of the language-model clients.
//
// Contents
//   chat.hpp        the records a request and its reply are made of (ChatRequest and its
//                   builders, ChatMessage, ChatImage, Role, ChatResponse, StopReason, ChatUsage),
//                   the one error type ChatError with its display texts, and the agent's tool
//                   scope Alcance.
//   client.hpp      ChatClient, the interface every back end implements: model_id, ve_imagenes,
//                   complete, stream.
//   json_forms.hpp  the JSON tables of the records (keys are the field names).
//   http_exchange.hpp  the request cycle of the HTTPS back ends: post_json, judge_status, and
//                   the error texts with the key hidden.
//   observado.hpp   Observado, a client that reports each call to the AI-activity heartbeat.
//
// A request is one blocking call on the caller's thread; a std::stop_token ends it early with
// ChatError::Cancelled. Clients are immutable and shared as std::shared_ptr<const ChatClient>.
//
//   const auto request = ChatRequest::una_vuelta("¿Qué acorde sigue a Am?", 256)
//                            .con_sistema("Responde con un acorde.")
//                            .con_temperatura(0.3f);
//   std::string shown;
//   const auto reply = client->stream(request, [&](std::string_view piece) { shown += piece; });
//   if (!reply) fmt::print("{}\n", to_string(reply.error()));  // "error de red: ..."
#pragma once

#include "scriv_llm_core/chat.hpp"
#include "scriv_llm_core/client.hpp"
#include "scriv_llm_core/http_exchange.hpp"
#include "scriv_llm_core/json_forms.hpp"
#include "scriv_llm_core/observado.hpp"
