/*
 * Turns the two records into their lines and back. Both readers cut the first line into views at
 * its tabs, check the number of fields and the one required number, and only then build the
 * record. A line that fails a check gives no record at all, never a partly filled one.
 */
#include "ia_latido/lineas.hpp"

#include <fmt/format.h>

#include <vector>

#include "interno.hpp"

namespace ia_latido {

namespace {

// The first line, without a carriage return before its line feed, cut at every tab.
std::vector<std::string_view> campos_de(std::string_view contenido) {
  std::string_view linea = contenido;
  if (const auto fin = linea.find('\n'); fin != std::string_view::npos) {
    linea = linea.substr(0, fin);
    if (linea.ends_with('\r')) linea.remove_suffix(1);
  }
  // Empty fields are kept: "a\t\tb" gives three, and an empty text gives one empty field, so the
  // list is never empty.
  std::vector<std::string_view> campos;
  for (;;) {
    const auto tab = linea.find('\t');
    campos.push_back(linea.substr(0, tab));
    if (tab == std::string_view::npos) return campos;
    linea.remove_prefix(tab + 1);
  }
}

}  // namespace

std::string linea_uso(const Uso& uso) {
  return fmt::format("{}\t{}\t{}\t{}\n", uso.app, uso.backend, uso.model, uso.inicio_us);
}

std::string linea_ultimo(const Ultimo& u) {
  return fmt::format("{}\t{}\t{}\t{}\t{}\t{}\t{}\n", u.app, u.ok ? "ok" : "err", u.fin_us,
                     u.backend, u.model, u.dur_ms, u.error);
}

std::optional<Uso> leer_uso(std::string_view contenido) {
  const auto campos = campos_de(contenido);
  if (campos.size() < 4) return std::nullopt;
  const auto inicio = interno::numero(campos[3]);
  if (!inicio) return std::nullopt;
  // The fields are views into `contenido`, so they are copied into strings that can outlive it.
  return Uso{std::string(campos[0]), std::string(campos[1]), std::string(campos[2]), *inicio};
}

std::optional<Ultimo> leer_ultimo(std::string_view contenido) {
  const auto campos = campos_de(contenido);
  if (campos.size() < 5) return std::nullopt;
  const auto fin = interno::numero(campos[2]);
  if (!fin) return std::nullopt;
  // Five fields fill only indexes 0 to 4, so the duration at 5 and the error at 6 each need their
  // own size check.
  return Ultimo{
      .app = std::string(campos[0]),
      .backend = std::string(campos[3]),
      .model = std::string(campos[4]),
      .error = campos.size() > 6 ? std::string(campos[6]) : std::string(),
      .fin_us = *fin,
      .dur_ms = campos.size() > 5 ? interno::numero(campos[5]).value_or(0) : 0,
      .ok = campos[1] == "ok",
  };
}

}  // namespace ia_latido
