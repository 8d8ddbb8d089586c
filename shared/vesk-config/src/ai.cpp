/*
 * Keeps the AI settings consistent: one principal in `llm` and a list of named entries in `ias`,
 * which roles and apps point at by name. Lookups try the principal's label first and then the
 * list, so that label hides an entry of equal name. Because the maps hold names and not positions,
 * new names are checked for clashes, and removing or renaming carries the change into both maps.
 * resolve() turns a role or app into settings, falling back to the principal.
 */
#include "vesk_config/ai.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "plat/unicode/text.hpp"

namespace vesk_config {

namespace {

using plat::unicode::trim_white_space;

bool is_blank(std::string_view text) {
  return trim_white_space(text).empty();
}

// The first entry named exactly `nombre`.
template <class Entries>
auto find_entry(Entries& ias, std::string_view nombre) {
  return std::find_if(ias.begin(), ias.end(),
                      [&](const NamedLlm& e) { return e.nombre == nombre; });
}

void drop_mappings_to(std::map<std::string, std::string>& map, std::string_view nombre) {
  std::erase_if(map, [&](const auto& mapping) { return mapping.second == nombre; });
}

// `viejo` must not view a string held in `map`: the first assignment would change the name still
// being searched for.
void rename_mappings(std::map<std::string, std::string>& map, std::string_view viejo,
                     const std::string& nuevo) {
  for (auto& [key, value] : map)
    if (value == viejo) value = nuevo;
}

}  // namespace

bool LlmSettings::is_set() const {
  return !is_blank(backend);
}

std::string AiConfig::principal_label() const {
  const std::string_view label = trim_white_space(principal_nombre);
  return label.empty() ? "principal" : std::string(label);
}

std::vector<std::string> AiConfig::nombres() const {
  std::vector<std::string> out{principal_label()};
  for (const NamedLlm& e : ias)
    out.push_back(e.nombre);
  return out;
}

// The pointer aims into this object; adding or removing an entry can leave it dangling.
const LlmSettings* AiConfig::por_nombre(std::string_view nombre) const {
  if (nombre == principal_label()) return &llm;
  const auto it = find_entry(ias, nombre);
  return it == ias.end() ? nullptr : &*it;
}

// With "IA" and "IA 2" taken, "IA" gives "IA 3": the bare name is tried first, then suffixes from
// 2 up.
std::string AiConfig::nombre_ia_unico(std::string_view base) const {
  std::string_view trimmed = trim_white_space(base);
  if (trimmed.empty()) trimmed = "IA";
  const std::string label = principal_label();
  const auto taken = [&](std::string_view name) {
    return name == label || find_entry(ias, name) != ias.end();
  };
  if (!taken(trimmed)) return std::string(trimmed);
  // Each entry holds at most one candidate, so a free one turns up within ias.size() + 1 tries.
  for (std::size_t n = 2;; ++n) {
    std::string candidate = fmt::format("{} {}", trimmed, n);
    if (!taken(candidate)) return candidate;
  }
}

std::string AiConfig::agregar_ia() {
  std::string name = nombre_ia_unico("IA");
  NamedLlm entry;
  entry.nombre = name;
  ias.push_back(std::move(entry));
  return name;
}

std::optional<std::string> AiConfig::duplicar_ia(std::string_view nombre) {
  const LlmSettings* found = por_nombre(nombre);
  if (!found) return std::nullopt;
  NamedLlm copy{*found};  // copied before the list may grow and move it
  copy.nombre = nombre_ia_unico(fmt::format("{} copia", nombre));
  ias.push_back(copy);
  return copy.nombre;
}

bool AiConfig::eliminar_ia(std::string_view nombre) {
  if (nombre == principal_label()) return false;
  const auto it = find_entry(ias, nombre);
  if (it == ias.end()) return false;
  // `nombre` may view the entry about to be erased, so the maps are cleaned with a copy.
  const std::string removed = it->nombre;
  ias.erase(it);
  // A leftover app mapping would make resolve() answer with the principal instead of trying the
  // role's mapping, and a later entry reusing the name would inherit both.
  drop_mappings_to(por_rol, removed);
  drop_mappings_to(por_app, removed);
  return true;
}

bool AiConfig::renombrar_ia(std::string_view viejo, std::string_view nuevo) {
  const std::string name(trim_white_space(nuevo));
  if (name.empty()) return false;
  const std::string label = principal_label();
  if (name != viejo && (name == label || find_entry(ias, name) != ias.end())) return false;
  // Copied because `viejo` may view the very string assigned below, and the maps still need the
  // old name.
  const std::string old_name(viejo);
  if (viejo == label) {
    principal_nombre = name;
  } else {
    const auto it = find_entry(ias, viejo);
    if (it == ias.end()) return false;
    it->nombre = name;
  }
  rename_mappings(por_rol, old_name, name);
  rename_mappings(por_app, old_name, name);
  return true;
}

bool AiConfig::set_ia_campo(std::string_view nombre, std::string_view campo,
                            std::string_view valor) {
  // The field is settled before the target, so an unknown field or name returns false with nothing
  // written.
  std::string LlmSettings::*member = nullptr;
  if (campo == "backend") {
    member = &LlmSettings::backend;
  } else if (campo == "model") {
    member = &LlmSettings::model;
  } else if (campo == "api_key") {
    member = &LlmSettings::api_key;
  } else if (campo == "endpoint") {
    member = &LlmSettings::endpoint;
  } else {
    return false;  // "alcance" and "nombre" are not set here
  }
  LlmSettings* target = nullptr;
  if (nombre == principal_label()) {
    target = &llm;
  } else if (const auto it = find_entry(ias, nombre); it != ias.end()) {
    target = &*it;
  } else {
    return false;
  }
  target->*member = std::string(valor);
  return true;
}

// Mappings need no rewriting: the two sets of settings trade places but each keeps its name, so a
// role mapped to either still reaches the same one.
bool AiConfig::hacer_principal(std::string_view nombre) {
  const std::string label = principal_label();
  if (nombre == label) return false;
  const auto it = find_entry(ias, nombre);
  if (it == ias.end()) return false;
  NamedLlm demoted{llm};
  demoted.nombre = label;
  llm = static_cast<const LlmSettings&>(*it);
  principal_nombre = it->nombre;
  *it = std::move(demoted);  // the old principal takes the promoted entry's place
  return true;
}

// The app's mapping wins over the role's. Once an app mapping exists the role is not consulted,
// even if the mapped name is blank or unknown; both give the principal.
const LlmSettings& AiConfig::resolve(std::optional<std::string_view> rol,
                                     std::optional<std::string_view> app) const {
  const std::string* candidate = nullptr;
  if (app) {
    if (const auto it = por_app.find(std::string(*app)); it != por_app.end())
      candidate = &it->second;
  }
  if (!candidate && rol) {
    if (const auto it = por_rol.find(std::string(*rol)); it != por_rol.end())
      candidate = &it->second;
  }
  if (!candidate || *candidate == principal_label() || is_blank(*candidate)) return llm;
  const auto it = find_entry(ias, *candidate);
  return it == ias.end() ? llm : *it;
}

}  // namespace vesk_config
