// A client from the suite configuration, with the environment as the fallback.
#pragma once

#include <optional>
#include <string_view>

#include "ia_latido/raiz.hpp"
#include "scriv_llm/seleccion.hpp"
#include "vesk_config/platform.hpp"

namespace scriv_llm {

// Whether a stored key looks like a whole key: at least 12 Unicode scalar values once surrounding
// Unicode white space is gone. Shorter ones are half-pasted texts, not keys.
bool clave_creible(std::string_view key);

// Where del_sistema looks: the environment and heartbeat, and the configuration's directories.
struct Sistema {
  ia_latido::Plataforma latido = ia_latido::Plataforma::sistema();
  vesk_config::Platform config = vesk_config::system_platform();
};

// The client the suite configuration gives `rol` and `app`, observed:
//   SCRIV_LLM_IGNORE_SYSTEM set to anything but "false", "0" or blank: from_env_para.
//   Otherwise the settings AiConfig::resolve picks from the loaded configuration; when their
//   back end is blank, from_env_para; else LlmConfig::from them. Without a usable stored key,
//   the kind's own variable (ANTHROPIC_API_KEY, GEMINI_API_KEY, DEEPSEEK_API_KEY,
//   COHERE_API_KEY) when not blank supplies it; a stored key that was too short and no variable
//   is a Config error that says so; else the back end reads its environment as usual.
Built del_sistema(std::optional<std::string_view> rol, std::optional<std::string_view> app,
                  const Sistema& sistema = {});

}  // namespace scriv_llm
