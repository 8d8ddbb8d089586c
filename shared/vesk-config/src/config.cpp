/*
 * Supplies the record's defaults and treats a module without an entry as enabled, both when asked
 * and when toggled.
 */
#include "vesk_config/config.hpp"

namespace vesk_config {

std::string default_lang() {
  return "es-PE";
}

std::map<std::string, bool> default_modules() {
  return {{"agente", true}, {"cuota", true},    {"escritorio", true},
          {"ia", true},     {"lanzador", true}, {"voz", true}};
}

AiConfig default_ai() {
  AiConfig ai;
  ai.llm.backend = "deepseek";
  return ai;
}

void VeskConfig::toggle_module(std::string_view name) {
  // A missing module counts as on, so its first toggle stores false; the second flips that to
  // true.
  const auto [it, inserted] = modules.try_emplace(std::string(name), false);
  if (!inserted) it->second = !it->second;
}

bool VeskConfig::module_enabled(std::string_view name) const {
  const auto it = modules.find(std::string(name));
  return it == modules.end() || it->second;
}

}  // namespace vesk_config
