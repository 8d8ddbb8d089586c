#include "scriv_llm/sistema.hpp"

#include <fmt/format.h>

#include <string>

#include "plat/unicode/text.hpp"
#include "vesk_config/config.hpp"

namespace scriv_llm {

namespace {

std::optional<std::string> trimmed_or_none(std::string_view text) {
  const std::string_view t = plat::unicode::trim_white_space(text);
  if (t.empty()) return std::nullopt;
  return std::string(t);
}

bool blank(std::string_view text) {
  return plat::unicode::trim_white_space(text).empty();
}

// The variable a stored key stands in for; the other kinds take no key.
std::optional<std::string_view> key_variable(BackendKind kind) {
  switch (kind) {
    case BackendKind::Anthropic:
      return "ANTHROPIC_API_KEY";
    case BackendKind::Gemini:
      return "GEMINI_API_KEY";
    case BackendKind::DeepSeek:
      return "DEEPSEEK_API_KEY";
    case BackendKind::Cohere:
      return "COHERE_API_KEY";
    default:
      return std::nullopt;
  }
}

std::size_t scalar_count(std::string_view text) {
  return plat::unicode::to_utf32(text).size();
}

}  // namespace

bool clave_creible(std::string_view key) {
  return scalar_count(plat::unicode::trim_white_space(key)) >= 12;
}

LlmConfig LlmConfig::from(const vesk_config::LlmSettings& settings) {
  LlmConfig config;
  config.backend = parse_backend_kind(plat::unicode::trim_white_space(settings.backend))
                       .value_or(BackendKind::Mock);
  config.model = trimmed_or_none(settings.model);
  config.api_key = trimmed_or_none(settings.api_key);
  if (config.api_key && !clave_creible(*config.api_key)) config.api_key.reset();
  config.endpoint = trimmed_or_none(settings.endpoint);
  return config;
}

Built del_sistema(std::optional<std::string_view> rol, std::optional<std::string_view> app,
                  const Sistema& sistema) {
  const plat::sys::Env& env = sistema.latido.env;
  if (const auto ignore = env.get("SCRIV_LLM_IGNORE_SYSTEM")) {
    if (*ignore != "false" && *ignore != "0" && !blank(*ignore))
      return from_env_para(app, sistema.latido);
  }
  const vesk_config::VeskConfig loaded = vesk_config::VeskConfig::load(sistema.config);
  const vesk_config::LlmSettings& settings = loaded.ai.resolve(rol, app);
  if (!settings.is_set()) return from_env_para(app, sistema.latido);

  LlmConfig config = LlmConfig::from(settings);
  if (!config.api_key) {
    if (const auto variable = key_variable(config.backend)) {
      const std::optional<std::string> from_env = env.get(*variable);
      const std::string_view stored = plat::unicode::trim_white_space(settings.api_key);
      if (from_env && !blank(*from_env)) {
        config.api_key = *from_env;
      } else if (!stored.empty()) {
        return std::unexpected(BuildError::config(fmt::format(
            "la clave guardada para {} tiene {} caracter(es): no es una clave, es un pegado a "
            "medias \u2014 arreglala en el diálogo de IA de la barra, o vaciá el campo para "
            "leerla de {}",
            backend_name(config.backend), scalar_count(stored), *variable)));
      }
    }
  }
  return build_client_para(config, app, sistema.latido);
}

}  // namespace scriv_llm
