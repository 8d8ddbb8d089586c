// scriv_llm_gemini — the back end for Google's Gemini generateContent API.
//
// Contents
//   client.hpp   GeminiClient: with_api_key, from_env, with_model, with_endpoint_base,
//                construir_payload.
//   replies.hpp  the reply and error records, read_reply and read_error_message.
//
// Each request goes to "{endpoint_base}/{model}:generateContent" with the key in the
// "x-goog-api-key" header only, never in the URL. The first candidate's text parts are the reply.
//
//   const auto gemini = GeminiClient::from_env();  // GEMINI_API_KEY, else GOOGLE_API_KEY
//   if (!gemini) return gemini.error();
//   const auto reply = gemini->with_model("gemini-2.5-pro")
//                          .complete(ChatRequest::una_vuelta("Hola", 64));
#pragma once

#include "scriv_llm_gemini/client.hpp"
#include "scriv_llm_gemini/replies.hpp"
