// The AI section (`ai`): the principal back end (`llm`, named by `principal_nombre`), further named
// back ends (`ias`), and two maps that route a role or an application to a back end by name.
//
// Names: the principal is called by its label (`principal_nombre` trimmed, or "principal"); an
// entry by its `nombre` exactly as stored. A name designates the principal when it equals the
// label, else the first entry of that name. Comparisons are byte for byte; names looked up are
// not trimmed. The editing operations keep names unique; reading does not check them.
//
//   AiConfig ai;
//   ai.agregar_ia();                                  // "IA"
//   ai.set_ia_campo("IA", "backend", "ollama");
//   ai.por_app["korin"] = "IA";
//   const LlmSettings& s = ai.resolve("composer", "korin");  // the entry IA
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "plat/json/record.hpp"
#include "vesk_config/voice.hpp"

namespace vesk_config {

// One back end. Blank texts defer to the environment or to the back end's own defaults.
struct LlmSettings {
  std::string backend;  // a back-end kind's name; blank: chosen from the environment
  std::string model;
  std::string api_key;
  std::string endpoint;
  std::string alcance;  // stored and written back, never interpreted here

  // `backend` is not blank.
  bool is_set() const;

  bool operator==(const LlmSettings&) const = default;
};

// An entry of `ias`: a back end's settings with a name, side by side in one JSON object.
struct NamedLlm : LlmSettings {
  std::string nombre;

  bool operator==(const NamedLlm&) const = default;
};

struct AiConfig {
  LlmSettings llm;
  std::string principal_nombre;
  std::vector<NamedLlm> ias;                   // written only when not empty
  std::map<std::string, std::string> por_rol;  // role -> name; written only when not empty
  std::map<std::string, std::string> por_app;  // application id -> name; likewise
  SemanticSettings semantic;
  VozSettings voz;

  // ---- Names ----
  std::string principal_label() const;
  // The label, then every entry's `nombre` in list order.
  std::vector<std::string> nombres() const;
  // The settings a name designates, or none. Valid until the section changes.
  const LlmSettings* por_nombre(std::string_view nombre) const;
  // `base` trimmed ("IA" when blank) if it designates nothing, else the first free "base N", N
  // >= 2.
  std::string nombre_ia_unico(std::string_view base) const;

  // ---- Editing: a refusal (false or none) changes nothing ----
  // Appends an empty entry under a fresh name ("IA", "IA 2", ...) and returns that name.
  std::string agregar_ia();
  // Appends a copy of what `nombre` designates, named "<nombre> copia" (made unique).
  std::optional<std::string> duplicar_ia(std::string_view nombre);
  // Removes the first entry so named and every mapping whose value is that name. The principal
  // cannot be removed.
  bool eliminar_ia(std::string_view nombre);
  // Renames to `nuevo` trimmed, refused when blank or held by another back end; mappings follow.
  bool renombrar_ia(std::string_view viejo, std::string_view nuevo);
  // Sets "backend", "model", "api_key" or "endpoint" (exactly) to `valor` as given.
  bool set_ia_campo(std::string_view nombre, std::string_view campo, std::string_view valor);
  // Swaps an entry with the principal; the old principal takes the entry's place in the list.
  bool hacer_principal(std::string_view nombre);

  // ---- Routing ----
  // The application's mapping if it has one, else the role's, else the principal; a mapping to
  // a blank name or to a name that designates nothing gives the principal.
  const LlmSettings& resolve(std::optional<std::string_view> rol,
                             std::optional<std::string_view> app) const;

  bool operator==(const AiConfig&) const = default;
};

}  // namespace vesk_config

template <>
struct plat::json::Record<vesk_config::LlmSettings> {
  using T = vesk_config::LlmSettings;
  static constexpr std::string_view name = "LlmSettings";
  static constexpr auto fields = std::tuple{
      field("backend", &T::backend, or_default), field("model", &T::model, or_default),
      field("api_key", &T::api_key, or_default), field("endpoint", &T::endpoint, or_default),
      field("alcance", &T::alcance, or_default),
  };
};

// The settings' keys sit beside `nombre`; an entry is never read from an array.
template <>
struct plat::json::Record<vesk_config::NamedLlm> {
  using T = vesk_config::NamedLlm;
  using S = std::string T::*;
  static constexpr std::string_view name = "NamedLlm";
  static constexpr bool keyed_only = true;
  static constexpr auto fields = std::tuple{
      field("nombre", &T::nombre, or_default),        field("backend", S{&T::backend}, or_default),
      field("model", S{&T::model}, or_default),       field("api_key", S{&T::api_key}, or_default),
      field("endpoint", S{&T::endpoint}, or_default), field("alcance", S{&T::alcance}, or_default),
  };
};

template <>
struct plat::json::Record<vesk_config::AiConfig> {
  using T = vesk_config::AiConfig;
  static constexpr std::string_view name = "AiConfig";
  static constexpr auto fields = std::tuple{
      field("llm", &T::llm, or_default),
      field("principal_nombre", &T::principal_nombre, or_default),
      field("ias", &T::ias, or_default).omit_empty(),
      field("por_rol", &T::por_rol, or_default).omit_empty(),
      field("por_app", &T::por_app, or_default).omit_empty(),
      field("semantic", &T::semantic, or_default),
      field("voz", &T::voz, or_default),
  };
};
