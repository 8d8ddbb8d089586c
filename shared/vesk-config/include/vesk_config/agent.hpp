// The agent section (`agente`): what a hosted agent may do on this machine. The suite's permission
// gate enforces it; this library only reads, copies and writes it, and checks no element's form.
//
// A capability is unset (it follows `perfil`), or turned on or off by the user. Written: unset
// capabilities and empty scope lists are left out, so the default section has eight keys.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "plat/json/record.hpp"

namespace vesk_config {

struct AgenteSettings {
  std::string perfil;

  // Exceptions to the profile, one per capability; null in JSON reads as unset.
  std::optional<bool> turno;
  std::optional<bool> observe;
  std::optional<bool> compositor;
  std::optional<bool> control_plane;
  std::optional<bool> deploy;
  std::optional<bool> unit_restart;
  std::optional<bool> identity_bus;
  std::optional<bool> network;
  std::optional<bool> document_write;
  std::optional<bool> root;  // also needs a signed grant in force

  // The grant and the session it is bound to.
  std::string vencimiento;
  std::string sesion;  // empty: any session on this machine
  std::uint64_t concedido_en = 0;
  bool revocado = false;  // cuts every capability at once
  bool exigir_firma = false;
  std::vector<std::string> autoridades;  // keys that may sign a grant; written even when empty
  std::string concesion_path;

  // Fences on the capabilities; an empty list lifts the fence.
  std::vector<std::uint64_t> escritorios;
  std::vector<std::string> unidades;
  std::vector<std::string> deploy_origenes;
  std::vector<std::string> deploy_destinos;
  std::vector<std::string> equipos;
  std::vector<std::string> documentos;

  bool operator==(const AgenteSettings&) const = default;
};

}  // namespace vesk_config

template <>
struct plat::json::Record<vesk_config::AgenteSettings> {
  using T = vesk_config::AgenteSettings;
  static constexpr std::string_view name = "AgenteSettings";
  static constexpr auto fields = std::tuple{
      field("perfil", &T::perfil, or_default),
      field("turno", &T::turno).omit_empty(),
      field("observe", &T::observe).omit_empty(),
      field("compositor", &T::compositor).omit_empty(),
      field("control_plane", &T::control_plane).omit_empty(),
      field("deploy", &T::deploy).omit_empty(),
      field("unit_restart", &T::unit_restart).omit_empty(),
      field("identity_bus", &T::identity_bus).omit_empty(),
      field("network", &T::network).omit_empty(),
      field("document_write", &T::document_write).omit_empty(),
      field("root", &T::root).omit_empty(),
      field("vencimiento", &T::vencimiento, or_default),
      field("sesion", &T::sesion, or_default),
      field("concedido_en", &T::concedido_en, or_default),
      field("revocado", &T::revocado, or_default),
      field("exigir_firma", &T::exigir_firma, or_default),
      field("autoridades", &T::autoridades, or_default),
      field("concesion_path", &T::concesion_path, or_default),
      field("escritorios", &T::escritorios, or_default).omit_empty(),
      field("unidades", &T::unidades, or_default).omit_empty(),
      field("deploy_origenes", &T::deploy_origenes, or_default).omit_empty(),
      field("deploy_destinos", &T::deploy_destinos, or_default).omit_empty(),
      field("equipos", &T::equipos, or_default).omit_empty(),
      field("documentos", &T::documentos, or_default).omit_empty(),
  };
};
