// scriv_llm_openai_compatible — the back end for services that speak the OpenAI chat-completions
// protocol: DeepSeek (HTTPS, bearer key) and a local Ollama server (plain HTTP, no key).
//
// Contents
//   client.hpp   OpenAiCompatibleClient: custom, deepseek_from_env, with_model, with_timeout;
//                request_body, the JSON it posts.
//   replies.hpp  the reply and error records, read_reply and read_error_message.
//
// One request is one POST of the whole conversation and one JSON reply, read whole; streaming
// hands the reply text over in one piece once it has arrived.
//
//   const auto deepseek = OpenAiCompatibleClient::deepseek_from_env();  // DEEPSEEK_API_KEY
//   if (!deepseek) return deepseek.error();  // MissingCredential "DEEPSEEK_API_KEY"
//   const auto ollama = OpenAiCompatibleClient::custom(std::string(kOllamaEndpoint),
//                                                      std::nullopt, "llama3.1");
//   const auto reply = ollama.complete(ChatRequest::una_vuelta("Hola", 64).con_espera(30));
#pragma once

#include "scriv_llm_openai_compatible/client.hpp"
#include "scriv_llm_openai_compatible/replies.hpp"
