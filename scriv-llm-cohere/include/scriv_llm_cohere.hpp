// scriv_llm_cohere — the back end for Cohere's v2 chat API.
//
// Contents
//   client.hpp   CohereClient: with_api_key, from_env, with_model, with_endpoint.
//   replies.hpp  the reply and error records, read_reply and read_error_message.
//
// The request is the OpenAI-compatible one (scriv_llm_openai_compatible::request_body) with the
// key always sent; the reply's message is a list of typed content blocks whose texts are joined.
//
//   const auto cohere = CohereClient::from_env();  // COHERE_API_KEY
//   if (!cohere) return cohere.error();
//   const auto reply = cohere->with_model("command-r7b-12-2024")
//                          .complete(ChatRequest::una_vuelta("Hola", 64));
#pragma once

#include "scriv_llm_cohere/client.hpp"
#include "scriv_llm_cohere/replies.hpp"
