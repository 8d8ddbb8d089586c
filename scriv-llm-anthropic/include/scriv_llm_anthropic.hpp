// scriv_llm_anthropic — the back end for Anthropic's Messages API.
//
// Contents
//   client.hpp   AnthropicClient: with_api_key, from_env, with_model, with_endpoint,
//                construir_payload.
//   replies.hpp  the reply and error records, read_reply and read_error_message.
//
// The system text goes as one text block marked for the service's prompt cache; images go as
// base64 blocks before the message's text block. The reply is a list of text blocks, joined.
//
//   const auto claude = AnthropicClient::from_env();  // ANTHROPIC_API_KEY
//   if (!claude) return claude.error();
//   const auto reply = claude->with_model("claude-haiku-4-5")
//                          .complete(ChatRequest::una_vuelta("Hola", 64).con_sistema("Breve."));
#pragma once

#include "scriv_llm_anthropic/client.hpp"
#include "scriv_llm_anthropic/replies.hpp"
